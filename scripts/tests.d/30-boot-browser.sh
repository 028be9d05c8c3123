#!/usr/bin/env bash
# The same dist/ in headless Chromium, without the desktop host: the boot
# module's browser fallbacks, its cover, its settings and the title art prefetch.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec node --test tests/boot/
