#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace nq::te
{
struct PlannedTrack;

/** Work buffers kept between playback plans, so that a rebuild reuses the memory of the plans
    it replaces: for a large edit, touching fresh pages costs more than compiling the plan.
    Message thread only. */
class PlanBufferPool
{
public:
    PlanBufferPool();
    ~PlanBufferPool();

    /** A stereo buffer of `numSamples` samples, silent. */
    juce::AudioBuffer<float> takeAudio (int numSamples);
    /** An empty MIDI buffer with room for `bytes` bytes of events. */
    juce::MidiBuffer takeMidi (int bytes);

    /** Buffers taken from this pool, once the plan holding them is no longer played. */
    void giveBack (juce::AudioBuffer<float>&&);
    void giveBack (juce::MidiBuffer&&);

    /** An empty list for a plan's tracks, with the room of one a former plan had. */
    std::vector<PlannedTrack> takeTracks();
    void giveBack (std::vector<PlannedTrack>&&);

    /** After a plan of `numTracks` tracks took its buffers: makes spares until there are three
        times as many buffers as it took (one set plays, one may wait to be picked up), so that
        the next plan is built in memory already in place. */
    void planBuilt (size_t numTracks);

    /** Buffers made so far (a test sees rebuilds reuse them). */
    int getNumMade() const noexcept { return audioMade + midiMade + trackListsMade; }

private:
    std::vector<juce::AudioBuffer<float>> audio;
    std::vector<juce::MidiBuffer> midi;
    int audioMade = 0, midiMade = 0;
    int audioTaken = 0, midiTaken = 0; // by the plan being built
    int audioSamples = 1, midiBytes = 1;
    std::vector<std::vector<PlannedTrack>> trackLists;
    int trackListsMade = 0;
    size_t mostTracks = 0; // of any plan so far

    JUCE_DECLARE_NON_COPYABLE (PlanBufferPool)
};
} // namespace nq::te
