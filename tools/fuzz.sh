#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) into
# build-fuzz/ (or $NQ_FUZZ_BUILD_DIR) and runs each from its seed corpus for a short while.
#   tools/fuzz.sh                 every target for $NQ_FUZZ_SECONDS (20) seconds
#   tools/fuzz.sh sfz midi_file   only these targets
#   tools/fuzz.sh --build-only    build, run nothing
# $NQ_FUZZ_PARALLEL targets run at once (2); $NQ_FUZZ_RUN_DIR (build-fuzz/fuzz-run) keeps their logs, findings and corpus.
# A crash, a sanitizer report, an input slower than 2 s ($NQ_FUZZ_TIMEOUT: a long campaign on a loaded
# machine may allow more) or one that takes more than 2 GB is a finding:
# the script prints the input (path and base64) and fails. Each run searches from the committed seeds
# alone for its first $NQ_FUZZ_SEED_SECONDS (20) seconds, then from the seeds, the committed grown
# corpus (fuzz/grown/, made by fuzz/grow-corpus.sh) and what it found for the rest; a run no longer
# than that replays the grown corpus once. New inputs found go to the build folder's corpus, never to
# the committed ones. NQ_FUZZ_GROWN=0 leaves the grown corpus out (fuzz/plant-check.sh: a crash input
# committed there would be found by its replay, not by the search).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${NQ_FUZZ_BUILD_DIR:-$top/build-fuzz}
jobs=${NQ_JOBS:-$(nproc)}
seconds=${NQ_FUZZ_SECONDS:-20}
seed_seconds=${NQ_FUZZ_SEED_SECONDS:-20}
parallel=${NQ_FUZZ_PARALLEL:-2}
timeout=${NQ_FUZZ_TIMEOUT:-2}
[[ $timeout =~ ^[1-9][0-9]*$ ]] || { echo "NQ_FUZZ_TIMEOUT takes a whole number of seconds" >&2; exit 2; }
compiler=${NQ_FUZZ_CLANG:-clang-16}
use_grown=${NQ_FUZZ_GROWN:-1}

build_only=0
targets=()
for argument in "$@"; do
  case "$argument" in
    --build-only) build_only=1 ;;
    *) targets+=("$argument") ;;
  esac
done

# clang warns of other things than GCC does; the build that holds warnings as errors is the GCC one.
CC=$compiler CXX=${compiler/clang/clang++} cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNQ_FUZZ=ON -DNQ_WARNINGS_AS_ERRORS=OFF >/dev/null
# Only the targets named, when some are: a change to one reader then relinks one program.
build_targets=(nq_fuzz_targets)
[ ${#targets[@]} -gt 0 ] && build_targets=("${targets[@]/#/fuzz_}")
cmake --build "$build" --target "${build_targets[@]}" --parallel "$jobs"
[ "$build_only" -eq 1 ] && exit 0

if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/fuzz/fuzz_*; do
    targets+=("$(basename "$program" | sed 's/^fuzz_//')")
  done
fi

work=${NQ_FUZZ_RUN_DIR:-$build/fuzz-run}
mkdir -p "$work"
# The framework's leak checks at exit would report the singletons every program keeps to its end.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
symbolizer=$(command -v "llvm-symbolizer-${compiler#clang-}" || command -v llvm-symbolizer || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"

# run_target name: runs one target for the time given; 0 when it found nothing.
run_target() {
  local name=$1
  local program="$build/fuzz/fuzz_$name"
  local corpus="$work/corpus/$name" artefacts="$work/findings/$name" log="$work/$name.log"
  rm -rf "$artefacts"
  mkdir -p "$corpus" "$artefacts"
  local seeds=() grown=()
  [ -d "$top/fuzz/corpus/$name" ] && seeds=("$top/fuzz/corpus/$name")
  # What long campaigns found beyond the seeds (fuzz/grow-corpus.sh).
  [ "$use_grown" != 0 ] && [ -d "$top/fuzz/grown/$name" ] && grown=("$top/fuzz/grown/$name")
  # -detect_leaks=0: the sanitizer's leak check is off (above), so libFuzzer need not run inputs twice to look for one.
  local options=(-timeout="$timeout" -rss_limit_mb=2048 -malloc_limit_mb=2048 -detect_leaks=0 -print_final_stats=1
    -artifact_prefix="$artefacts/")
  local status=0
  # The search starts from the seeds alone: libFuzzer spreads its mutations over every input it holds,
  # so beside a grown corpus of a thousand inputs a short run gives each seed few of them and rarely
  # reaches a fault a byte or two from one (fuzz/plant-check.sh measures that).
  local first=$((seconds < seed_seconds ? seconds : seed_seconds)) rest=$((seconds - seed_seconds))
  local fresh="$work/fresh/$name"
  rm -rf "$fresh"
  mkdir -p "$fresh"
  "$program" -max_total_time="$first" "${options[@]}" "$fresh" "${seeds[@]}" >"$log" 2>&1 || status=$?
  find "$fresh" -type f -exec mv -f -t "$corpus" {} +
  rm -rf "$fresh"
  if [ "$status" -eq 0 ] && [ -z "$(ls -A "$artefacts")" ]; then
    # Then from everything for the rest of the time or, when none is left, every input run once: the
    # grown corpus and what earlier runs found must still run clean.
    if [ "$rest" -gt 0 ]; then
      "$program" -max_total_time="$rest" "${options[@]}" "$corpus" "${seeds[@]}" "${grown[@]}" >>"$log" 2>&1 ||
        status=$?
    elif [ ${#grown[@]} -gt 0 ] || [ -n "$(ls -A "$corpus")" ]; then
      "$program" -runs=0 "${options[@]}" "$corpus" "${seeds[@]}" "${grown[@]}" >>"$log" 2>&1 || status=$?
    fi
  fi
  local runs coverage
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | paste -sd+ | bc || echo "?")
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || true)
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$artefacts")" ]; then
    echo "FINDING in fuzz_$name (exit $status); its log: $log"
    tail -n 60 "$log"
    for input in "$artefacts"/*; do
      [ -f "$input" ] || continue
      echo "Input: $input ($(stat -c %s "$input") bytes), base64:"
      head -c 65536 "$input" | base64 -w 100
    done
    return 1
  fi
  echo "fuzz_$name: $runs executions, $coverage, no findings"
}

# Two targets at a time ($NQ_FUZZ_PARALLEL), the next started as soon as one ends; each prints its
# report when it has ended.
failed=0
declare -A running=()
finish_one() {
  local finished=""
  wait -n -p finished "${!running[@]}" || failed=1
  cat "$work/${running[$finished]}.report"
  unset "running[$finished]"
}
for name in "${targets[@]}"; do
  run_target "$name" >"$work/$name.report" 2>&1 &
  running[$!]=$name
  if [ ${#running[@]} -ge "$parallel" ]; then finish_one; fi
done
while [ ${#running[@]} -gt 0 ]; do
  finish_one
done
if [ "$failed" -ne 0 ]; then
  echo "The fuzz targets found faults (above)."
  exit 1
fi
echo "All fuzz targets ran without findings."
