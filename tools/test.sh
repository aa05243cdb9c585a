#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs all tests.
# Without a display the tests run under a private Xvfb server, kept from resetting
# between clients: a reset closes the connection of a test that is just starting.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${NQ_BUILD_DIR:-$top/build}
"$top/tools/setup.sh"
"$top/tools/check-format.sh"
"$top/tools/check-limits.sh"
"$top/tools/build.sh"
run_tests=(ctest --test-dir "$build" --output-on-failure --parallel "${NQ_JOBS:-$(nproc)}")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "${run_tests[@]}"
fi
exec "${run_tests[@]}"
