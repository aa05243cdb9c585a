#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
class ProjectService;

/** The timeline of the open project: grid, loop range and zoom.
    So far only what the program's start needs: it is created with the services it
    works with. Message thread only. */
class TimelineService
{
public:
    explicit TimelineService (ProjectService& projectToUse) : project (projectToUse) {}

    TimelineService (const TimelineService&) = delete;
    TimelineService& operator= (const TimelineService&) = delete;

private:
    [[maybe_unused]] ProjectService& project;
};
} // namespace nq::services
