#!/usr/bin/env bash
# Grows the committed corpora: runs every target (or the ones named) for a long while through
# tools/fuzz.sh, which keeps what it finds in build-fuzz/fuzz-run/corpus/<target>/, then minimises
# that together with what fuzz/grown/<target>/ held (libFuzzer's -merge=1, measured over the seeds)
# into fuzz/grown/<target>/: the inputs that reach code the seeds do not. Commit the result; CI
# replays it on every run before its short fresh run.
#   NQ_FUZZ_SECONDS=3600 NQ_FUZZ_PARALLEL=4 fuzz/grow-corpus.sh [target...]
#   fuzz/grow-corpus.sh --merge-only [target...]   minimise what the last campaign found
# A finding does not stop the others: what every target found is merged, and the script then fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${NQ_FUZZ_BUILD_DIR:-$top/build-fuzz}
export NQ_FUZZ_SECONDS=${NQ_FUZZ_SECONDS:-3600}

merge_only=0
if [ "${1:-}" = "--merge-only" ]; then
  merge_only=1
  shift
fi
found_faults=0
if [ "$merge_only" -eq 0 ]; then
  "$top/tools/fuzz.sh" "$@" || found_faults=1
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/fuzz/fuzz_*; do
    targets+=("$(basename "$program" | sed 's/^fuzz_//')")
  done
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
for name in "${targets[@]}"; do
  seeds="$here/corpus/$name" grown="$here/grown/$name" found="$build/fuzz-run/corpus/$name"
  merged=$(mktemp -d)
  # The seeds go in first, so that only what reaches beyond them is kept.
  [ -d "$seeds" ] && cp "$seeds"/* "$merged/"
  mkdir -p "$grown" "$found"
  "$build/fuzz/fuzz_$name" -merge=1 -timeout=2 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    "$merged" "$grown" "$found" >"$build/fuzz-run/$name.merge.log" 2>&1
  [ -d "$seeds" ] && for seed in "$seeds"/*; do rm -f "$merged/$(basename "$seed")"; done
  rm -rf "$grown"
  mkdir -p "$grown"
  cp "$merged"/* "$grown/" 2>/dev/null || true
  rm -rf "$merged"
  echo "$name: $(ls "$grown" | wc -l) inputs kept beyond the seeds ($(du -sk "$grown" | cut -f1) KB)"
done
if [ "$found_faults" -ne 0 ]; then
  echo "The campaign found faults (above); its corpora are merged all the same."
  exit 1
fi
