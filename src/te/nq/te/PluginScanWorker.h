#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace nq::te::scanworker
{
/** The switch the scan worker is started with; what follows "=" is the request. */
inline constexpr const char* commandSwitch = "--nq-plugin-scan-worker=";

/** Scans one file of one format in a child process started from the executable.
    Empty when the child crashed, hung past the time-out or could not start; otherwise
    the plug-in types it found (possibly none). */
std::optional<juce::OwnedArray<juce::PluginDescription>>
    scanInChildProcess (const juce::File& executable, const juce::String& formatName,
                        const juce::String& fileOrIdentifier, const juce::File& resultFile, int timeoutMs);

/** In the child: when the command line carries a scan request, runs it, writes the
    result and returns true. */
bool runRequestFromCommandLine (const juce::String& commandLine);
} // namespace nq::te::scanworker
