#!/usr/bin/env bash
# Runs the plug-ins in Ardour 7's headless session (ardour7-lua, dummy backend) many times at once
# and counts the runs that crash. Each run builds a session from a Lua script with the plug-in on a
# track (the instruments behind a note generator, Brasko behind a sine generator), exports four
# seconds in freewheel, saves and closes. A run counts as a crash when the host dies from a signal
# or aborts, or when it reports heap damage or never reaches the end of its script.
#
#   tools/host-soak.sh [-n RUNS] [-j AT_ONCE] [-d BUNDLE_DIR] [-p LIBRARY] [-m] [-c] [-k] [PRODUCT...]
#
# PRODUCT is Sostavo, Ondrel, Kettavo or Brasko (default: all four). BUNDLE_DIR holds the .vst3
# bundles (default: build/lib/vst3). -p preloads a library into the host: the sanitizer's runtime for
# bundles built with AddressSanitizer or ThreadSanitizer (any report counts as a crash). -m preloads
# plain stand-ins for the host's AVX-512 buffer routines (tools/host-soak-mixing.cpp): on a CPU with
# AVX-512, Ardour 7.3's own routines write past the end of the export's mixing buffers and break the
# heap now and then whatever plug-in runs; with -m the count is the plug-ins' own. -k keeps the
# work folder. -c runs the same sessions with Ardour's own plug-in of the product's kind in its place
# (ACE Reasonable Synth, ACE EQ): the host's own figure under the same load, to compare. Prints one
# line per product, "<product>: <crashes> crashes in <runs> runs", and fails when any run crashed.
# Each run has a private home (its own VST3 folder, scan cache and scripts) in a temporary folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=200
at_once=8
bundles="$top/build/lib/vst3"
keep=0
preload=
mend_mixing=0
control=0
while getopts "n:j:d:p:mck" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    j) at_once=$OPTARG ;;
    d) bundles=$OPTARG ;;
    p) preload=$OPTARG ;;
    m) mend_mixing=1 ;;
    c) control=1 ;;
    k) keep=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
products=("$@")
[ ${#products[@]} -eq 0 ] && products=(Sostavo Ondrel Kettavo Brasko)
[[ $runs =~ ^[1-9][0-9]*$ && $at_once =~ ^[1-9][0-9]*$ ]] || { echo "runs and -j take positive whole numbers" >&2; exit 2; }

host=/usr/lib/ardour7/luasession
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$host" ] && [ -x "$scanner" ] || { echo "Ardour 7 is not installed (apt-get install ardour)" >&2; exit 2; }
[ -z "$preload" ] || [ -f "$preload" ] || { echo "no such library: $preload" >&2; exit 2; }
# The host's own leaks are not ours; a sanitizer's first report ends the run.
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:${ASAN_OPTIONS:-}" TSAN_OPTIONS="halt_on_error=1:${TSAN_OPTIONS:-}"
for product in "${products[@]}"; do
  case $product in
    Sostavo | Ondrel | Kettavo | Brasko) ;;
    *) echo "unknown product: $product" >&2; exit 2 ;;
  esac
  [ -f "$bundles/$product.vst3/Contents/x86_64-linux/$product.so" ] || { echo "no bundle: $bundles/$product.vst3" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/host-soak.XXXXXX")
[ "$keep" -eq 1 ] || trap 'rm -rf "$work"' EXIT
if [ "$mend_mixing" -eq 0 ] && grep -qw avx512f /proc/cpuinfo; then
  echo "note: this CPU has AVX-512, whose routines in Ardour 7.3 break the host's heap in exports; -m replaces them" >&2
fi
if [ "$mend_mixing" -eq 1 ]; then
  "${CXX:-c++}" -std=c++17 -O2 -shared -fPIC -o "$work/host-mixing.so" "$top/tools/host-soak-mixing.cpp"
  preload="${preload:+$preload }$work/host-mixing.so"
fi
# The host's own environment, as its launcher sets it.
export LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
  ARDOUR_DLL_PATH=/usr/lib/ardour7 VAMP_PATH=/usr/lib/ardour7/vamp

# A MIDI generator for the instruments: a four-note chord every half second.
write_note_generator() {
  cat > "$1/nq_soak_notes.lua" << 'EOF'
ardour { ["type"] = "dsp", name = "Soak Notes", category = "Utility", license = "MIT", author = "Tolvane", description = [[A chord every half second.]] }
function dsp_ioconfig () return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } } end
local pos = 0
function dsp_run (_, _, n_samples)
  local period, count = 24000, 1
  for k = 1, n_samples do
    local at = (pos + k - 1) % period
    if at == 0 or at == period / 2 then
      local status = (at == 0) and 0x90 or 0x80
      for _, note in ipairs ({ 36, 42, 60, 64, 67 }) do
        midiout[count] = { time = k, data = { status, note, 100 } }
        count = count + 1
      end
    end
  end
  pos = pos + n_samples
end
EOF
}

# 32-bit float WAV at the session's rate, without the export's analysis.
write_export_preset() {
  cat > "$1/nq-soak.preset" << 'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="5e1f3c2a-7d4b-4e8a-9c61-2b0d8f7a1c35" name="Soak">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
EOF
}

# The session of one run: $1 product, $2 session folder.
write_session_script() {
  local product=$1 folder=$2 track source plugin="\"$1\", ARDOUR.PluginType.VST3"
  if [ "$product" = Brasko ]; then
    track='s:new_audio_track (2, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)'
    source='"SinGen"'
    [ "$control" -eq 0 ] || plugin='"ACE EQ", ARDOUR.PluginType.LV2'
  else
    [ "$control" -eq 0 ] || plugin='"ACE Reasonable Synth", ARDOUR.PluginType.LV2'
    track='s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, ARDOUR.PluginInfo (), nil, nil, 1, "Synth", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)'
    source='"Soak Notes"'
  fi
  cat << EOF
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_sample_rate (48000)
assert (AudioEngine:start (false) == 0, "engine")
local s = create_session ("$folder", "soak", 48000)
assert (s, "session")
local t = ($track):front ():to_route ()
local g = ARDOUR.LuaAPI.new_plugin (s, $source, ARDOUR.PluginType.Lua, "")
assert (not g:isnil (), "generator")
assert (t:add_processor_by_index (g, 0, nil, true) == 0, "generator on track")
local p = ARDOUR.LuaAPI.new_plugin (s, $plugin, "")
assert (not p:isnil (), "plug-in")
assert (t:add_processor_by_index (p, 1, nil, true) == 0, "plug-in on track")
local e = s:simple_export ()
e:set_name ("take")
e:set_folder ("$folder/export")
e:set_range (0, 48000 * 4)
assert (e:set_preset ("5e1f3c2a-7d4b-4e8a-9c61-2b0d8f7a1c35"), "export preset")
assert (e:run_export (), "export")
s:save_state ("", false, false, false, false, false)
close_session ()
print ("soak: session closed")
EOF
}

# One run; prints "ok" or "crash <reason>" into $1/result.
run_once() {
  local product=$1 dir=$2
  mkdir -p "$dir"
  cp -a "$work/$product-home" "$dir/home"
  write_session_script "$product" "$dir/session" > "$dir/run.lua"
  local rc=0
  if ! HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_CACHE_HOME="$dir/home/.cache" LD_PRELOAD="$preload" \
    timeout 120 "$scanner" -q "$dir/home/.vst3/$product.vst3" > "$dir/scan.txt" 2>&1 < /dev/null; then
    echo "crash the host's scanner failed: $(tail -1 "$dir/scan.txt")" > "$dir/result"
    return
  fi
  HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_CACHE_HOME="$dir/home/.cache" LD_PRELOAD="$preload" \
    timeout -k 10 300 "$host" "$dir/run.lua" > "$dir/out.txt" 2>&1 < /dev/null || rc=$?
  if [ $rc -ge 124 ]; then
    echo "crash exit $rc" > "$dir/result"
  elif grep -qE "free\(\)|corrupted|double free|malloc\(\)|Segmentation|AddressSanitizer|ThreadSanitizer" "$dir/out.txt"; then
    echo "crash $(grep -m1 -E 'free\(\)|corrupted|double free|malloc\(\)|Segmentation|Sanitizer' "$dir/out.txt")" > "$dir/result"
  elif ! grep -q "^soak: session closed" "$dir/out.txt"; then
    echo "crash script did not finish (exit $rc)" > "$dir/result"
  else
    echo ok > "$dir/result"
  fi
  [ "$keep" -eq 1 ] || [ "$(cat "$dir/result")" != ok ] || rm -rf "$dir/home" "$dir/session"
}

failed=0
for product in "${products[@]}"; do
  # A private home with the bundle alone in its VST3 folder; each run gets a copy and scans it there
  # (the host's scan cache is keyed by the bundle's path).
  home="$work/$product-home"
  mkdir -p "$home/.vst3" "$home/.config/ardour7/scripts" "$home/.cache"
  cp -a "$bundles/$product.vst3" "$home/.vst3/"
  write_note_generator "$home/.config/ardour7/scripts"
  mkdir -p "$home/.config/ardour7/export"
  write_export_preset "$home/.config/ardour7/export"
  for ((i = 1; i <= runs; i++)); do
    while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do wait -n || true; done
    run_once "$product" "$work/$product-run-$i" &
  done
  wait
  crashes=0
  for ((i = 1; i <= runs; i++)); do
    result="$work/$product-run-$i/result"
    if [ ! -f "$result" ] || [ "$(cat "$result")" != ok ]; then
      crashes=$((crashes + 1))
      echo "  run $i: $(cat "$result" 2> /dev/null || echo "crash no result")"
    fi
  done
  label=$product
  [ "$control" -eq 0 ] || label="$product's place, Ardour's own plug-in"
  echo "$label: $crashes crashes in $runs runs"
  [ "$crashes" -eq 0 ] || failed=1
done
[ "$keep" -eq 1 ] && echo "work folder: $work"
exit $failed
