#pragma once

#include <nq/core/Error.h>

namespace nq::te
{
class AudioTrack;
}

namespace nq::services
{
class ProjectService;
class TrackService;

/** What the bake commands need to know about a track. */
struct BakeState
{
    bool canBake = true; // FX return tracks cannot be baked
};

/** Bakes (freezes) tracks through their inserts. So far only what the program's start and
    the bake benchmark call: baking itself is not available yet and fails with a message.
    Message thread only. */
class BakeService
{
public:
    BakeService (ProjectService& projectService, TrackService& trackService) : project (projectService), tracks (trackService) {}

    BakeService (const BakeService&) = delete;
    BakeService& operator= (const BakeService&) = delete;

    BakeState getBakeState (const te::AudioTrack& track) const;

    /** Bakes the track through its inserts up to `insertLimit` (negative: all of them). */
    core::Result<void> bakeInserts (te::AudioTrack& track, int insertLimit);

private:
    [[maybe_unused]] ProjectService& project;
    [[maybe_unused]] TrackService& tracks;
};
} // namespace nq::services
