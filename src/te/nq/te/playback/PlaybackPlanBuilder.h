#pragma once

#include "nq/te/model/EditItemID.h"
#include "nq/te/playback/PlaybackPlan.h"

#include <functional>
#include <memory>

namespace nq::te
{
class Edit;
class Clip;
class AudioTrack;
class PluginCache;

/** What a plan is built for: live playback, or a render with its own choices. */
struct PlanOptions
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    /** Off: each track's whole plug-in list is bypassed, fader and meter included. */
    bool usePlugins = true;
    bool useMasterPlugins = true;
    /** The metronome plays while the edit's click track is on (renders leave it out). */
    bool useClick = false;
    /** The inputs feeding tracks are heard and live MIDI plays (renders leave them out). */
    bool useLiveInputs = false;
    /** When set, only these tracks are heard; the tracks they play into carry their sound
        (without clips of their own). */
    std::function<bool (const AudioTrack&)> trackFilter;
    /** Freeze render: this track's output is its chain's first freezeChainLength entries,
        straight to the output, and its frozen state is ignored. */
    EditItemID freezeTrack;
    int freezeChainLength = 0;
    /** Stretched clips and the cache files of long converted ones are made on workers (live
        playback): a plan built meanwhile plays what the clip played before (a clip waiting for its
        cache file is silent). Off, the build waits for them (renders). */
    bool stretchInBackground = false;
    /** A render: the plug-ins the plan takes are switched to offline rendering before their
        latencies are lined up (a plug-in's latency may differ offline). */
    bool renderOffline = false;
    /** When set, only the clips it accepts play. */
    std::function<bool (const Clip&)> clipFilter;
    /** Where the plan takes its block-sized work buffers from (live playback keeps them from
        plan to plan); null makes them new. */
    PlanBufferPool* bufferPool = nullptr;
};

/** Compiles the edit as it is now into a flat plan: clips, then each track's plug-in
    list in order, then its output (the master, an output pair, or a track it plays
    into), the master plug-ins last. Folders are no submix: their mute and solo act on
    the tracks inside. A route that would close a loop is left out (that input
    hears nothing, the track plays to the master); the edit itself is not changed. Message thread. */
std::unique_ptr<PlaybackPlan> buildPlaybackPlan (Edit&, PluginCache&, ClipAudioCache&, const PlanOptions&);
} // namespace nq::te
