#!/usr/bin/env bash
# Makes the seed corpora in fuzz/corpus/<target>/ from the tree's fixtures: the records, boards and
# presets compiled into the plug-ins, and what the program's own writers make and the texts the readers'
# tests start from (fuzz_make_seeds, built in the fuzz build, which stops on a seed its reader refuses). Run again after a format changes;
# the result is committed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${NQ_FUZZ_BUILD_DIR:-$top/build-fuzz}
corpus="$here/corpus"

"$top/tools/fuzz.sh" --build-only
cmake --build "$build" --target fuzz_make_seeds --parallel "${NQ_JOBS:-$(nproc)}"
rm -rf "$corpus"
mkdir -p "$corpus"
ASAN_OPTIONS=detect_leaks=0 "$build/fuzz-tools/fuzz_make_seeds" "$corpus"

# seed_file target selector file...: copies files, each behind the selector byte (none when "-").
seed_file() {
  local target=$1 selector=$2
  shift 2
  mkdir -p "$corpus/$target"
  for file in "$@"; do
    local out="$corpus/$target/$(basename "$file")"
    if [ "$selector" = "-" ]; then
      cp "$file" "$out"
    else
      { printf "\\x$(printf %02x "$selector")"; cat "$file"; } >"$out"
    fi
  done
}

# Brasko's records: amplifiers, cabinets, speakers, microphones, circuit pedals, and the pedals'
# netlists read bare.
resources="$top/ampsim/resources"
seed_file circuit_record 0 $(ls "$resources"/amps/amps_*.json | grep -v index | head -6)
seed_file circuit_record 1 $(ls "$resources"/cabs/cabs_*.json | grep -v index | head -4)
seed_file circuit_record 2 $(ls "$resources"/speakers/speakers_*.json | grep -v index | head -4)
seed_file circuit_record 3 $(ls "$resources"/mics/mics_*.json | grep -v index | head -4)
seed_file circuit_record 4 $(ls "$resources"/pedals/pedals_*.json | grep -v index | head -6)
for file in $(ls "$resources"/pedals/pedals_*.json | grep -v index | head -3); do
  { printf '\x05'; cat "$file"; } >"$corpus/circuit_record/netlist-$(basename "$file")"
done

# Sostavo's three board files.
seed_file sostavo_board - "$top"/piano/boards/*_board.json

du -sh "$corpus"
