#!/usr/bin/env bash
# Builds everything: the web client into dist/, then the native tree (tools,
# tests, benchmarks, and the desktop host, which packs dist/ into itself)
# into build/native.
#   scripts/build.sh            both
#   scripts/build.sh native     native only (the desktop host packs the dist/ already built)
#   scripts/build.sh web        web only (builds the native document compiler first)
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
jobs=${JOBS:-$(nproc)}
type=${BUILD_TYPE:-Release}

native() {
  cmake -S . -B build/native -DCMAKE_BUILD_TYPE="$type" >/dev/null
  cmake --build build/native -j "$jobs"
}

web() {
  # The web build runs native tools: the document compiler (KDL into ready
  # trees) and the art pipeline (pictures into atlas pages); and ships the
  # audio the native tree renders from our scores (build/native/audio) with
  # the sound sheets it bakes and their sprite table.
  cmake -S . -B build/native -DCMAKE_BUILD_TYPE="$type" >/dev/null
  cmake --build build/native -j "$jobs" --target kdlc artpack audio
  export NODE_PATH=/usr/share/nodejs
  emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE="$type" \
    -DJAMBOREE_KDLC="$PWD/build/native/tools/kdlc/kdlc" \
    -DJAMBOREE_ARTPACK="$PWD/build/native/tools/art/artpack" \
    -DJAMBOREE_AUDIO_DIR="$PWD/build/native/audio" \
    -DJAMBOREE_BAKED_SPRITES="$PWD/build/native/audio-work/baked_sprites.cpp" \
    -DJAMBOREE_DIST_DIR="$PWD/dist" >/dev/null
  cmake --build build/web -j "$jobs"
}

case "$what" in
  all) web; native ;;
  native) native ;;
  web) web ;;
  *) echo "usage: scripts/build.sh [all|native|web]" >&2; exit 2 ;;
esac
