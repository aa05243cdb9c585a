#!/usr/bin/env bash
# Kettavo's sixteen strokes beside mda JX10 playing sixteen notes, in one run on the same machine:
# first the instructions per sample of the kit's render on each path (baseline and AVX2 with FMA),
# counted by callgrind over the drum bench's four counted seconds, the lower of two runs (figures
# that compare from one build to the next on a loaded machine), then x real time of both,
# alternated over several rounds (JX10 through our LV2 bench, timed by the thread's CPU time; the
# kit through the drum bench's simultaneous strokes, timed by CPU time too). Prints figures, judges nothing. Set NQ_SIMD=avx2 on
# an AVX-512 machine to measure the AVX2 paths there.
#   tools/kettavo-peers.sh [build folder] [rounds]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
rounds=${2:-3}
drum_bench="$build/bench/drums/nq_drums_bench"
peer_bench="$build/bench/peers/nq_lv2_peer_bench"
jx10="http://drobilla.net/plugins/mda/JX10"
[ -x "$drum_bench" ] || { echo "no $drum_bench: build the benchmarks first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== Kettavo, sixteen strokes every half second: instructions per sample of the kit's render"
if command -v valgrind >/dev/null; then
    # Each path counted twice, the lower count kept: now and then a run takes several percent more.
    for path in 0 1; do
        name=$([ "$path" -eq 0 ] && echo baseline || echo avx2-fma)
        for take in 1 2; do
            valgrind --tool=callgrind --callgrind-out-file="$work/$name-$take.out" \
                --toggle-collect='nq::drums::DrumKit::render(*' \
                "$drum_bench" --benchmark_filter="^strokesToCount/16/$path/" >"$work/$name-$take.log" 2>&1
        done &
    done
    wait
    for name in baseline avx2-fma; do
        samples=$(sed -n 's/.*samples=\([0-9.]*\)k.*/\1/p' "$work/$name-1.log" | head -1)
        instructions=$(for take in 1 2; do
            awk '/^(summary|totals):/ { print $2; exit }' "$work/$name-$take.out" 2>/dev/null || true
        done | sort -n | head -1)
        if [ -z "$samples" ] || [ -z "$instructions" ]; then
            echo "$name: not counted ($(grep -m1 -i 'error\|skip' "$work/$name-1.log" || echo 'see valgrind'))"
            continue
        fi
        awk -v n="$instructions" -v s="$samples" -v p="$name" \
            'BEGIN { printf "%-9s %7.0f instructions per sample\n", p, n / (s * 1000) }'
    done
else
    echo "valgrind is not installed: no instruction counts"
fi

echo "== x real time, alternated ($rounds rounds)"
for ((r = 1; r <= rounds; ++r)); do
    if [ -x "$peer_bench" ]; then
        # A peer it cannot play gets a line saying why, and the run goes on.
        "$peer_bench" --notes 16 "$jx10" 2>/dev/null | sed "s/^/round $r: /" || true
    else
        echo "round $r: no $peer_bench (apt-get install liblilv-dev, then build again)"
    fi
    "$drum_bench" --benchmark_filter='^simultaneousStrokes/256/16' 2>/dev/null |
        awk -v r="$r" '/^simultaneousStrokes/ { for (i = 1; i <= NF; ++i) if ($i ~ /^x_real_time=/) { x = substr($i, 13); sub("/s", "", x) } printf "round %d: Kettavo 16 strokes: %.1f x real time (CPU)\n", r, x }'
done
