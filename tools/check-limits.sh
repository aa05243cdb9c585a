#!/usr/bin/env bash
# Fails on what the tree must not grow back, and names every offender:
# - a source file (C++, CMake, shell, Python) over 600 lines outside tests/;
# - a private copy of a generator outside the DSP library: a standard random engine, rand(), the constants of
#   a hand-written linear congruential or xorshift generator, or the recurrence of a hand-written biquad.
#   The library's own are in dsp/nq/dsp/generators and dsp/nq/dsp/filters/Biquad.h.
# - a file written through the framework's unchecked calls (replaceWithText, replaceWithData, copyFileTo,
#   TemporaryFile::overwriteTargetFileWithTemporary): on a full disk they leave an empty or half target.
#   Every write goes through nq/core/AtomicWrite.h (nq/files/FileWrite.h from framework code).
# - an error result of another form than nq::core::Result (nq/core/Error.h): a std::expected whose error is
#   a juce::String or a std::string, the filter bank's own error outside its one function, or a function of
#   ours returning juce::Result (the framework's own calls still return it and are converted where we call them).
# - a parameter's value read by its id outside the parameter table (nq/plugins/ParameterTable.h) in a
#   processor or engine: declare it in the table and read it through its typed handle. Views attach to
#   parameters by id, which is the framework's boundary, so ui/, ui3d/ and editor/ folders are not searched.
# - a line of C++ over 200 characters, tests included: clang-format breaks code at 120 columns but leaves string
#   literals and comments whole, so a long text is split into adjacent literals and a long comment wrapped.
# - a header whose namespaces do not follow its include path (tools/namespace-paths.py).
# Tests and benchmarks make their input signals as they like; the places below that keep their own form say why.
set -euo pipefail
cd "$(dirname "$0")/.."

limit=600

# The library's section and its designs, and the sections of a form it does not have: listed, so that any
# other copy fails.
allowed_biquads=(
  dsp/nq/dsp/filters/Biquad.h                    # the one section itself
  dsp/nq/dsp/filters/BiquadDesign.cpp            # and its designs
  dsp/nq/dsp/dynamics/DizoStage.cpp              # left and right as one vector pair
  ampsim/stages/nq/dsp/filters/ToneStack.h       # a third-order section
  drums/nq/drums/mixer/SectionChain.h            # sections run side by side as vector lanes
  piano/nq/piano/body/PortCrossover.cpp          # eight samples at a time as one block
)

failed=0
say() {
  echo "check-limits: $*" >&2
  failed=1
}

# Tracked files and new ones not ignored, as they are in the working tree.
mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- \
  '*.cpp' '*.h' '*.hpp' '*.cc' '*.c' '*.inl' '*.cmake' '*CMakeLists.txt' '*.sh' '*.py' \
  ':!:tests/**')

present=()
for f in "${files[@]}"; do
  [ -f "$f" ] && present+=("$f")
done
while read -r lines f; do
  say "$f has $lines lines, more than $limit: split it by concept"
done < <(printf '%s\0' "${present[@]}" | xargs -0 -n 256 wc -l | awk -v limit="$limit" '$2 != "total" && $1 > limit')

# Characters, not bytes: a line with a "µ" or an "ä" is as wide as it shows.
widest=200
mapfile -d '' cxx_files < <(git ls-files -z --cached --others --exclude-standard -- \
  '*.cpp' '*.h' '*.hpp' '*.cc' '*.c' '*.inl' '*.in' '*.inc')
wide_code=()
for f in "${cxx_files[@]}"; do
  [ -f "$f" ] && wide_code+=("$f")
done
if [ "${#wide_code[@]}" -gt 0 ]; then
  while IFS=: read -r f n text; do
    say "$f:$n: a line over $widest characters; split a text into adjacent literals, wrap a comment: ${text:0:80}..."
  done < <(LC_ALL=C.UTF-8 grep -nHE ".{$((widest + 1))}" "${wide_code[@]}" || true)
fi

code=()
for f in "${present[@]}"; do
  case "$f" in
    bench/* | dsp/nq/dsp/generators/*) ;;
    *.cpp | *.h | *.hpp | *.cc | *.c | *.inl) code+=("$f") ;;
  esac
done

engines='std::(minstd_rand0?|mt19937(_64)?|ranlux(24|48)(_base)?|knuth_b|default_random_engine|linear_congruential_engine|mersenne_twister_engine|subtract_with_carry_engine)\b'
crt='(^|[^A-Za-z0-9_.>:])(std::)?s?rand[[:space:]]*\('
constants='\b(48271|16807|1664525|1103515245|1013904223)u?\b'
xorshift='\^=[[:space:]]*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*<<[[:space:]]*13\b'
if [ "${#code[@]}" -gt 0 ]; then
  while IFS=: read -r f n text; do
    say "$f:$n: a private random generator; use nq/dsp/generators (Lcg32, Xorshift32, MinimalStandard): ${text#"${text%%[![:space:]]*}"}"
  done < <(grep -nHE "$engines|$crt|$constants|$xorshift" "${code[@]}" || true)
fi

# The second-order recurrence s1 = b1 x - a1 y + s2, however its names are dressed.
# And the five coefficients of a section declared with their defaults, as a struct of its own holds them.
fields='(float|double)[[:space:]]+b0[[:space:]]*=[^;]*\bb1[[:space:]]*=[^;]*\bb2[[:space:]]*=[^;]*\ba1[[:space:]]*=[^;]*\ba2[[:space:]]*='
recurrence='b1[[:space:]]*\*[^;]*-[[:space:]]*[A-Za-z0-9_.]*(\[[A-Za-z0-9_]+\])?\.?[A-Za-z]*a1[[:space:]]*\*[^;]*\+'
biquad_code=()
for f in "${code[@]}"; do
  keep=1
  for allowed in "${allowed_biquads[@]}"; do
    [ "$f" = "$allowed" ] && keep=0
  done
  [ "$keep" -eq 1 ] && biquad_code+=("$f")
done
if [ "${#biquad_code[@]}" -gt 0 ]; then
  while IFS=: read -r f n text; do
    say "$f:$n: a private biquad; use nq/dsp/filters/Biquad.h (designs in BiquadDesign.h): ${text#"${text%%[![:space:]]*}"}"
  done < <(grep -nHE "$recurrence|$fields" "${biquad_code[@]}" || true)
fi

# Tests, benchmarks and fuzzers make their fixtures as they like; the program's own code may not.
unchecked='(\.|->)(replaceWithText|replaceWithData|copyFileTo|overwriteTargetFileWithTemporary)[[:space:]]*\('
writing_code=()
for f in "${present[@]}"; do
  case "$f" in
    bench/* | fuzz/*) ;;
    *.cpp | *.h | *.hpp | *.cc | *.c | *.inl) writing_code+=("$f") ;;
  esac
done
if [ "${#writing_code[@]}" -gt 0 ]; then
  while IFS=: read -r f n text; do
    say "$f:$n: an unchecked framework write; write through nq/files/FileWrite.h (nq::files::writeText, writeData, copyFile, AtomicFileStream): ${text#"${text%%[![:space:]]*}"}"
  done < <(grep -nHE "$unchecked" "${writing_code[@]}" || true)
fi

# --- Generators and sections in forms the patterns above do not see ---------------------------------------
# A biquad's recurrence in any order of its terms: a line that multiplies by both b1 and a1 (direct form I,
# y = b0*x + b1*x1 + b2*x2 - a1*y1 - a2*y2, or the transposed form with its sums in another order), the
# xorshift step with its shift in brackets, the 64-bit PCG multiplier and increment, and juce::Random in
# audio code (the folders that render sound, less their views), where a block's noise must come from the
# library's generators so that a render is the same on every machine. Allowed, with the reason:
allowed_random=(
  src/te/nq/te/render/Renderer.h # the export's dither: its fixed sequence is in every file exported so far
)
coefficient='(\bb1[[:space:]]*\*|\*[[:space:]]*\(?[[:space:]]*[A-Za-z_.]*\bb1\b)'
feedback='(\ba1[[:space:]]*\*|\*[[:space:]]*\(?[[:space:]]*[A-Za-z_.]*\ba1\b)'
any_order="$coefficient.*$feedback|$feedback.*$coefficient"
bracketed_xorshift='\^=[[:space:]]*\([[:space:]]*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*<<[[:space:]]*13\b'
pcg='\b(6364136223846793005|1442695040888963407)u?(ll|LL|ull|ULL)?\b|\b0[xX]5851[fF]42[dD]4[cC]957[fF]2[dD]'
# A first-order section (z = b1*x - a1*y, two terms) is no biquad: a line counts with three terms or more.
second_order() {
  awk -F: '{ line = $0; sub(/^[^:]*:[^:]*:/, "", line); sub(/^.*[^=!<>]=[^=]/, "", line); gsub(/[[:space:]]/, "", line)
             if (gsub(/[A-Za-z0-9_)\]][-+]/, "&", line) >= 2) print $0 }'
}
if [ "${#biquad_code[@]}" -gt 0 ]; then
  while IFS=: read -r f n text; do
    say "$f:$n: a private biquad; use nq/dsp/filters/Biquad.h (designs in BiquadDesign.h): ${text#"${text%%[![:space:]]*}"}"
  done < <(grep -nHE "$any_order" "${biquad_code[@]}" | grep -vE "$recurrence|$fields" | second_order || true)
fi
if [ "${#code[@]}" -gt 0 ]; then
  while IFS=: read -r f n text; do
    say "$f:$n: a private random generator; use nq/dsp/generators (Lcg32, Xorshift32, MinimalStandard): ${text#"${text%%[![:space:]]*}"}"
  done < <(grep -nHE "$bracketed_xorshift|$pcg" "${code[@]}" || true)
fi
audio_code=()
for f in "${code[@]}"; do
  case "$f" in
    */ui/* | */ui3d/* | */editor/* | */artwork/* | */schematic/*) continue ;;
    dsp/* | ampsim/* | drums/* | piano/* | wave/* | common/* | src/plugins/* | src/sfz/* | src/te/nq/te/render/* | src/te/nq/te/playback/* | src/engine/*) ;;
    *) continue ;;
  esac
  keep=1
  for allowed in "${allowed_random[@]}"; do
    [ "$f" = "$allowed" ] && keep=0
  done
  [ "$keep" -eq 1 ] && audio_code+=("$f")
done
if [ "${#audio_code[@]}" -gt 0 ]; then
  while IFS=: read -r f n text; do
    say "$f:$n: juce::Random in audio code; use nq/dsp/generators (Lcg32, Xorshift32, MinimalStandard): ${text#"${text%%[![:space:]]*}"}"
  done < <(grep -nHE '\bjuce::Random\b|\bRandom::getSystemRandom\b' "${audio_code[@]}" || true)
fi
# --- end of the wider forms --------------------------------------------------------------------------------

# --- Files replaced in place ----------------------------------------------------------------------------
# A stream opened on the file that will be read (a juce::FileOutputStream, an XmlElement or PropertiesFile
# saved to its file, std::ofstream, fopen for writing, open with O_TRUNC) leaves a half file after a full disk
# or a kill, one that looks whole. Files are replaced or installed through nq/core/AtomicWrite.h
# (nq/files/FileWrite.h from framework code). These write in another way, and say why:
allowed_streams=(
  src/core/nq/core/AtomicWrite.cpp                    # the writer itself
  src/te/nq/te/core/FloatWavHeader.cpp                # completes the header of a render's temporary before its move
  src/te/nq/te/devices/EditRecording.cpp              # a new take of its own name: a kill leaves the take so far
  src/te/nq/te/playback/StreamedClipSource.cpp        # a cache in a temporary of this run's own, never read again
  src/services/nq/services/content/ContentInstall.cpp # a download into a temporary, renamed when whole
  src/app/nq/app/CrashReports.cpp                     # a new report from the crash handler, where nothing may allocate
)
streams='\bFileOutputStream\b|\bstd::(o|)fstream\b|\bfopen[[:space:]]*\([^)]*"[wa+]|\bO_TRUNC\b|(\.|->)saveIfNeeded[[:space:]]*\(|(\.|->)writeTo[[:space:]]*\([[:space:]]*(juce::)?File\b'
stream_code=()
for f in "${writing_code[@]}"; do
  case "$f" in
    */tools/*) continue ;; # programs of the build that write its generated sources
  esac
  keep=1
  for allowed in "${allowed_streams[@]}"; do
    [ "$f" = "$allowed" ] && keep=0
  done
  [ "$keep" -eq 1 ] && stream_code+=("$f")
done
if [ "${#stream_code[@]}" -gt 0 ]; then
  while IFS=: read -r f n text; do
    say "$f:$n: a file written in place; write through nq/core/AtomicWrite.h or nq/files/FileWrite.h (AtomicFileStream): ${text#"${text%%[![:space:]]*}"}"
  done < <(grep -nHE "$streams" "${stream_code[@]}" || true)
fi
# --- end of files replaced in place ------------------------------------------------------------------------

# --- One result type ---------------------------------------------------------------------------------------
# Tests and their support count too. Every function of ours returns nq::core::Result; the framework's
# juce::Result stays at the framework's own calls. The engine layer stands in for a framework whose calls
# the services are written against, and these four give that framework's juce::Result:
allowed_juce_results=(
  InputDeviceInstance::removeTarget
  mergeMidiClips
  TransportControl::applyRetrospectiveRecord
  AudioTrack::setFrozen
)
# The filter bank's compile returns its own error (which check refused, and which component); the synth
# keeps its old bank on any of them. The error stays in its own header and source and in its test.
allowed_filter_bank_errors=(
  wave/nq/wave/engine/FilterBank.h
  wave/nq/wave/engine/FilterBank.cpp
  tests/wave/FilterBankTest.cpp
)
mapfile -d '' result_files < <(git ls-files -z --cached --others --exclude-standard -- \
  '*.cpp' '*.h' '*.hpp' '*.cc' '*.inl' '*.cpp.in')
result_code=()
for f in "${result_files[@]}"; do
  [ -f "$f" ] && result_code+=("$f")
done
text_error='std::expected<.*,[[:space:]]*(juce::String|std::string|String)[[:space:]]*>([^>,]|$)'
spelled_result='std::expected<.*,[[:space:]]*(nq::)?(core::)?Error[[:space:]]*>'
juce_result='^[[:space:]]*((static|virtual|inline|\[\[nodiscard\]\])[[:space:]]+)*juce::Result[[:space:]]+([A-Za-z_][A-Za-z0-9_]*::)*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\('
if [ "${#result_code[@]}" -gt 0 ]; then
  while IFS=: read -r f n text; do
    say "$f:$n: an error given as text; return nq::core::Result (nq/core/Error.h) with an ErrorCode: ${text#"${text%%[![:space:]]*}"}"
  done < <(grep -nHE "$text_error" "${result_code[@]}" || true)
  # A result whose error is a type of its own (not text, not core::Error) is a form again: what it carries
  # goes into the error's code and message.
  while IFS=: read -r f n text; do
    [ "$f" = src/core/nq/core/Error.h ] && continue
    case " ${allowed_filter_bank_errors[*]} " in *" $f "*) continue ;; esac
    grep -qE "$text_error|$spelled_result" <<<"$text" && continue
    say "$f:$n: a result with an error type of its own; return nq::core::Result (nq/core/Error.h) with an ErrorCode: ${text#"${text%%[![:space:]]*}"}"
  done < <(grep -nHE 'std::expected[[:space:]]*<' "${result_code[@]}" || true)
  while IFS=: read -r f n text; do
    name=$(sed -E 's/^[[:space:]]*(((static|virtual|inline|\[\[nodiscard\]\])[[:space:]]+)*)juce::Result[[:space:]]+([A-Za-z0-9_:]+)[[:space:]]*\(.*/\4/' <<<"$text")
    keep=1
    for allowed in "${allowed_juce_results[@]}"; do
      # A declaration in its class names the member alone.
      [ "$name" = "$allowed" ] || [ "$name" = "${allowed##*::}" ] && case "$f" in src/te/*) keep=0 ;; esac
    done
    [ "$keep" -eq 1 ] && say "$f:$n: a function of ours returning juce::Result; return nq::core::Result<void>: ${text#"${text%%[![:space:]]*}"}"
  done < <(grep -nHE "$juce_result" "${result_code[@]}" || true)
fi

# The one form is named core::Result: the same type spelled out (std::expected<T, core::Error>) reads as a
# form of its own. A failure told through an out-parameter is another form again: a bool or an optional
# beside a String& or std::string& that receives the error. Each is named; these keep theirs, and say why:
allowed_spelled_results=(
  src/core/nq/core/Error.h # the alias itself
)
# Named by the file and the function its declaration names ("<file> <Class::function>"); none keeps one now:
allowed_error_parameters=()
function_of='[[:space:]]*((static|virtual|inline|\[\[nodiscard\]\])[[:space:]]+)*'
error_name='[A-Za-z]*([Ee]rror|[Mm]essage|[Pp]roblem|[Ff]ailure|[Rr]eason|[Ww]hy)[A-Za-z]*[[:space:]]*[,)]'
bool_error="${function_of}bool[[:space:]]+([A-Za-z_][A-Za-z0-9_]*::)*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\\((.*[(,])?[[:space:]]*(juce::)?String[[:space:]]*&[[:space:]]*${error_name}"
optional_error="${function_of}std::optional<.*>[[:space:]]+([A-Za-z_][A-Za-z0-9_]*::)*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\\((.*[(,])?[[:space:]]*std::string[[:space:]]*&[[:space:]]*${error_name}"
# A declaration's parameters may run over several lines: each one that opens on a line is joined up to its
# closing bracket (eight lines at most), and printed as grep -nH prints a line.
declarations() {
  awk '{ if (open == "" && $0 ~ /\(/) { start = FNR; open = $0 } else if (open != "") open = open " " $0
         if (open != "") { line = open; depth = gsub(/\(/, "(", line) - gsub(/\)/, ")", line)
           if (depth <= 0 || FNR - start >= 8) { print FILENAME ":" start ":" open; open = "" } } }
       ENDFILE { open = "" }' "$@"
}
listed() {
  local f=$1 entry
  shift
  for entry in "$@"; do
    [ "$f" = "$entry" ] && return 0
  done
  return 1
}
if [ "${#result_code[@]}" -gt 0 ]; then
  while IFS=: read -r f n text; do
    listed "$f" "${allowed_spelled_results[@]}" && continue
    say "$f:$n: nq::core::Result spelled out; write core::Result<T> (nq/core/Error.h): ${text#"${text%%[![:space:]]*}"}"
  done < <(grep -nHE "$spelled_result" "${result_code[@]}" || true)
  while IFS=: read -r f n text; do
    case "$f" in bench/*) continue ;; esac # a benchmark prints its failures; no caller receives them
    name=$(sed -E "s/^${function_of}bool[[:space:]]+([A-Za-z0-9_:]+)[[:space:]]*\\(.*/\\3/" <<<"$text")
    listed "$f $name" "${allowed_error_parameters[@]}" && continue
    say "$f:$n: a failure told through a bool and a String& error; return nq::core::Result: ${text#"${text%%[![:space:]]*}"}"
  done < <(declarations "${result_code[@]}" | grep -E "^[^:]*:[0-9]+:$bool_error" || true)
  while IFS=: read -r f n text; do
    case "$f" in bench/*) continue ;; esac
    say "$f:$n: a failure told through an optional and a std::string& error; return nq::core::Result: ${text#"${text%%[![:space:]]*}"}"
  done < <(declarations "${result_code[@]}" | grep -E "^[^:]*:[0-9]+:$optional_error" || true)
fi
# An outcome struct carrying a message is a form again: a struct returned by a function of its own file
# (or of its header's source), whose members hold a flag or kind (a bool, an optional, a Kind, Outcome,
# Status or State) beside a text naming the failure (error, message, problem, reason, why). A struct is
# found by its own members only; it is named when its file or the sibling .h/.cpp returns it.
outcome_structs() {
  awk 'FNR == 1 { depth = 0; n = 0 }
  {
    line = $0
    sub(/\/\/.*$/, "", line)
    if (line ~ /^[[:space:]]*struct[[:space:]]+[A-Za-z_][A-Za-z0-9_]*([[:space:]]+final)?[[:space:]]*(:[^;{]*)?(\{.*)?$/) {
      name = line; sub(/^[[:space:]]*struct[[:space:]]+/, "", name); sub(/[^A-Za-z0-9_].*$/, "", name)
      n++; sname[n] = name; sdepth[n] = depth; sline[n] = FNR; sopen[n] = 0; sflag[n] = 0; stext[n] = ""
    }
    if (n > 0 && sopen[n] && depth == sdepth[n] + 1) {
      if (line ~ /^[[:space:]]*(bool|std::optional<.*>|([A-Za-z_][A-Za-z0-9_]*::)*[A-Za-z]*(Kind|Outcome|Status|State))[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*(=[^;]*|\{[^}]*\})?;/)
        sflag[n] = 1
      if (line ~ /^[[:space:]]*(juce::String|std::string|String)[[:space:]]+[A-Za-z]*([Ee]rror|[Mm]essage|[Pp]roblem|[Rr]eason|[Ww]hy|[Ff]ailure)[A-Za-z]*[[:space:]]*(=[^;]*|\{[^}]*\})?;/)
        stext[n] = $0
    }
    opens = gsub(/\{/, "{", line); closes = gsub(/\}/, "}", line)
    if (n > 0 && !sopen[n] && opens > 0) sopen[n] = 1
    depth += opens - closes
    while (n > 0 && sopen[n] && depth <= sdepth[n]) {
      if (sflag[n] && stext[n] != "") print FILENAME ":" sline[n] ":" sname[n]
      n--
    }
  }' "$@"
}
if [ "${#result_code[@]}" -gt 0 ]; then
  while IFS=: read -r f n name; do
    siblings=("$f")
    for other in "${f%.*}.h" "${f%.*}.cpp"; do
      [ "$other" != "$f" ] && [ -f "$other" ] && siblings+=("$other")
    done
    returned=$(grep -nHE "^${function_of}([A-Za-z_][A-Za-z0-9_]*::)*${name}[[:space:]]+([A-Za-z_][A-Za-z0-9_]*::)*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\\(" \
      "${siblings[@]}" | head -n 1 || true)
    if [ -n "$returned" ]; then
      say "$f:$n: an outcome struct carrying a message ($name, returned at ${returned%%:[!0-9]*}); return nq::core::Result (nq/core/Error.h) with the failure as its error"
    fi
  done < <(outcome_structs "${result_code[@]}")
fi
# --- end of one result type --------------------------------------------------------------------------------

# --- One guarded reader ----------------------------------------------------------------------------------
# A file from outside the program is read through nq/core/GuardedRead.h (nq/files/GuardedParse.h from
# framework code): a regular file only, its size bound before it is read, its nesting before it is parsed,
# and a refusal that says why. A file read by hand (the framework's loadFileAsString or loadFileAsData, a
# whole stream read at once, std::ifstream, fopen for reading, a parse straight from a juce::File) has none
# of that. Tests, benchmarks and fuzzers read their fixtures as they like. These read by hand, and say why:
allowed_hand_reads=(
  dsp/nq/dsp/core/Preconditions.cpp  # the kernel's status of this process, which no one else writes
  src/core/nq/core/CpuSteal.cpp      # the kernel's counters, read a line at a time
  src/app/nq/app/PlaybackBenchmark.cpp # the kernel's figures for the benchmark's own threads
  src/app/nq/app/HangWatchdog.cpp    # the debugger's log, written into this run's own temporary folder
  # the lock file just moved aside by this process, compared with what was judged stale; the lock's
  # rework brings it onto the guarded reader
  src/services/nq/services/project/ProjectLock.cpp
)
hand_read='(\.|->)(loadFileAsString|loadFileAsData|readLines)[[:space:]]*\(|\breadEntireStreamAsString\b|\breadEntireBinaryStream\b|\bstd::ifstream\b|\bfopen[[:space:]]*\([^)]*"r|\bXmlDocument[[:space:]]*(::parse[[:space:]]*)?\([[:space:]]*(juce::)?File\b|\bparseXML[[:space:]]*\([[:space:]]*(juce::)?File\b|\bJSON::parse[[:space:]]*\([[:space:]]*(juce::)?File\b'
reading_code=()
for f in "${writing_code[@]}"; do
  case "$f" in
    */tools/*) continue ;; # programs of the build that read the tree's own sources
  esac
  listed "$f" "${allowed_hand_reads[@]}" || reading_code+=("$f")
done
if [ "${#reading_code[@]}" -gt 0 ]; then
  while IFS=: read -r f n text; do
    say "$f:$n: a file read by hand; read through nq/core/GuardedRead.h or nq/files/GuardedParse.h: ${text#"${text%%[![:space:]]*}"}"
  done < <(grep -nHE "$hand_read" "${reading_code[@]}" || true)
fi
# --- end of one guarded reader ---------------------------------------------------------------------------

# --- Real-time hand-overs ---------------------------------------------------------------------------------
# Audio code (the folders above) takes no lock on the audio thread, not even a try (try_lock, try_to_lock): a failed try drops a block,
# and a held one makes another thread wait on the audio thread. Nor does it keep a raw atomic pointer to an
# object that another thread frees. Objects cross through nq/core/RetiringSwap.h, CrossfadingSwap.h or
# SnapshotSwap.h, whose retirement frees nothing the audio thread may still read. The pointers that stay, each
# named by the file and the member its line declares or uses, and why they are sound:
allowed_handover=(
  # the read-ahead's chunks: one slot per chunk, filled and emptied by the read-ahead under its lock, and a
  # chunk taken out is freed only after every block that ran then has ended (ClipReadAhead's epochs)
  "src/te/nq/te/playback/StreamedClipSource.h chunks"
  "src/te/nq/te/playback/StreamedClipSource.cpp chunks"
  # the recording capture is the transport's, which takes it back at once at stop: the audio thread marks
  # its use around the block and the transport waits out that block, so nothing is freed while in use
  "src/te/nq/te/playback/EditPlaybackContext.h recordingCapture"
  # the job and trace of one run of the helpers: the audio thread waits for every job before run returns,
  # and a trace is set only while no device runs
  "src/te/nq/te/playback/PlanWorkers.h context"
  "src/te/nq/te/playback/PlanWorkers.h trace"
  # a voice's sample, handed to the stream workers; the sample data lives as long as the player
  "src/sfz/nq/sfz/StreamPool.h sample"
)
# Tries that run on the message thread only, never on the audio thread, named by file and the lock they try:
allowed_try_locks=(
  # the upkeep's timer and the host's tail query skip a tick while the host prepares or restores under it
  "ampsim/nq/ampsim/AmpSimProcessor.cpp upkeepMutex"
)
try_lock='\btry_lock(_for|_until|_shared)?\b|\btry_to_lock\b|\bScopedTryLock|\btryEnter[[:space:]]*\(|\btryLock[[:space:]]*\('
atomic_pointer='std::atomic[[:space:]]*<[^<>;]*\*[[:space:]]*>'
handover_code=()
for f in "${audio_code[@]}"; do
  handover_code+=("$f")
done
for f in "${allowed_random[@]}"; do
  handover_code+=("$f")
done
allowed_here() {
  local f=$1 text=$2 entry
  for entry in "${allowed_handover[@]}"; do
    if [ "$f" = "${entry%% *}" ] && [[ "$text" =~ (^|[^A-Za-z0-9_])${entry#* }([^A-Za-z0-9_]|$) ]]; then
      return 0
    fi
  done
  return 1
}
allowed_try_lock() {
  local f=$1 text=$2 entry
  for entry in "${allowed_try_locks[@]}"; do
    if [ "$f" = "${entry%% *}" ] && [[ "$text" =~ (^|[^A-Za-z0-9_])${entry#* }([^A-Za-z0-9_]|$) ]]; then
      return 0
    fi
  done
  return 1
}
if [ "${#handover_code[@]}" -gt 0 ]; then
  while IFS=: read -r f n text; do
    allowed_try_lock "$f" "$text" && continue
    say "$f:$n: a try-lock in audio code; hand objects over through nq/core/RetiringSwap.h, CrossfadingSwap.h or SnapshotSwap.h: ${text#"${text%%[![:space:]]*}"}"
  done < <(grep -nHE "$try_lock" "${handover_code[@]}" || true)
  while IFS=: read -r f n text; do
    allowed_here "$f" "$text" && continue
    say "$f:$n: a raw atomic pointer in audio code; hand objects over through nq/core/RetiringSwap.h, CrossfadingSwap.h or SnapshotSwap.h: ${text#"${text%%[![:space:]]*}"}"
  done < <(grep -nHE "$atomic_pointer" "${handover_code[@]}" || true)
fi
# --- end of the real-time hand-overs ----------------------------------------------------------------------

# --- Parameters read through the table --------------------------------------------------------------------
# A value read by its id in processor code bypasses the table's one guard and the one place its id, default
# and range are written. The readers that stay, each with the reason it is not the table's:
allowed_id_reads=(
  src/plugins/nq/plugins/ParameterTable.cpp        # the table itself
  src/plugins/nq/plugins/InternalPlugin.h          # the built-ins' guarded read, for processors without a table
  src/plugins/nq/plugins/InternalPlugin.cpp
  drums/nq/drums/processor/SettingsReader.cpp      # the kit's generated ids, each looked up once into a guarded slot
  drums/nq/drums/processor/PanelDescriptions.cpp   # the panels' plain-data description of the strips
  piano/nq/piano/PianoProcessor.cpp                # its values looked up once into guarded handles
)
id_read='\bgetRawParameterValue[[:space:]]*\(|\bparameterValue[[:space:]]*\('
id_read_code=()
for f in "${code[@]}"; do
  case "$f" in
    */ui/* | */ui3d/* | */editor/*) continue ;;
  esac
  keep=1
  for allowed in "${allowed_id_reads[@]}"; do
    [ "$f" = "$allowed" ] && keep=0
  done
  [ "$keep" -eq 1 ] && id_read_code+=("$f")
done
if [ "${#id_read_code[@]}" -gt 0 ]; then
  while IFS=: read -r f n text; do
    say "$f:$n: a parameter read by its id; declare it in a nq::plugins::ParameterTable and read it through its typed handle: ${text#"${text%%[![:space:]]*}"}"
  done < <(grep -nHE "$id_read" "${id_read_code[@]}" || true)
fi
# --- end of the parameters read through the table ---------------------------------------------------------

# --- Namespaces follow the include paths ------------------------------------------------------------------
# A header below an include root opens the namespaces its path names (nq/te/model/Edit.h: nq::te), another
# include path's namespace (to declare that library's names ahead), the framework's or anonymous ones; any
# other is named by tools/namespace-paths.py. The ones that stay, by header and namespace, and why:
allowed_namespaces=(
  # a header's inner helpers, kept out of the names its callers see
  "dsp/nq/dsp/core/LaneMath.h nq::dsp::lanes::detail"
  "dsp/nq/dsp/core/Preconditions.h nq::dsp::detail"
  "dsp/nq/dsp/modal/ModalKernels.h nq::dsp::modal::detail"
  "src/audioread/nq/audioread/HeaderCheck.h nq::audioread::detail"
  # the model's property names, one table that every caller names IDs:: apart from the classes they spell
  "src/te/nq/te/model/ModelIDs.h nq::te::IDs"
  # the palette, named theme:: by every view of the program and the plug-ins
  "src/plugins/nq/plugins/ui/Theme.h nq::plugins::ui::theme"
  # the map files' freeFileFor numbers a map's name apart from the processed audio's of the same name
  "src/services/nq/services/midi/MapFiles.h nq::services::mapFiles"
  # groups of functions that callers across the program know by these names: the bake lock, the stretcher's
  # modes (TimeStretcher::Mode), the controller types, the kit's parameter ids, the render task, the
  # instrument outputs, the track properties and the rig's routing edits
  "src/services/nq/services/mixing/BakeLock.h nq::services::bakeLock"
  "src/te/nq/te/model/TimeStretchMode.h nq::te::TimeStretcher"
  "src/te/nq/te/playback/TimeStretcher.h nq::te::TimeStretcher"
  "src/services/nq/services/midi/ControllerTypes.h nq::services::controllerTypes"
  "drums/nq/drums/processor/ParameterIds.h nq::drums::parameterIds"
  "src/te/nq/te/render/Renderer.h nq::te::render_utils"
  "src/services/nq/services/tracks/InstrumentOutputs.h nq::services::instrumentOutputs"
  "src/services/nq/services/tracks/TrackProperties.h nq::services::trackProperties"
  "ampsim/nq/ampsim/chain/RoutingEdits.h nq::ampsim::routingedits"
  # families whose names the parent namespace holds too: the dense inverse's and the port kernels' forSize
  # and Lanes, the amp and the pedal builders' catalog, validate and describeNode, the junction law's Quad
  # and bounds beside the staged sample's own, the control curves' maxChunk beside the voice engine's, and
  # the scenes' helpers, one group per scene, whose words repeat from scene to scene (caption, levels, gain)
  "ampsim/circuit/nq/dsp/circuit/DenseInverseSized.h nq::dsp::circuit::inversekernels"
  "ampsim/circuit/nq/dsp/circuit/DenseInverseTwo.h nq::dsp::circuit::inversekernels"
  "ampsim/circuit/nq/dsp/circuit/PortGather.h nq::dsp::circuit::portkernels"
  "ampsim/circuit/nq/dsp/circuit/PortKernels.h nq::dsp::circuit::portkernels"
  "ampsim/circuit/nq/dsp/circuit/JunctionEquations.h nq::dsp::circuit::junctionlaw"
  "ampsim/circuit/nq/dsp/circuit/StagedJunctionsSample.h nq::dsp::circuit::stagedlaw"
  "ampsim/nq/ampsim/builders/AmpCircuit.h nq::ampsim::circuit"
  "ampsim/nq/ampsim/builders/PedalCircuit.h nq::ampsim::pedal"
  "ampsim/nq/ampsim/pedals/CircuitBuilders.h nq::ampsim::circuit"
  "ampsim/nq/ampsim/pedals/CircuitBuilders.h nq::ampsim::pedal"
  "wave/nq/wave/engine/ControlCurves.h nq::wave::engine::curves"
  "src/plugins/builtins/nq/plugins/ui/EffectScenes.h nq::plugins::ui::crushscene"
  "src/plugins/builtins/nq/plugins/ui/EffectScenes.h nq::plugins::ui::pitchscene"
  "src/plugins/builtins/nq/plugins/ui/EffectScenes.h nq::plugins::ui::rotorscene"
  "src/plugins/builtins/nq/plugins/ui/EffectScenes.h nq::plugins::ui::signalscene"
  "src/plugins/builtins/nq/plugins/ui/EffectScenes.h nq::plugins::ui::stereoscene"
  "src/plugins/builtins/nq/plugins/ui/EffectScenes.h nq::plugins::ui::transientscene"
  "src/plugins/builtins/nq/plugins/ui/TimeScenes.h nq::plugins::ui::decayscene"
  "src/plugins/builtins/nq/plugins/ui/TimeScenes.h nq::plugins::ui::echoscene"
  "src/plugins/builtins/nq/plugins/ui/TimeScenes.h nq::plugins::ui::lfoscene"
  # families of short plain words that say what they are only after their group's name, in a namespace
  # that holds far more: the lane helpers' load and store, poly's exp and log (which would also take unqualified
  # calls from std's), the form kernels' run and step, the drawings' line and fill, parts' resistor and
  # knob, mesh's box, materials' chrome, icons' amp and room, the filter cookbook's lowPass, the kit's
  # value texts' decibels and percent, the test support's file, write and click
  "ampsim/circuit/nq/dsp/circuit/ReducedFormKernels.h nq::dsp::circuit::formkernels"
  "dsp/nq/dsp/core/LaneMath.h nq::dsp::lanes"
  "dsp/nq/dsp/core/LaneMath.h nq::dsp::lanes::quarters"
  "dsp/nq/dsp/core/PolynomialMath.h nq::dsp::poly"
  "wave/nq/wave/engine/FourSamples.h nq::wave::engine::four"
  "piano/nq/piano/body/SoundboardKernels.h nq::piano::boardkernels"
  "ampsim/nq/ampsim/artwork/PartDrawings.h nq::ampsim::vectors"
  "ampsim/nq/ampsim/artwork/VectorDocument.h nq::ampsim::vectors"
  "ampsim/nq/ampsim/artwork/VectorDrawings.h nq::ampsim::vectors"
  "ampsim/nq/ampsim/schematic/PartRenderer.h nq::ampsim::parts"
  "ampsim/nq/ampsim/custompedal/PedalBlocks.h nq::ampsim::pedalblocks"
  "ampsim/nq/ampsim/pedals/PedalParts.h nq::ampsim::pedalparts"
  "ampsim/nq/ampsim/editor/RigIcons.h nq::ampsim::rigicons"
  "piano/nq/piano/ui/GrandIcons.h nq::piano::ui::grandicons"
  "piano/nq/piano/ui/InstrumentMaterial.h nq::piano::ui::drawing"
  "piano/nq/piano/ui/InstrumentMaterial.h nq::piano::ui::material"
  "piano/nq/piano/ui3d/GrandSceneParts.h nq::piano::ui3d::parts"
  "src/plugins/ui3d/nq/plugins/ui3d/Materials.h nq::plugins::ui3d::materials"
  "src/plugins/ui3d/nq/plugins/ui3d/MeshGenerators.h nq::plugins::ui3d::mesh"
  "src/plugins/ui3d/nq/plugins/ui3d/Parts.h nq::plugins::ui3d::parts"
  "drums/nq/drums/mixer/Cookbook.h nq::drums::cookbook"
  "drums/nq/drums/processor/ParameterIds.h nq::drums::valueText"
  "tests/support/nq/test/MidiBytes.h nq::test::midibytes"
  "tests/support/nq/test/WavBytes.h nq::test::wavbytes"
  "tests/support/nq/test/XWindowProbe.h nq::test::xwindow"
  # the room's node helpers, which lend the room's files the 3D kit's names (a using-directive and the parts
  # alias) that the rest of the rig's 3D namespace keeps apart
  "ampsim/nq/ampsim/ui3d/room/RoomNodes.h nq::ampsim::ui3d::roomnodes"
)
while read -r line; do
  say "$line"
done < <(python3 tools/namespace-paths.py . "${allowed_namespaces[@]}" || true)
# --- end of the namespaces ---------------------------------------------------------------------------------

exit "$failed"
