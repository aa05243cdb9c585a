#pragma once

#include "nq/te/playback/PlannedPlugin.h"

#include <cstdint>
#include <vector>

namespace nq::te
{
/** Whether a plug-in chain may be left unprocessed while the transport stands: once its input has
    been silent and its output has stayed below -120 dBFS for as long as its plug-ins may ring on
    (their latencies and tails, and at least a tenth of a second), it rests. It runs again in the
    same block that brings input or MIDI, the transport's start, or a parameter, program or state
    change of one of its plug-ins (a hosted plug-in with its window open counts as changing, as it
    may start sounding by itself there). A chain with a plug-in whose tail never ends never rests.
    Made on the message thread with the plan; then only the thread running the chain uses it. */
class ChainRest
{
public:
    /** Below this a sample counts as silence (-120 dBFS). */
    static constexpr float silence = 1.0e-6f;

    ChainRest() = default;
    /** Message thread: for this chain, whose output waits `outputDelay` samples more. */
    ChainRest (const std::vector<PlannedPlugin>&, int outputDelay, double sampleRate);

    /** Audio thread, before the chain would run: true when it may be skipped in this block. Any
        reason to run makes the chain count its quiet output again from nothing. */
    bool mayRest (bool playing, bool inputQuiet) noexcept;
    /** Audio thread, after the chain ran for a block. */
    void ran (bool outputQuiet, int numSamples) noexcept;
    bool isResting() const noexcept { return resting; }

    /** True when every sample of the first numSamples of both channels is silence. */
    static bool isSilent (const juce::AudioBuffer<float>&, int numSamples) noexcept;

private:
    std::vector<const Plugin*> plugins;
    /** Samples of quiet output needed before resting; negative: never. */
    juce::int64 quietNeeded = -1;
    juce::int64 quietSoFar = 0;
    std::uint32_t changesSeen = 0;
    bool resting = false;

    std::uint32_t sumOfChanges() const noexcept;
};
} // namespace nq::te
