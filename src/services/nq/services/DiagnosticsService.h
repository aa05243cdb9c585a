#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

namespace nq::engine
{
class EngineContext;
}

namespace nq::services
{
class ProjectService;

/** Where the reports that go into a diagnostics archive are kept. */
struct DiagnosticsFolders
{
    juce::File logs; // "Logs"
    juce::File hangs; // "Haenger"
    juce::File crashes; // "Absturz"
};

/** Collects what a user sends along with a problem report (a description of the system,
    the audio device and the open project, plus the newest logs, hang and crash reports)
    into one ZIP archive where the user chooses. Nothing is sent anywhere. Message thread only. */
class DiagnosticsService
{
public:
    /** Files taken from each folder, newest first. */
    static constexpr int filesPerFolder = 5;

    DiagnosticsService (engine::EngineContext& engineContext, ProjectService& projectService,
                        DiagnosticsFolders folders);

    const DiagnosticsFolders& getFolders() const noexcept { return folders; }

    /** "System.txt": program, system, audio device, plug-ins and project, LF line ends. */
    juce::String describeSystem (const juce::String& versionText) const;

    /** Writes the archive to a temporary file beside the target, which then replaces it. */
    core::Result<void> exportReport (const juce::File& target, const juce::String& versionText) const;

private:
    engine::EngineContext& engineContext;
    ProjectService& project;
    DiagnosticsFolders folders;
};
} // namespace nq::services
