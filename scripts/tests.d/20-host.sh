#!/usr/bin/env bash
# The desktop host in real windows under Xvfb: the window's settings, the
# entry page served from the packed table, the bridge and its refusals, the
# three commands, and a clean exit on "quit".
set -euo pipefail
cd "$(dirname "$0")/../.."
exec node --test tests/host/window/
