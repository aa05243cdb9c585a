#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
class ProjectService;

/** Renders the mix or single tracks to audio files.
    So far only what the program's start needs: it is created with the services it
    works with. Message thread only. */
class ExportService
{
public:
    explicit ExportService (ProjectService& projectToUse) : project (projectToUse) {}

    ExportService (const ExportService&) = delete;
    ExportService& operator= (const ExportService&) = delete;

private:
    [[maybe_unused]] ProjectService& project;
};
} // namespace nq::services
