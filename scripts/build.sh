#!/usr/bin/env bash
# Builds everything: the web client into dist/, then the native tree (tools,
# tests, benchmarks, and the desktop host, which packs dist/ into itself)
# into build/native.
#   scripts/build.sh            both
#   scripts/build.sh native     native only (the desktop host packs the dist/ already built)
#   scripts/build.sh web        web only (builds the native document compiler first)
#   scripts/build.sh play       only what playing needs: the web client and the desktop host,
#                               without tests, benchmarks or the browser tests' labs
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
jobs=${JOBS:-$(nproc)}
type=${BUILD_TYPE:-Release}
tests=ON

configure_native() {
  cmake -S . -B build/native -DCMAKE_BUILD_TYPE="$type" -DJAMBOREE_TESTS="$tests" >/dev/null
}

native() {
  configure_native
  cmake --build build/native -j "$jobs"
}

# The desktop host alone, with what it packs and runs.
host() {
  configure_native
  cmake --build build/native -j "$jobs" --target cinderwick-jamboree
}

web() {
  # The web build runs native tools: the document compiler (KDL into ready
  # trees) and the art pipeline (pictures into atlas pages); and ships the
  # audio the native tree renders from our scores (build/native/audio) with
  # the sound sheets it bakes and their sprite table.
  configure_native
  cmake --build build/native -j "$jobs" --target kdlc artpack audio
  export NODE_PATH=/usr/share/nodejs
  emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE="$type" -DJAMBOREE_TESTS="$tests" \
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
  play) tests=OFF; web; host ;;
  *) echo "usage: scripts/build.sh [all|native|web|play]" >&2; exit 2 ;;
esac
