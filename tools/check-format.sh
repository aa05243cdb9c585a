#!/usr/bin/env bash
# Fails when a tracked C++ file drifts from .clang-format; prints where.
# To format: tools/check-format.sh --fix (or clang-format -i on the files you changed).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run --Werror)
if [ "${1:-}" = "--fix" ]; then
  mode=(-i)
fi
git ls-files -z '*.h' '*.cpp' '*.hpp' | xargs -0 -P "$(nproc)" -n 64 clang-format "${mode[@]}"
