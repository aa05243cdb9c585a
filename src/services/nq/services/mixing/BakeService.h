#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

namespace nq::te
{
class AudioTrack;
}

namespace nq::services
{
class ProjectService;
class TrackService;

/** How a track is baked (the track property "nqBake"). */
enum class BakeMode : int
{
    None = 0,
    Track = 1, // an instrument track up to and including its instrument
    Inserts = 2, // up to and including a chosen insert effect
    Group = 3 // a group track with everything routed into it
};

/** What the bake commands need to know about a track. */
struct BakeState
{
    BakeMode mode = BakeMode::None;
    /** Baked tracks only: how many of its insert effects are frozen. */
    int frozenInsertCount = 0;
    /** The track's output chain reaches a baked track (named groupName). */
    bool bakedIntoGroup = false;
    juce::String groupName;
    bool isInstrumentTrack = false;
    bool canBake = false; // FX return tracks cannot be baked
};

/** Bakes tracks: renders a track's chain up to a freeze point into its freeze file, which
    then plays instead of the plug-ins ahead of the point. Message thread only. */
class BakeService
{
public:
    BakeService (ProjectService& projectService, TrackService& trackService)
        : project (projectService), tracks (trackService)
    {
    }

    BakeService (const BakeService&) = delete;
    BakeService& operator= (const BakeService&) = delete;

    BakeState getBakeState (const te::AudioTrack& track) const;

    /** Bakes an instrument track up to and including its instrument. */
    core::Result<void> bakeTrack (te::AudioTrack& track);
    /** Bakes up to the count-th insert effect (0: the instrument only; negative or beyond
        the last: all of them); a group track without effects bakes its input sum. */
    core::Result<void> bakeInserts (te::AudioTrack& track, int count);
    /** Bakes with the freeze point after the plug-in at this index (negative: ahead of all). */
    core::Result<void> bakeUpTo (te::AudioTrack& track, int pluginIndex, BakeMode mode);
    /** Always succeeds, also for a track that is not baked. */
    core::Result<void> unbake (te::AudioTrack& track);

private:
    ProjectService& project;
    TrackService& tracks;
};
} // namespace nq::services
