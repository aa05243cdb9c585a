#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace nq::te
{
class Edit;

/** The metronome of a plan: a click on every beat (quarter note) while the edit's click
    track is on, the first beat of each bar accented (higher and louder). Click times and
    sounds are made on the message thread; the audio thread only adds them in. */
class PlannedClick
{
public:
    /** Message thread: clicks from the edit's start to ten minutes past its end. */
    void build (const Edit&, double sampleRate);
    bool isEmpty() const noexcept { return clicks.empty(); }

    /** Audio thread: adds the clicks that sound in the block to both channels. */
    void render (juce::AudioBuffer<float>& out, int startSample, int numSamples,
                 juce::int64 timelineStart) const noexcept;

private:
    struct Click
    {
        juce::int64 time;
        bool accented;
    };
    std::vector<Click> clicks;
    std::vector<float> normalSound, accentSound;
};
} // namespace nq::te
