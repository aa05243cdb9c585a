# JUCE 7.0.5's VST3 wrapper trusts the private-data size it reads from the end of a
# state a host hands in: a damaged size makes it read far outside the block and
# crash (about one random bit-flip in eight). The bundles compile a copy of the
# wrapper with one guard added there, made from the installed JUCE at configure time.
set(nq_wrapper_source "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
set(NQ_VST3_WRAPPER_DIR "${CMAKE_BINARY_DIR}/vst3_wrapper")
set(nq_wrapper_patched "${NQ_VST3_WRAPPER_DIR}/juce_VST3_Wrapper_guarded.cpp")

if(NOT EXISTS "${nq_wrapper_source}")
    message(FATAL_ERROR "JUCE's VST3 wrapper is missing: ${nq_wrapper_source}")
endif()

file(READ "${nq_wrapper_source}" nq_wrapper_text)
set(nq_unguarded
"                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);")
set(nq_guarded
"                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                // Tolvane: a damaged size must not reach outside the block; the state is refused.
                if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)
                     || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64)
                     || privateDataSize > 4096)
                    return;
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);")
string(FIND "${nq_wrapper_text}" "${nq_unguarded}" nq_at)
if(nq_at EQUAL -1)
    message(FATAL_ERROR "JUCE's VST3 wrapper is not the one the state guard was written for (JUCE 7.0.5): ${nq_wrapper_source}")
endif()
string(REPLACE "${nq_unguarded}" "${nq_guarded}" nq_wrapper_text "${nq_wrapper_text}")
# Rewritten only when it changes, so that configuring again rebuilds nothing.
file(WRITE "${nq_wrapper_patched}.new" "${nq_wrapper_text}")
file(COPY_FILE "${nq_wrapper_patched}.new" "${nq_wrapper_patched}" ONLY_IF_DIFFERENT)
file(REMOVE "${nq_wrapper_patched}.new")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${nq_wrapper_source}")
