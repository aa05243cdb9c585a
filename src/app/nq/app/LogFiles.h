#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace nq::app
{
/** How many older log files a start keeps beside the new one. */
inline constexpr int olderLogFilesKept = 19;

/** Deletes all but the newest `keep` "*.log" files directly in the folder (by modification
    time; subfolders and other files are never touched). */
void deleteOldestFiles (const juce::File& folder, int keep);

/** "Tolvane " + the version text + ", " + the operating system's name. */
juce::String logWelcomeMessage (const juce::String& versionText);

/** Opens this run's log file "Tolvane <%Y-%m-%d %H-%M-%S>.log" in the folder. When that name
    is taken (a second instance started in the same second) the file is numbered
    " (2)", " (3)" ... instead, so a running instance never loses its log. */
std::unique_ptr<juce::FileLogger> openRunLog (const juce::File& logFolder, juce::Time startTime,
                                              const juce::String& welcomeMessage);

/** A run's whole logging start: creates "Logs" in the application-data folder, trims the old
    logs, opens the new log, makes it the framework's current logger and installs the crash
    handler (reports into "Absturz"). The caller owns the logger and detaches it before destroying it. */
std::unique_ptr<juce::FileLogger> startRunLogging (const juce::File& appData, const juce::String& versionText);
} // namespace nq::app
