#!/usr/bin/env bash
# Sets up a fresh machine, builds both configurations and runs every test:
# the native unit tests under CTest, then each stage in scripts/tests.d
# (browser tests in headless Chromium, the desktop host under Xvfb, ...).
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh || exit 1
scripts/build.sh all || exit 1

passed=0; failed=0
stage() {
  local name=$1; shift
  echo "=== $name"
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "=== $name FAILED"; fi
}

stage "unit tests" ctest --test-dir build/native --output-on-failure -j "$(nproc)"
for script in scripts/tests.d/*.sh; do
  [[ -e "$script" ]] || continue
  stage "$(basename "$script" .sh)" bash "$script"
done

echo "test stages: $passed passed, $failed failed"
((failed == 0))
