#pragma once

#include "nq/core/Error.h"
#include "nq/te/model/RackType.h"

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

/** A rack instrument as the inspector shows it. */
struct RackInfo
{
    juce::String id, name;
    /** The rack's last instrument plug-in, in the rack's order; empty when it has none. */
    juce::String instrumentId;
    int numOutputPairs = 1;
    /** Per pair: an output track for it exists. */
    juce::Array<bool> activeOutputs;
    juce::StringArray pairNames;
    int numMidiTracks = 0;
};

/** Rack instruments: an instrument inside a rack of the edit, played from MIDI tracks and
    heard through one output track per stereo pair, found by the track properties that name
    each track's rack and role. No listeners; callers read again after a change. A creation
    that fails half-way keeps what it made (undo removes it). Message thread only. */
class RackService
{
public:
    RackService (ProjectService& projectService, TrackService& trackService);

    RackService (const RackService&) = delete;
    RackService& operator= (const RackService&) = delete;

    /** A new rack holding the instrument, with a MIDI track on channel 1 and the output track
        of pair 0; returns the MIDI track. An empty rack name takes the plug-in's name. */
    core::Result<te::AudioTrack*> createRackInstrument (const juce::String& identifier, const juce::String& rackName);
    /** Every rack of the edit, in the edit's order; empty without a project. */
    juce::Array<RackInfo> getRacks() const;
    std::optional<RackInfo> getRack (const juce::String& rackId) const;
    /** The track's role on a rack, or none for a track of no rack. */
    std::optional<RackRole> getRole (const te::AudioTrack&) const;
    /** Adds a MIDI track to the rack; channel 0 takes the lowest channel the rack's MIDI tracks
        leave free (16 when all are taken). */
    core::Result<te::AudioTrack*> addMidiTrack (const juce::String& rackId, int channel);
    core::Result<void> setMidiChannel (te::AudioTrack&, int channel);
    /** Creates or deletes the output track of a pair. */
    core::Result<void> setOutputActive (const juce::String& rackId, int pair, bool active);
    te::RackType::Ptr findRack (const juce::String& rackId) const;
    /** Stereo pairs of the rack's outputs after its MIDI output; at least 1. */
    static int numOutputPairs (const te::RackType&);
    /** The first output track of that rack for the pair, in track order; null when none. */
    te::AudioTrack* findOutputTrack (const juce::String& rackId, int pair) const;
    /** "1+2", "3+4" ... for pairs 0, 1 ... */
    static juce::String pairName (int pair);

    /** Append a MIDI or an output track of the rack, inside the caller's undo step. */
    core::Result<te::AudioTrack*> appendMidiTrack (te::RackType&, int channel);
    core::Result<te::AudioTrack*> appendOutputTrack (te::RackType&, int pair);

private:
    ProjectService& project;
    TrackService& tracks;

    te::Plugin::Ptr insertAt (te::AudioTrack&, const juce::ValueTree& pluginState, int index);
};
} // namespace nq::services
