#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

namespace nq::test
{
/** A program started with extra environment variables and its standard output in a file,
    so a test can signal it and read what it printed. A variable given an empty value is unset,
    unless it is among `setEmpty`, which are set to the empty text. Killed and reaped at the end if still running. */
class SpawnedProgram
{
public:
    SpawnedProgram (const juce::StringArray& arguments, const juce::StringPairArray& environment,
                    const juce::File& output, const juce::StringArray& setEmpty = {});
    ~SpawnedProgram();

    bool started() const noexcept { return pid > 0; }
    void signal (int signalNumber) const;

    /** The exit status, or nothing when it did not end in time (a death by signal gives 128 + signal). */
    std::optional<int> waitForExit (int timeoutMs);

private:
    pid_t pid = -1;
};

/** Runs one of this test program's disabled tests ("Suite.DISABLED_Name") in a child process with
    those variables and its output in that file, for a session that needs a process of its own. The
    exit status, or nothing when it did not start or did not end within four minutes. */
std::optional<int> runDisabledTestInChild (const juce::String& testName, const juce::StringPairArray& environment,
                                           const juce::File& output);
} // namespace nq::test
