#!/usr/bin/env bash
# Ondrel, Kettavo and Sostavo beside their peers, in one run on the same machine: each instrument's VST3
# bundle through the instrument host bench, then its peer (Ondrel and Kettavo beside mda JX10, Sostavo
# beside mda Piano) through our LV2 bench, alternated over several rounds so that both meet the same
# load; both play the same 16 notes at 48 kHz in blocks of 256, timed by the thread's CPU time. Each
# round prints both figures and their ratio (ours over the peer's), the end the range of each. Prints
# figures, judges nothing. Set NQ_SIMD=avx2 on an AVX-512 machine to measure the AVX2 paths there.
#   tools/instrument-peers.sh [build folder] [rounds]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
rounds=${2:-3}
host_bench="$build/bench/products/nq_instrument_host_bench"
peer_bench="$build/bench/peers/nq_lv2_peer_bench"
[ -x "$host_bench" ] || { echo "no $host_bench: build the benchmarks first" >&2; exit 1; }
[ -x "$peer_bench" ] || { echo "no $peer_bench (apt-get install liblilv-dev, then build again)" >&2; exit 1; }
instruments=(Ondrel Kettavo Sostavo)
peers=("http://drobilla.net/plugins/mda/JX10" "http://drobilla.net/plugins/mda/JX10"
  "http://drobilla.net/plugins/mda/Piano")
# The host starts JUCE's windowing, which needs an X server: a private one unless one is given.
host=("$host_bench")
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "no DISPLAY and no xvfb-run: the host bench needs an X server" >&2; exit 1; }
  host=(xvfb-run -a "$host_bench")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The figure (x real time by the thread's CPU time) of a bench's output line, or nothing.
figure() { sed -n 's/.*: \([0-9.]*\) x real time (thread CPU).*/\1/p' | head -1; }

echo "== 16 notes, x real time (thread CPU), ours beside the peer's, alternated ($rounds rounds)"
for ((r = 1; r <= rounds; ++r)); do
  for i in "${!instruments[@]}"; do
    name=${instruments[$i]}
    ours_line=$("${host[@]}" --runs 1 --notes 16 "$name" 2>/dev/null || true)
    # A peer it cannot play gets a line saying why, and the run goes on.
    peer_line=$("$peer_bench" --runs 1 --notes 16 "${peers[$i]}" 2>/dev/null || true)
    ours=$(figure <<<"$ours_line")
    peer=$(figure <<<"$peer_line")
    peer_name=${peer_line%%:*}
    if [ -z "$ours" ] || [ -z "$peer" ]; then
      echo "round $r: $name: not measured (${ours_line:-no output}; ${peer_line:-no output})"
      continue
    fi
    echo "$name $ours $peer" >>"$work/figures"
    awk -v r="$r" -v n="$name" -v o="$ours" -v p="$peer" -v pn="$peer_name" \
      'BEGIN { printf "round %d: %-8s %7.1fx   %-10s %7.1fx   ratio %.2f\n", r, n, o, pn, p, o / p }'
  done
done

echo "== ranges over the rounds"
[ -s "$work/figures" ] || { echo "nothing measured"; exit 0; }
awk '{
    n = $1; o = $2; p = $3; q = o / p
    if (!(n in count)) { order[++names] = n; lo[n] = hi[n] = o; plo[n] = phi[n] = p; qlo[n] = qhi[n] = q }
    count[n]++
    if (o < lo[n]) lo[n] = o; if (o > hi[n]) hi[n] = o
    if (p < plo[n]) plo[n] = p; if (p > phi[n]) phi[n] = p
    if (q < qlo[n]) qlo[n] = q; if (q > qhi[n]) qhi[n] = q
  }
  END {
    for (i = 1; i <= names; ++i) {
      n = order[i]
      printf "%-8s ours %.1f-%.1fx, peer %.1f-%.1fx, ratio %.2f-%.2f (%d rounds)\n", n, lo[n], hi[n], plo[n], phi[n], qlo[n], qhi[n], count[n]
    }
  }' "$work/figures"
