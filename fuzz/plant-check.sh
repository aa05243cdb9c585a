#!/usr/bin/env bash
# Shows that the fuzz step finds what it should: plants a fault one or two bytes away from a committed
# seed in a reader, runs tools/fuzz.sh on that reader's target as CI runs it, and puts the reader back
# (also when interrupted). Fails unless every plant is found.
#   fuzz/plant-check.sh                  the MIDI, edit file and SFZ plants
#   fuzz/plant-check.sh sfz              one of them
# NQ_FUZZ_SECONDS (10, as in CI) is each run's time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# name|target|file|line after which the fault goes|the fault
plants=(
  # a note-on of note 100: one byte of a seed's note-on changed
  'midi|midi_file|common/nq/plugins/player/MidiSong.cpp|            const auto& message = holder->message;|            if (message.isNoteOn() && message.getNoteNumber() == 100) __builtin_trap();'
  # a note of pitch 68: one digit of a seed's note changed
  'edit|edit_file|src/te/nq/te/model/EditContents.cpp|        pending.pop_back();|        if (element->hasTagName ("NOTE") && element->getIntAttribute ("p") == 68) __builtin_trap();'
  # a region on key 63: one digit of a seed's key or define changed
  'sfz|sfz|src/sfz/nq/sfz/Region.cpp|    if (name == "key")|        if (const auto planted = key(); planted && *planted == 63) __builtin_trap();'
)

wanted=("$@")
saved=""
restore() {
  if [ -n "$saved" ]; then
    cp "$saved" "$planted_file"
    rm -f "$saved"
    saved=""
  fi
}
trap restore EXIT INT TERM

failed=0
for plant in "${plants[@]}"; do
  IFS='|' read -r name target planted_file anchor fault <<<"$plant"
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " =~ " $name " ]]; then
    continue
  fi
  if [ "$(grep -cxF -- "$anchor" "$planted_file")" -ne 1 ]; then
    echo "plant-check: $name: the line to plant after is not once in $planted_file" >&2
    exit 2
  fi
  saved=$(mktemp)
  cp "$planted_file" "$saved"
  # After the anchor, or after the brace that opens its block.
  python3 - "$planted_file" "$anchor" "$fault" <<'EOF'
import sys
path, anchor, fault = sys.argv[1:]
lines = open(path).read().split("\n")
at = lines.index(anchor) + 1
if lines[at].strip() == "{":
    at += 1
lines.insert(at, fault)
open(path, "w").write("\n".join(lines))
EOF
  log=$(mktemp)
  "$top/tools/fuzz.sh" --build-only >"$log" 2>&1 || { echo "plant-check: $name: the build failed; its output: $log"; exit 2; }
  start=$(date +%s)
  # A run folder of its own: like CI, the run starts from the committed corpora only.
  run=$(mktemp -d)
  if NQ_FUZZ_RUN_DIR="$run" "$top/tools/fuzz.sh" "$target" >"$log" 2>&1; then
    echo "plant-check: $name: NOT found by tools/fuzz.sh $target"
    failed=1
  elif grep -q "FINDING in fuzz_$target" "$log" && grep -qE "deadly signal|ILL|illegal instruction" "$log"; then
    echo "plant-check: $name: found by tools/fuzz.sh $target ($(($(date +%s) - start)) s)"
    grep -E "^Input: " "$log" | head -1 | sed "s|$run|<run>|"
  else
    echo "plant-check: $name: tools/fuzz.sh $target failed for another reason; its output: $log"
    failed=1
  fi
  rm -rf "$run"
  restore
done
exit "$failed"
