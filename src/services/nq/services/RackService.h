#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
class ProjectService;
class TrackService;

/** Rack instruments: an instrument with its output tracks.
    So far only what the program's start needs: it is created with the services it
    works with. Message thread only. */
class RackService
{
public:
    RackService (ProjectService& projectToUse, TrackService& tracksToUse) : project (projectToUse), tracks (tracksToUse) {}

    RackService (const RackService&) = delete;
    RackService& operator= (const RackService&) = delete;

private:
    [[maybe_unused]] ProjectService& project;
    [[maybe_unused]] TrackService& tracks;
};
} // namespace nq::services
