#!/usr/bin/env bash
# Renders every sample the sound records name: instruments and percussion with
# fluidsynth, the announcer with espeak-ng and sox, foley with our own sound
# engine. The masters (mu-law WAVs) go to MASTERS, where the sound sheets are
# baked from; the files players download go to OUTDIR, each an MP3 under its
# .wav name (decodeAudioData reads a file by its bytes, not its name). Even
# the few clicks whose masters are smaller ship as MP3s: the desktop host's
# decoder can stall on a tiny mu-law file and hold up every decode after it.
# The finished folders are cached like the music (render-track.sh), keyed by
# the three lists, the tool's sources and this script.
#   render-samples.sh SCOREC AUDIO_SRC_DIR SOUNDFONT OUTDIR MASTERS WORKDIR STAMP
set -euo pipefail
scorec=$1 src=$2 soundfont=$3 out=$4 masters=$5 work=$6 stamp=$7
here=$(cd "$(dirname "$0")" && pwd)
cache=${JAMBOREE_AUDIO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/jamboree-audio}
lists=("$src/instruments.kdl" "$src/voices.kdl" "$src/foley.kdl")
# 40 kbps mono MPEG-1 at 32 kHz: the lowest rate whose first frame still
# holds the LAME tag, from which browsers trim the encoder's delay and
# padding, so every sample starts on its first frame and keeps its length.
encode=(lame --quiet --noreplaygain -q 2 --cbr -b 40 -m m --resample 32)
key=$({ echo "samples v2 ${encode[*]}"; cat "${lists[@]}" "$here"/*.cpp "$here"/*.hpp "$0"; } | sha256sum | cut -c1-40)
mkdir -p "$out" "$masters" "$(dirname "$stamp")"
unpack() {
  tar -xf "$cache/$key.tar" -C "$out" --strip-components=2 ./shipped
  tar -xf "$cache/$key.tar" -C "$masters" --strip-components=2 ./masters
  touch "$stamp"
}
if [[ -f "$cache/$key.tar" ]]; then
  unpack
  exit 0
fi
rm -rf "$work" && mkdir -p "$work/masters" "$work/shipped" "$work/pcm" "$cache"
"$scorec" samples "${lists[0]}" --soundfont "$soundfont" --work "$work/instruments" --out-dir "$work/masters" >"$work/instruments.log"
"$scorec" voices "${lists[1]}" --work "$work/voices" --out-dir "$work/masters" >"$work/voices.log"
"$scorec" foley "${lists[2]}" --out-dir "$work/masters" >"$work/foley.log"
for master in "$work/masters"/*.wav; do
  name=$(basename "$master")
  sox "$master" -b 16 "$work/pcm/$name"
  "${encode[@]}" "$work/pcm/$name" "$work/shipped/$name"
done
tar -cf "$cache/$key.tar.$$" -C "$work" ./masters ./shipped && mv "$cache/$key.tar.$$" "$cache/$key.tar"
unpack
