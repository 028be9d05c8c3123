#!/usr/bin/env bash
# The browser tests in headless Chromium: the render lab's test scene against its
# reference image, resizing across the design shape, context loss and restore,
# the game module's start, the object database and gzip through the database lab,
# and the web platform's sound through the audio lab.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec node --test --test-concurrency=1 tests/browser/
