#!/usr/bin/env bash
# The browser tests in headless Chromium: the render lab's test scene against its
# reference image, resizing across the design shape, context loss and restore,
# the game module's start, the object database and gzip through the database lab,
# the web platform's sound through the audio lab, and every screen of the game.
#
# Several test files run side by side on a machine with cores to spare: the
# bonus shows play in real time, and on a small machine a neighbouring
# browser can starve one of them past its waits, so there they run one at a
# time. BROWSER_JOBS overrides the choice. The offline copy's test runs last
# and alone: its service worker downloads the whole game while the test cuts
# and restores the connection, and under a full machine that took it past its waits.
set -euo pipefail
cd "$(dirname "$0")/../.."
cores=$(nproc)
jobs=${BROWSER_JOBS:-$(( cores >= 12 ? 4 : cores >= 6 ? 2 : 1 ))}
echo "browser tests: $jobs file(s) at a time on $cores cores"
alone=tests/browser/offline.test.mjs
mapfile -t files < <(find tests/browser -maxdepth 1 -name '*.test.mjs' ! -path "$alone" | sort)
status=0
node --test --test-concurrency="$jobs" "${files[@]}" || status=1
node --test "$alone" || status=1
exit "$status"
