#!/usr/bin/env bash
# Brasko beside its peers, in one run on the same machine: the VST3 bundle in the host bench (the
# default rig, then every factory preset), every circuit pedal record at Standard, and guitarix's fuzz
# face and stereo amp (LV2, through our own LV2 bench: the same 10 s of guitar-like input at 48 kHz in
# blocks of 256, timed by the thread's CPU time) when guitarix-lv2 is installed and the bench was
# built (it needs liblilv-dev). Prints figures, judges nothing; run it on a quiet machine, since every
# figure is a timing.
#   tools/brasko-peers.sh [build folder]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
host_bench="$build/bench/products/nq_brasko_host_bench"
pedal_bench="$build/bench/ampsim/nq_ampsim_bench"
peer_bench="$build/bench/peers/nq_lv2_peer_bench"
for program in "$host_bench" "$pedal_bench"; do
  [ -x "$program" ] || { echo "no $program: build the benchmarks first" >&2; exit 1; }
done
peers=("http://guitarix.sourceforge.net/plugins/gx_fuzzface_#_fuzzface_"
  "http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST")

peer_figures() {
  if [ ! -x "$peer_bench" ]; then
    echo "guitarix: no $peer_bench (apt-get install liblilv-dev, then build again)"
    return
  fi
  # A peer it cannot play gets a line saying why, and the run goes on.
  "$peer_bench" "${peers[@]}" 2>/dev/null | sed 's/^/guitarix /' || true
}

echo "== peers, before"
peer_figures
echo "== Brasko in a VST3 host (default rig, then every factory preset)"
"$host_bench"
echo "== circuit pedal records at Standard"
"$pedal_bench" --benchmark_filter='^render/[0-9]+/2$' --benchmark_min_time=1 2>/dev/null |
  awk '/^render\// { for (i = 1; i <= NF; ++i) if ($i ~ /^x=/) { x = substr($i, 3); sub("/s", "", x) } printf "%-20s %7.1fx real time\n", $NF, x }'
echo "== peers, after"
peer_figures
