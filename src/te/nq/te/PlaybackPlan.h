#pragma once

#include "ClipAudioCache.h"
#include "PlannedClick.h"
#include "PlannedMidi.h"
#include "Plugin.h"

#include <array>
#include <atomic>
#include <vector>

namespace nq::te
{
/** One audio clip as the audio thread plays it; times are samples of the timeline. */
struct PlannedClip
{
    const juce::AudioBuffer<float>* audio = nullptr;
    juce::int64 start = 0, end = 0;
    /** Sample of `audio` heard at `start`. */
    juce::int64 sourceStart = 0;
    float gain = 1.0f;
    juce::int64 fadeIn = 0, fadeOut = 0;
};

/** One track of a plan: its clips, its plug-in chain (fader and meter among them) and
    where its signal goes. */
struct PlannedTrack
{
    enum class Destination
    {
        master,
        track,
        deviceChannels,
        none
    };

    EditItemID trackID;
    std::vector<PlannedClip> clips;
    PlannedMidi midi;
    std::vector<Plugin*> plugins;
    Destination destination = Destination::master;
    /** Index of the destination in the plan's tracks (always later than this one). */
    int destinationTrack = -1;
    std::array<int, 2> deviceChannels { -1, -1 };
    /** False when muted, or silenced by another track's solo. */
    bool audible = true;
    juce::AudioBuffer<float> buffer;
    /** Per aux bus: where this track's sends to it go, or null (see PluginRenderContext). */
    std::vector<juce::AudioBuffer<float>*> sendTargets;
};

/** A compiled, flat form of an edit's playback graph. Built on the message thread, then
    only read by the audio thread, which processes the tracks in order (every track
    before the track it plays into), the master plug-ins last. */
class PlaybackPlan
{
public:
    PlaybackPlan (double sampleRate, int maxBlockSize);

    const double sampleRate;
    const int maxBlockSize;

    std::vector<PlannedTrack> tracks;
    std::vector<Plugin*> masterPlugins;
    /** Added to the master output after its plug-ins while playing. */
    PlannedClick click;
    /** One stereo buffer per aux bus, cleared every block; sends fill them, returns read them. */
    std::vector<juce::AudioBuffer<float>> auxBuses;
    std::vector<juce::AudioBuffer<float>*> auxBusPointers;

    /** What the plan's raw pointers point to; released with the plan, on the message thread. */
    juce::ReferenceCountedArray<Plugin> heldPlugins;
    std::vector<ClipAudio> heldSources;

    /** Sizes the work buffers: call once the tracks are in place, before the audio thread sees the plan. */
    void allocateBuffers();

    /** Audio thread: adds the edit's output for the timeline samples starting at `timelineStart`
        to the output's region (master on channels 0 and 1). numSamples is at most maxBlockSize. */
    void process (juce::AudioBuffer<float>& output, int startSample, int numSamples, juce::int64 timelineStart,
                  bool playing, bool contiguous) noexcept;

    /** Drops sounding notes and tails in every plug-in. Audio thread. */
    void resetPlugins() noexcept;

    /** Audio thread, when this plan replaces `previous`: each track keeps the notes it was
        sounding, so the next block can end them. */
    void takeOverFrom (PlaybackPlan& previous) noexcept;

private:
    const juce::uint32 planMark;
    juce::AudioBuffer<float> masterBuffer;
    juce::MidiBuffer midi;

    static void addClip (const PlannedClip&, juce::AudioBuffer<float>& dest, int numSamples, juce::int64 timelineStart) noexcept;
    void runPlugins (const std::vector<Plugin*>&, juce::AudioBuffer<float>&, int numSamples, juce::int64 timelineStart,
                     bool playing, bool contiguous, juce::AudioBuffer<float>* const* sendTargets) noexcept;
};
} // namespace nq::te
