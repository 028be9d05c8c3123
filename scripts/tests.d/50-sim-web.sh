#!/usr/bin/env bash
# The bot's whole runs give the same summary natively and in the web build:
# the jamboree tool built with Emscripten, under Node, must print byte for
# byte what the native tool prints for the same seed.
set -euo pipefail
cd "$(dirname "$0")/../.."
native=build/native/tools/jamboree/jamboree
web=build/web/tools/jamboree/jamboree.js
for tool in "$native" "$web"; do
  [[ -e "$tool" ]] || { echo "missing $tool: build both configurations first" >&2; exit 1; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for args in "--runs 40 --seed 7" "--runs 20 --seed 123 --heat 2 --json" "--runs 9 --seed 5 --gunslinger random"; do
  # shellcheck disable=SC2086
  "$native" sim $args > "$out/native.txt" 2>/dev/null
  # shellcheck disable=SC2086
  node --no-experimental-fetch "$web" sim $args > "$out/web.txt" 2>/dev/null
  if ! cmp -s "$out/native.txt" "$out/web.txt"; then
    echo "jamboree sim $args: the web build's summary differs from the native one" >&2
    diff "$out/native.txt" "$out/web.txt" | head -20 >&2
    exit 1
  fi
  echo "jamboree sim $args: same summary natively and on the web"
done
