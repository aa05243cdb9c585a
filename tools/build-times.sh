#!/usr/bin/env bash
# Prints the slowest build steps, the time by folder and the sum of all step durations
# from a build folder's .ninja_log (the newest entry of each output counts).
#   tools/build-times.sh [build folder] [how many steps]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
count=${2:-15}
log="$build/.ninja_log"
[ -f "$log" ] || { echo "no $log: build first" >&2; exit 1; }
steps=$(awk -F '\t' '!/^#/ { took[$4] = ($2 - $1) / 1000.0 } END { for (o in took) printf "%.1f\t%s\n", took[o], o }' "$log" | sort -rn)
echo "Slowest steps (s):"
head -n "$count" <<<"$steps"
echo
echo "By folder (s):"
awk -F '\t' '{
        f = $2; sub(/^CMakeFiles\//, "", f); n = split(f, p, "/")
        key = (p[1] ~ /^(src|tests|bench)$/ && n > 2) ? p[1] "/" p[2] : p[1]
        sum[key] += $1 }
     END { for (k in sum) printf "%.0f\t%s\n", sum[k], k }' <<<"$steps" | sort -rn | head -n 15
echo
awk -F '\t' '{ s += $1; n++ } END { printf "Sum of %d steps: %.0f s\n", n, s }' <<<"$steps"
