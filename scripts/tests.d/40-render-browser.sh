#!/usr/bin/env bash
# The browser tests in headless Chromium: the render lab's test scene against its
# reference image, resizing across the design shape, context loss and restore,
# the game module's start, the object database and gzip through the database lab,
# the web platform's sound through the audio lab, and every screen played by
# pointer and keys.
#
# The art contact sheet runs alone first: its large 2x screen keeps the software
# GL busy for a long while and would starve a neighbour. The other files run two
# at a time, each in its own browser with its own profile and server.
set -uo pipefail
cd "$(dirname "$0")/../.."

status=0
node --test --test-concurrency=1 tests/browser/art-sheet.test.mjs || status=1
mapfile -t files < <(ls tests/browser/*.test.mjs | grep -v '/art-sheet\.test\.mjs$')
node --test --test-concurrency=2 "${files[@]}" || status=1
exit $status
