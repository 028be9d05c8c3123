#!/usr/bin/env bash
# The desktop host in real windows under Xvfb: the window's settings, the
# entry page served from the packed table, the bridge and its refusals, the
# three commands, a clean exit on "quit", and a whole run played with the
# real pointer to its end card and Past Runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec node --test tests/host/window/
