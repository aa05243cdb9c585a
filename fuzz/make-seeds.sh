#!/usr/bin/env bash
# Makes the seed corpora in fuzz/corpus/<target>/ from the tree's fixtures: the records, boards and
# presets compiled into the plug-ins, the texts the readers' tests start from, and what the program's
# own writers make (fuzz_make_seeds, built in the fuzz build). Run again after a format changes;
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

# SFZ texts as the sampler's tests start from them; zero bytes separate the included files.
mkdir -p "$corpus/sfz"
printf '%s' '<control> default_path=s/ set_cc1=64
<global> amp_veltrack=50
<group> lokey=c3 hikey=c5 seq_length=2
<region> sample=b.wav seq_position=1 loop_mode=loop_continuous loop_start=10 loop_end=900
<region> sample=b.wav seq_position=2 trigger=release rt_decay=3 offset=100 end=50
' >"$corpus/sfz/groups.sfz"
printf '%s' '#define $X 60
<curve> curve_index=7 v000=0 v127=1
<region> sample=a.wav key=$X volume_oncc1=-6 volume_curvecc1=7 xfin_locc1=0 xfin_hicc1=127 fil_type=bpf_2p cutoff=300 cutoff_oncc1=1200 resonance=12
' >"$corpus/sfz/defines.sfz"
{
  printf '%s' '#include "inc.sfz"
<master> polyphony=2 <region> sample=s/b.wav on_locc64=64 on_hicc64=127 off_by=1 group=2 sw_lokey=20 sw_hikey=21 sw_last=20 pan=-30 tune=50 transpose=-3 ampeg_attack=0.001 ampeg_release=0.01
'
  printf '\0'
  printf '%s' '<region> sample=a.wav key=61
#include "sub/inc.sfz"
'
  printf '\0'
  printf '%s' '#define $K 62
<region> sample=../a.wav key=$K
#include "../inc.sfz"
'
} >"$corpus/sfz/includes.sfz"

du -sh "$corpus"
