#pragma once

#include <juce_core/juce_core.h>

namespace nq::app
{
/** Prepares crash reports into `reportFolder` ("Absturz <local time>.txt") with a line
    "Absturz, Bericht: <path>" appended to `logFile`, and installs writeCrashReport as the
    framework's crash handler (fatal signals). Everything the handler needs is computed here,
    because the handler itself may neither allocate nor lock. Call on the message thread. */
void installCrashHandler (const juce::File& reportFolder, const juce::File& logFile);

/** The crash handler: runs inside the signal handler and only uses async-signal-safe calls.
    The framework passes the signal number, which is not used. */
void writeCrashReport (void* signalNumber);
} // namespace nq::app
