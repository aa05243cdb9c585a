#pragma once

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace nq::fuzz
{
/** Once per process, before the first input: a private home in memory (/dev/shm, else the
    temporary folder) and configuration folders (no
    reader sees or changes the real user's files), an empty LV2 search path (no installed plug-in
    is loaded), the framework's message manager, and no log output (a reader's log line per
    refused input would drown the fuzzer's own). */
void setUp();

/** A folder of this process's own for the readers' files, emptied for every input that calls it. */
juce::File scratchFolder();

/** Writes the input as a file of that name in the scratch folder (over the one of the input before,
    if any) and returns it. */
juce::File writeInput (const juce::String& name, std::string_view bytes);

/** As writeInput for a path made once (a target that writes the same files for every input need
    not build their names again each time); its folder is made when it is missing. */
void writeInputAt (const std::filesystem::path& path, std::string_view bytes);

/** The input as text, without the first skip bytes. */
inline std::string_view textOf (const std::uint8_t* data, std::size_t size, std::size_t skip = 0)
{
    return skip >= size ? std::string_view {}
                        : std::string_view (reinterpret_cast<const char*> (data) + skip, size - skip);
}
} // namespace nq::fuzz

/** Each target's entry point: one input, any bytes. */
#define NQ_FUZZ_TARGET extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)

/** Runs once before the first input, untimed: where a target makes what every input shares. */
#define NQ_FUZZ_INITIALISE extern "C" int LLVMFuzzerInitialize (int*, char***)
