#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace nq::te
{
class AudioTrack;
}

namespace nq::services
{
class ProjectService;
class TrackService;

/** What a track is to a rack instrument: the rack's id and whether it plays the rack (a MIDI
    track on a channel) or carries one of its stereo outputs. */
struct RackRole
{
    juce::String rackId;
    bool midi = false;
    int channel = 1; // MIDI tracks
    int outputPair = 0; // output tracks: 0 = rack outputs 1 and 2
};

/** Rack instruments: an instrument with its MIDI and output tracks, found by the track
    properties that name each track's rack and role. No listeners; callers read again after a
    change. Message thread only. */
class RackService
{
public:
    RackService (ProjectService& projectService, TrackService& trackService);

    RackService (const RackService&) = delete;
    RackService& operator= (const RackService&) = delete;

    /** The track's role on a rack, or none for a track of no rack. */
    std::optional<RackRole> getRole (const te::AudioTrack&) const;
    /** The first output track of that rack for the pair, in track order; null when none. */
    te::AudioTrack* findOutputTrack (const juce::String& rackId, int pair) const;
    /** "1+2", "3+4" ... for pairs 0, 1 ... */
    static juce::String pairName (int pair);

private:
    [[maybe_unused]] ProjectService& project;
    TrackService& tracks;
};
} // namespace nq::services
