#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace nq::te
{
/** Silences the device output while the audio callback overloads, so a graph that cannot keep
    up gives silence instead of crackle and a hanging machine. The graph keeps running behind
    it, so the sound comes back as soon as the load falls. Each change of state fades over
    one block. */
class OverloadMute
{
public:
    /** Share of the block time from which the output is muted. */
    static constexpr double muteLoad = 0.98;

    /** Audio thread: ramps the first `numSamples` samples of every channel from the gain the last
        block ended at towards silence when `load` (callback time over block time) is at least
        `muteLoad`, else towards full level. A load that is not a number counts as no overload.
        Allocates nothing. */
    void apply (juce::AudioBuffer<float>& buffer, int numSamples, double load) noexcept;

    /** Any thread: whether the last block ended muted. */
    bool isMuted() const noexcept { return muted.load (std::memory_order_relaxed); }

    /** Audio thread: full level again, for a device that starts anew. */
    void reset() noexcept;

private:
    float gain = 1.0f; // the audio thread's
    std::atomic<bool> muted { false }; // read by whoever shows the state
};
} // namespace nq::te
