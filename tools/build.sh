#!/usr/bin/env bash
# Configures and builds everything into build/ (or $NQ_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${NQ_BUILD_DIR:-$top/build}
jobs=${NQ_JOBS:-$(nproc)}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$jobs"
