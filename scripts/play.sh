#!/usr/bin/env bash
# Sets up, builds and plays the game in the desktop app.
#   scripts/play.sh                 open the desktop app
#   scripts/play.sh --serve [PORT]  serve dist/ on a loopback port instead and print the address
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh play

if [[ "${1:-}" == "--serve" ]]; then
  port=${2:-8390}
  echo "Cinderwick Jamboree is at http://127.0.0.1:$port/"
  exec python3 scripts/serve.py --port "$port" dist
fi
exec build/native/src-host/cinderwick-jamboree
