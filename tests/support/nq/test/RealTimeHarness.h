#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <functional>

namespace nq::test
{
/** A host clock that plays at 120 bpm in 4/4 and moves on by each block. */
class PlayingHost : public juce::AudioPlayHead
{
public:
    explicit PlayingHost (double sampleRate) : rate (sampleRate) {}

    juce::Optional<PositionInfo> getPosition() const override;
    void advance (int samples) noexcept { samplePosition += samples; }

private:
    double rate;
    juce::int64 samplePosition = 0;
};

/** How a real-time check drives what it checks. */
struct RealTimeRun
{
    double sampleRate = 48000.0;
    int blockSize = 256;
    int blocks = 200;
    bool notes = false; // a chord of notes on and off every few blocks
};

/** The heap traffic (see AllocationCounter) of a processor's processBlock. The harness
    prepares the processor, hands it a playing host and runs one block before it counts,
    so that only what happens on the audio thread per block is seen. Note events are
    prepared outside the count. */
std::size_t heapTrafficWhileProcessing (juce::AudioProcessor& processor, const RealTimeRun& run);

/** The heap traffic of a block function called `blocks` times after one uncounted call:
    for an audio source, a device callback or anything else the audio thread runs. */
std::size_t heapTrafficOf (const std::function<void (int block)>& processBlock, int blocks);
} // namespace nq::test
