#!/usr/bin/env bash
# The rules give the same runs natively and in the web build: `jamboree sim`
# and a scripted `jamboree play` fight print the same output, byte for byte,
# from the native tool and from the web build run under node.
set -euo pipefail
cd "$(dirname "$0")/../.."
native=build/native/tools/jamboree/jamboree
web=build/web/tools/jamboree/jamboree.js
for tool in "$native" "$web"; do
  [[ -e "$tool" ]] || { echo "sim-web: $tool is not built"; exit 1; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
web() { node --no-experimental-fetch "$web" "$@"; }

failed=0
check() {
  local name=$1; shift
  "$native" "$@" < "$out/stdin" > "$out/native" 2>/dev/null || true
  web "$@" < "$out/stdin" > "$out/web" 2>/dev/null || true
  if [[ ! -s "$out/native" ]]; then
    echo "not ok - $name: the native tool printed nothing"; failed=$((failed + 1))
  elif cmp -s "$out/native" "$out/web"; then
    echo "ok - $name"
  else
    echo "not ok - $name: native and web differ"; diff "$out/native" "$out/web" | head -20; failed=$((failed + 1))
  fi
}

: > "$out/stdin"
check "sim --runs 40 --seed 1" sim --runs 40 --seed 1
check "sim --runs 25 --seed -7 --heat 2 --json" sim --runs 25 --seed -7 --heat 2 --json
check "sim --runs 20 --seed 99 --gunslinger random" sim --runs 20 --seed 99 --gunslinger random
for g in cowboy scout trapper powderman croupier prospector sheriff rancher vaquero; do
  printf 'gunslinger %s\nfight 3\nauto\n' "$g" > "$out/stdin"
  check "play: a scripted fight with the $g" play --seed 5
done

passed=$((3 + 9 - failed))
echo "sim-web: $passed passed, $failed failed"
((failed == 0))
