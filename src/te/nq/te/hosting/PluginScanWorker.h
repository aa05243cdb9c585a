#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::te
{
/** The switch the scan worker is started with; what follows "=" is the request. */
inline constexpr const char* commandSwitch = "--nq-plugin-scan-worker=";

/** How a scan in the child went. */
enum class Outcome
{
    finished, // the child reported the types it found (possibly none)
    crashed, // the child died or hung past the time-out: the file is to blame
    notStarted // the child could not be started: the file is not to blame
};

/** Scans one file of one format in a child process started from the executable,
    adding what it found to `found`. */
Outcome scanInChildProcess (const juce::File& executable, const juce::String& formatName,
                            const juce::String& fileOrIdentifier, const juce::File& resultFile, int timeoutMs,
                            juce::OwnedArray<juce::PluginDescription>& found);

/** In the child: when the command line carries a scan request, runs it, writes the
    result and returns true. */
bool runRequestFromCommandLine (const juce::String& commandLine);
} // namespace nq::te
