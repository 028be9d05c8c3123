#!/usr/bin/env bash
# The rules give the same game natively and on the web: the native rules tool
# and its web build under node play the same seeds (whole simulated runs with
# their bonus games, places, busts and wheels; scripted fights of every
# gunslinger's bonus game; a ride through the game's own actions), and their
# outputs must agree byte for byte. It builds nothing: it compares the two
# builds already made, and refuses a web build older than its sources.
set -euo pipefail
cd "$(dirname "$0")/../.."

native=build/native/tools/jamboree/jamboree
web=build/web/tools/jamboree/jamboree.js
for tool in "$native" "$web"; do
  [[ -e "$tool" ]] || { echo "rules-native-web: $tool is missing; build both configurations first (scripts/build.sh)" >&2; exit 1; }
done
# A web tool older than the code it is built from would compare yesterday's rules.
newer=$(find src/rules src/content tools/jamboree content -type f -newer "$web" | head -n 3)
if [[ -n "$newer" ]]; then
  echo "rules-native-web: $web is older than its sources (e.g. $(echo "$newer" | tr '\n' ' ')); rebuild it (scripts/build.sh web)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# same NAME STDIN-FILE ARGS...: runs both tools and compares their standard output.
same() {
  local name=$1 input=$2; shift 2
  local ok=1
  "$native" "$@" <"$input" >"$work/$name.native" 2>"$work/$name.native.err" || ok=0
  node --no-experimental-fetch "$web" "$@" <"$input" >"$work/$name.web" 2>"$work/$name.web.err" || ok=0
  if ((!ok)); then
    echo "FAIL $name: a tool failed ($*)"; tail -n 5 "$work/$name.native.err" "$work/$name.web.err"
    failed=1
  elif ! cmp -s "$work/$name.native" "$work/$name.web"; then
    echo "FAIL $name: native and web differ ($*)"
    diff "$work/$name.native" "$work/$name.web" | head -n 20
    failed=1
  elif [[ ! -s "$work/$name.native" ]]; then
    echo "FAIL $name: no output ($*)"; failed=1
  else
    echo "ok   $name ($(wc -c <"$work/$name.native") bytes)"
  fi
}

: >"$work/none"
# Whole runs: every heat and every gunslinger in turn, so every bonus game,
# place, bust and wheel turns up; the JSON summary too, at the hardest heat.
same sim-mixed "$work/none" sim --runs 100 --seed 1
same sim-heat3-json "$work/none" sim --runs 30 --seed 20261214 --heat 3 --json
same sim-negative-seed "$work/none" sim --runs 20 --seed -77 --gunslinger random
# The acceptance run at a second seed: a thousand runs, none of them stuck.
same sim-seed2 "$work/none" sim --runs 1000 --seed 2
grep -qx 'faults: 0' "$work/sim-seed2.native" || { echo "FAIL sim-seed2: a run got stuck"; grep -A5 '^faults' "$work/sim-seed2.native"; failed=1; }

# Every gunslinger's bonus game in a scripted fight against Greed, printing
# each event, the run saved and loaded back every few steps (so in the middle
# of the bonus game too). Seed 7 brings the herd in that fight.
while read -r rider; do
  { printf 'gunslinger %s\nfight 2\n' "$rider"
    for _ in $(seq 15); do printf 'auto 4\nsave\n'; done
    printf 'auto\njson\n'; } >"$work/$rider.in"
  same "play-$rider" "$work/$rider.in" play --seed 7
  grep -q '"bonus-trigger"' "$work/play-$rider.native" || { echo "FAIL play-$rider: the bonus game never started"; failed=1; }
done <<'RIDERS'
cowboy
scout
trapper
powderman
croupier
prospector
sheriff
rancher
vaquero
RIDERS

# Fights against later outlaws (to a fall or a bust) through the fight rules.
for outlaw in 3 7; do
  printf 'fight %s\nauto\njson\n' "$outlaw" >"$work/fight$outlaw.in"
  same "play-fight-$outlaw" "$work/fight$outlaw.in" play --seed $((outlaw * 101))
done

# A ride through the game's own actions, with each reveal finished at once.
printf 'spin\nbest\nspin\nbet\nspin\nhold 0\nspin\njson\n' >"$work/ride.in"
same play-ride "$work/ride.in" play --seed 5 --ride

exit "$failed"
