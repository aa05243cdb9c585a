#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
class ProjectService;

/** Markers of the open project.
    So far only what the program's start needs: it is created with the services it
    works with. Message thread only. */
class MarkerService
{
public:
    explicit MarkerService (ProjectService& projectToUse) : project (projectToUse) {}

    MarkerService (const MarkerService&) = delete;
    MarkerService& operator= (const MarkerService&) = delete;

private:
    [[maybe_unused]] ProjectService& project;
};
} // namespace nq::services
