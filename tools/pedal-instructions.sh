#!/usr/bin/env bash
# Prints the instructions per host sample of circuit pedal records, counted by callgrind inside the
# engine's render alone (prepare and the benchmark's own loop left out), over the fixed five seconds
# of the circuit pedals bench: figures that compare from one build to the next on a loaded machine,
# where timed runs do not. Needs valgrind.
#   tools/pedal-instructions.sh [build folder] [oversampling factor] [record index ...]
# Without indices it counts every record (0 to 27); at most four run at once.
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
factor=${2:-2}
shift $(($# > 2 ? 2 : $#))
indices=("$@")
[ ${#indices[@]} -gt 0 ] || indices=($(seq 0 27))
bench="$build/bench/ampsim/nq_ampsim_bench"
[ -x "$bench" ] || { echo "no $bench: build first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The bench's fixed run: 940 blocks of 256 host samples.
hostSamples=$((940 * 256))

count() {
    local i=$1
    valgrind --tool=callgrind --callgrind-out-file="$work/$i.out" \
        --toggle-collect='nq::ampsim::CircuitPedalEngine::render(*' \
        "$bench" --benchmark_filter="^renderFixed/$i/$factor/" >"$work/$i.log" 2>&1 || {
        echo "$i: the run failed (see valgrind's output below)" >&2
        cat "$work/$i.log" >&2
        return 1
    }
    local id instructions
    id=$(awk '/^renderFixed\// { print $NF }' "$work/$i.log")
    instructions=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/$i.out")
    [ -n "$id" ] && [ -n "$instructions" ] || { echo "$i: no figures in the run's output" >&2; return 1; }
    awk -v id="$id" -v i="$i" -v n="$instructions" -v s="$hostSamples" \
        'BEGIN { printf "%-3s %-18s %8.0f instructions per host sample\n", i, id, n / s }' >"$work/$i.line"
}

failed=0
source "$(dirname "$0")/count-runs.sh"
run_counts "${indices[@]}" || failed=1
echo "Record instructions per host sample at x$factor:"
for i in "${indices[@]}"; do [ -f "$work/$i.line" ] && cat "$work/$i.line"; done
exit $failed
