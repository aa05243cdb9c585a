#!/usr/bin/env bash
# Prints the instructions per host sample of Brasko's whole rig (the processor's block callback, both
# channels), counted by callgrind over the rig speed bench's ten seconds of plucked notes, for the
# default rig (-1) and factory presets by index: figures that compare from one build to the next on a
# loaded machine, where timed runs do not. Needs valgrind. With a folder for profiles, each run's
# callgrind output stays there (default.out, preset-N.out) for callgrind_annotate.
#   tools/rig-instructions.sh [build folder] [profile folder or -] [preset index ...]
# Without indices it counts the default rig and every preset; at most four run at once.
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
keep=${2:--}
shift $(($# > 2 ? 2 : $#))
indices=("$@")
bench="$build/bench/ampsim/nq_rigspeed_bench"
[ -x "$bench" ] || { echo "no $bench: build first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
[ "$keep" = "-" ] || [ -d "$keep" ] || { echo "no folder $keep" >&2; exit 1; }
[ ${#indices[@]} -gt 0 ] || indices=(-1 $(seq 0 $(($(ls "$(dirname "$0")/../ampsim/resources/presets" | grep -vc index) - 1))))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The bench renders 10 s at 48 kHz in whole blocks of 256.
hostSamples=$((10 * 48000 / 256 * 256))

count() {
    local i=$1 name
    name=$([ "$i" -lt 0 ] && echo default || echo "preset-$i")
    valgrind --tool=callgrind --callgrind-out-file="$work/$name.out" \
        --toggle-collect='nq::ampsim::AmpSimProcessor::processBlock(*' \
        "$bench" --preset "$i" --dump "$work/$name.raw" >"$work/$name.log" 2>&1 || {
        echo "$i: the run failed (see valgrind's output below)" >&2
        cat "$work/$name.log" >&2
        return 1
    }
    rm -f "$work/$name.raw"
    local instructions
    instructions=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/$name.out")
    [ -n "$instructions" ] || { echo "$i: no figures in the run's output" >&2; return 1; }
    awk -v i="$name" -v n="$instructions" -v s="$hostSamples" \
        'BEGIN { printf "%-10s %8.0f instructions per host sample\n", i, n / s }' >"$work/$name.line"
    [ "$keep" = "-" ] || cp "$work/$name.out" "$keep/$name.out"
}

failed=0
source "$(dirname "$0")/count-runs.sh"
run_counts "${indices[@]}" || failed=1
echo "Rig instructions per host sample (default rig and factory presets by index):"
for i in "${indices[@]}"; do
    name=$([ "$i" -lt 0 ] && echo default || echo "preset-$i")
    [ -f "$work/$name.line" ] && cat "$work/$name.line"
done
exit $failed
