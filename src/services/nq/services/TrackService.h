#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
class ProjectService;

/** The tracks and folders of the open project.
    So far only what the program's start needs: it is created with the services it
    works with. Message thread only. */
class TrackService
{
public:
    explicit TrackService (ProjectService& projectToUse) : project (projectToUse) {}

    TrackService (const TrackService&) = delete;
    TrackService& operator= (const TrackService&) = delete;

private:
    [[maybe_unused]] ProjectService& project;
};
} // namespace nq::services
