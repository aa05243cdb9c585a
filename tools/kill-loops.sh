#!/usr/bin/env bash
# Kills the kill-loop driver (bench/app/KillLoopDriver.cpp) during saves, autosaves and exports, 30 times
# each at spread delays, with a private home, and checks after every kill that each file left is complete
# (the old or the new one) and that no partial file outlives the next opening of the project.
# Prints one line per kill and a summary per loop; exits 1 when any file was found broken.
# The driver needs no display. NQ_KILLS sets the number of kills per loop, NQ_BUILD_DIR the build folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
driver=${NQ_BUILD_DIR:-$top/build}/bench/app/nq_kill_loop_driver
kills=${NQ_KILLS:-30}
[ -x "$driver" ] || { echo "kill-loops: build the driver first: $driver" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"

failed=0
for mode in save autosave export; do
  folder="$work/$mode"
  mkdir -p "$folder"
  # How long after the first complete round the kills spread over: a few rounds of each kind.
  case "$mode" in
    export) span_ms=1600 ;;
    *) span_ms=400 ;;
  esac
  complete=0 broken=0 partial=0 stranded=0
  for ((i = 1; i <= kills; i++)); do
    out="$work/$mode.out"
    "$driver" "$mode" "$folder" >"$out" 2>/dev/null &
    pid=$!
    for ((w = 0; w < 1200; w++)); do
      grep -q '^ready' "$out" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if ! grep -q '^ready' "$out"; then
      echo "kill-loops: $mode driver did not start: $(cat "$out")" >&2
      kill -KILL "$pid" 2>/dev/null || true
      exit 2
    fi
    # Neighbouring kills land far apart in the span: the i-th takes step 7i of it, modulo its length.
    delay_ms=$(( span_ms * ((i * 7) % kills) / kills ))
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    rounds=$(grep -c '^round\|^ready' "$out" || true)
    if line=$("$driver" check "$mode" "$folder" 2>/dev/null); then
      complete=$((complete + 1))
    else
      broken=$((broken + 1))
      failed=1
    fi
    found=$(sed -n 's/.*partial files left \([0-9]*\).*/\1/p' <<<"$line")
    left=$(sed -n 's/.*after reopening \([0-9]*\).*/\1/p' <<<"$line")
    partial=$((partial + ${found:-0}))
    stranded=$((stranded + ${left:-0}))
    echo "$mode kill $i after ${delay_ms} ms (round $rounds): $line"
  done
  echo "summary $mode: $kills kills, $complete complete, $broken broken; partial files found after a kill: $partial, left after reopening: $stranded"
done
exit "$failed"
