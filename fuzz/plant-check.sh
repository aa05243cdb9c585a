#!/usr/bin/env bash
# Shows that the fuzz step finds what it should: plants a fault a step away from a committed seed in a
# reader (a number, a keyword, a length field, a structure), runs tools/fuzz.sh on that reader's target
# as CI runs it but from the seeds alone, and puts the reader back (also when interrupted). A plant
# counts as found only when the crash is the plant's own: each prints "planted fault <name> reached"
# before it traps. Fails unless every plant is found in 9 runs of 10 (in every run, when fewer than 10).
#   fuzz/plant-check.sh                       every plant, once each
#   fuzz/plant-check.sh sfz-filter midi-length  these plants
#   NQ_PLANT_RUNS=10 fuzz/plant-check.sh      each plant searched for ten times (one build each)
# NQ_FUZZ_SECONDS (20, as in CI) is each run's time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
runs=${NQ_PLANT_RUNS:-1}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "NQ_PLANT_RUNS takes a whole number" >&2; exit 2; }

# name|kind|target|file|line after which the fault goes|the condition that reaches it
plants=(
  # a note-on of note 100: one byte of a seed's note-on changed
  'midi-note|number|midi_file|common/nq/plugins/player/MidiSong.cpp|            const auto& message = holder->message;|message.isNoteOn() && message.getNoteNumber() == 100'
  # a division of 97 ticks a quarter note: the seeds' 96 changed in its low byte
  'midi-division|number|midi_file|src/midifile/nq/midifile/BoundedMidiFile.cpp|    juce::MidiFile paired;|read.getTimeFormat() == 97'
  # a track chunk that claims one byte more than the file holds: the last chunk's length changed
  'midi-length|length|midi_file|src/midifile/nq/midifile/BoundedMidiFile.cpp|        const bool track = std::memcmp (data + at, "MTrk", 4) == 0;|track && length == size - at - 7'
  # a note of pitch 68: one digit of a seed's note changed
  'edit-pitch|number|edit_file|src/te/nq/te/model/EditContents.cpp|        pending.pop_back();|element->hasTagName ("NOTE") && element->getIntAttribute ("p") == 68'
  # a region on key 63: one digit of a seed's key or define changed
  'sfz-key|number|sfz|src/sfz/nq/sfz/Region.cpp|    if (name == "key")|const auto planted = key(); planted && *planted == 63'
  # a high-pass filter: a seed's fil_type=bpf_2p changed by one letter
  'sfz-filter|keyword|sfz|src/sfz/nq/sfz/Region.cpp|    if (name == "fil_type" \|\| name == "filtype")|op.value == "hpf_2p"'
  # a <global> after a <group>: a seed's headers in another order
  'sfz-order|structure|sfz|src/sfz/nq/sfz/InstrumentLoader.cpp|            case Header::global:|!group.empty()'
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
# An interruption ends the check; the reader is put back on the way out.
trap restore EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

failed=0
for plant in "${plants[@]}"; do
  # The fields are split on '|' that no backslash escapes (a condition or an anchor may hold '||').
  mapfile -t fields < <(python3 -c 'import re, sys; print("\n".join(f.replace("\\|", "|") for f in re.split(r"(?<!\\)\|", sys.argv[1])))' "$plant")
  name=${fields[0]} kind=${fields[1]} target=${fields[2]} planted_file=${fields[3]} anchor=${fields[4]} condition=${fields[5]}
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " =~ " $name " ]]; then
    continue
  fi
  if [ "$(grep -cxF -- "$anchor" "$planted_file")" -ne 1 ]; then
    echo "plant-check: $name: the line to plant after is not once in $planted_file" >&2
    exit 2
  fi
  message="planted fault $name reached"
  saved=$(mktemp)
  cp "$planted_file" "$saved"
  # After the anchor, or after the brace that opens its block; the message goes to the fuzzer's log.
  python3 - "$planted_file" "$anchor" "if ($condition) { std::fputs (\"$message\\n\", stderr); __builtin_trap(); }" <<'EOF'
import sys
path, anchor, fault = sys.argv[1:]
lines = open(path).read().split("\n")
at = lines.index(anchor) + 1
if lines[at].strip() == "{":
    at += 1
lines.insert(at, fault)
lines.insert(0, "#include <cstdio>")
open(path, "w").write("\n".join(lines))
EOF
  log=$(mktemp)
  "$top/tools/fuzz.sh" --build-only "$target" >"$log" 2>&1 || { echo "plant-check: $name: the build failed; its output: $log"; exit 2; }
  found=0 times=()
  for ((run_number = 1; run_number <= runs; ++run_number)); do
    # A run folder of its own and no grown corpus: the search starts from the committed seeds only.
    run=$(mktemp -d)
    start=$(date +%s.%N)
    if NQ_FUZZ_GROWN=0 NQ_FUZZ_RUN_DIR="$run" "$top/tools/fuzz.sh" "$target" >"$log" 2>&1; then
      times+=("-")
    elif grep -qF "$message" "$run/$target.log"; then
      found=$((found + 1))
      input=$(ls -t "$run/findings/$target"/* | head -1)
      times+=("$(python3 -c 'import sys; print(f"{float(sys.argv[2]) - float(sys.argv[1]):.1f}")' "$start" "$(stat -c %.3Y "$input")")")
    else
      echo "plant-check: $name: tools/fuzz.sh $target failed for another reason; its output:"
      tail -n 40 "$log"
      times+=("?")
    fi
    rm -rf "$run"
  done
  verdict=found
  if [ $((found * 10)) -lt $((runs * 9)) ]; then
    verdict=MISSED
    failed=1
  fi
  echo "plant-check: $name ($kind, fuzz_$target): $verdict in $found of $runs runs; seconds to the finding: ${times[*]}"
  rm -f "$log"
  restore
done
exit "$failed"
