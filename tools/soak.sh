#!/usr/bin/env bash
# Runs the tests many times in a row on two cores while `stress` keeps two other cores busy, as on
# a loaded machine; a test that fails in any run is flaky. Each run's output is kept in
# <build>/soak/run-<n>.log (or in $NQ_SOAK_DIR, so that several soaks can share one build), and the
# script ends with the first failing run.
#
#   tools/soak.sh [runs] [ctest selection ...]
#
# runs defaults to 20; the selection goes to ctest as given, e.g. `-L nq_ui_tests` for one
# program's cases (each case is labelled with its program) or `-R ContentManager` (default: all).
# NQ_SOAK_CORES (default 0,1) run the tests, NQ_SOAK_LOAD_CORES (default 2,3) run the load.
# Without a display the tests run under a private Xvfb server, as tools/test.sh runs them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${NQ_BUILD_DIR:-$top/build}
runs=${1:-20}
shift || true
cores=${NQ_SOAK_CORES:-0,1}
load=${NQ_SOAK_LOAD_CORES:-2,3}
workers=$(tr ',' '\n' <<<"$load" | wc -l)

logs=${NQ_SOAK_DIR:-$build/soak}
mkdir -p "$logs"
setsid taskset -c "$load" stress --cpu "$workers" >/dev/null 2>&1 &
stress_group=$!
trap 'kill -- "-$stress_group" 2>/dev/null || true' EXIT

run_tests=(taskset -c "$cores" ctest --test-dir "$build" --output-on-failure --parallel 2 "$@")
if [ -z "${DISPLAY:-}" ]; then
  run_tests=(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "${run_tests[@]}")
fi

# The test lists are discovered when ctest first reads them after a build; soaks sharing one build
# would write them at once and spoil them, so the first lists them while the others wait.
flock "$build/.soak-discovery.lock" ctest --test-dir "$build" -N >/dev/null

for ((run = 1; run <= runs; ++run)); do
  log="$logs/run-$run.log"
  start=$(date +%s)
  if "${run_tests[@]}" >"$log" 2>&1; then
    echo "run $run of $runs: passed ($(grep -o '[0-9]* tests failed out of [0-9]*' "$log" | sed 's/.* out of //') tests, $(($(date +%s) - start)) s)"
  else
    echo "run $run of $runs: FAILED ($(($(date +%s) - start)) s), see $log"
    sed -n '/tests failed out of/,$p' "$log"
    exit 1
  fi
done
