#!/usr/bin/env bash
# Renders one mood's track from its score into an .mp3 (fluidsynth plays the
# score, scorec cuts and checks the loop, lame encodes). Finished files are
# kept in a cache shared by every checkout on the machine, keyed by the score,
# the soundtrack, the tool's sources and this script, so a rebuild with
# unchanged scores renders nothing.
#   render-track.sh SCOREC SCORE SOUNDTRACK SOUNDFONT OUT.mp3 WORKDIR
set -euo pipefail
scorec=$1 score=$2 soundtrack=$3 soundfont=$4 out=$5 work=$6
here=$(cd "$(dirname "$0")" && pwd)
cache=${JAMBOREE_AUDIO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/jamboree-audio}
# 36 kbps on average, joint stereo at 32 kHz: MPEG-1 frames, whose encoder
# delay and padding browsers trim exactly (at 24 kHz, which lame picks by
# itself at these rates, they do not, and the loop points would drift). The
# rate is an average so that the first frame may be larger than the rest: a
# 40 kbps stereo frame is too small for the LAME tag that tells browsers the
# delay, and a track without it starts late and decodes 55 ms too long.
encode=(lame --quiet --noreplaygain -q 2 --abr 36 -m j --resample 32)
key=$({ echo "track ${encode[*]}"; cat "$score" "$soundtrack" "$here"/*.cpp "$here"/*.hpp "$0"; } | sha256sum | cut -c1-40)
mkdir -p "$(dirname "$out")"
if [[ -f "$cache/$key.mp3" ]]; then
  cp "$cache/$key.mp3" "$out"
  exit 0
fi
mkdir -p "$work" "$cache"
name=$(basename "$out" .mp3)
"$scorec" track "$score" --soundtrack "$soundtrack" --soundfont "$soundfont" --work "$work" --out "$work/$name.wav"
"${encode[@]}" "$work/$name.wav" "$out.part"
rm -f "$work/$name.wav"
mv "$out.part" "$out"
cp "$out" "$cache/$key.mp3.$$" && mv "$cache/$key.mp3.$$" "$cache/$key.mp3"
