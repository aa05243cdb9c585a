#!/usr/bin/env bash
# Builds the core library's hand-over tests with ThreadSanitizer into build-tsan/ (or
# $NQ_TSAN_BUILD_DIR) and runs them: their publishing and audio threads run against each other, and
# any race or use of a freed object is a finding (the script fails). Arguments go to the test
# program (e.g. --gtest_filter=...). Only header-only hand-overs are tested here, so nothing else of
# the tree is built with the sanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${NQ_TSAN_BUILD_DIR:-$top/build-tsan}
compiler=${CXX:-c++}
mkdir -p "$build"
program="$build/nq_core_handover_tsan"
"$compiler" -std=c++23 -g -O1 -fsanitize=thread -Wall -Wextra -Werror \
  -I "$top/src/core" -I "$top/tests/core" \
  "$top/tests/core/RetiringSwapTest.cpp" "$top/tests/core/SnapshotSwapTest.cpp" "$top/tests/core/CrossfadingSwapTest.cpp" \
  -lgtest_main -lgtest -pthread -o "$program"
# halt_on_error: the first report fails the run, even if the test's own checks pass.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" "$program" --gtest_color=no "$@"
