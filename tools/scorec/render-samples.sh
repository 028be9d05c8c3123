#!/usr/bin/env bash
# Renders every sample the sound records name into OUTDIR (mu-law WAVs):
# instruments and percussion with fluidsynth, the announcer with espeak-ng and
# sox, foley with our own sound engine. The finished folder is cached like
# the music (render-track.sh), keyed by the three lists, the tool's sources
# and this script.
#   render-samples.sh SCOREC AUDIO_SRC_DIR SOUNDFONT OUTDIR WORKDIR STAMP
set -euo pipefail
scorec=$1 src=$2 soundfont=$3 out=$4 work=$5 stamp=$6
here=$(cd "$(dirname "$0")" && pwd)
cache=${JAMBOREE_AUDIO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/jamboree-audio}
lists=("$src/instruments.kdl" "$src/voices.kdl" "$src/foley.kdl")
key=$({ echo "samples v1"; cat "${lists[@]}" "$here"/*.cpp "$here"/*.hpp "$0"; } | sha256sum | cut -c1-40)
mkdir -p "$out" "$(dirname "$stamp")"
if [[ -f "$cache/$key.tar" ]]; then
  tar -xf "$cache/$key.tar" -C "$out"
  touch "$stamp"
  exit 0
fi
rm -rf "$work" && mkdir -p "$work/sfx" "$cache"
"$scorec" samples "${lists[0]}" --soundfont "$soundfont" --work "$work/instruments" --out-dir "$work/sfx" >"$work/instruments.log"
"$scorec" voices "${lists[1]}" --work "$work/voices" --out-dir "$work/sfx" >"$work/voices.log"
"$scorec" foley "${lists[2]}" --out-dir "$work/sfx" >"$work/foley.log"
tar -cf "$cache/$key.tar.$$" -C "$work/sfx" . && mv "$cache/$key.tar.$$" "$cache/$key.tar"
tar -xf "$cache/$key.tar" -C "$out"
touch "$stamp"
