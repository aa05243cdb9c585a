/*
 * Fades the output to silence or back in one block, carrying the gain between blocks.
 */
#include "nq/te/playback/OverloadMute.h"

namespace nq::te
{
void OverloadMute::apply (juce::AudioBuffer<float>& buffer, int numSamples, double load) noexcept
{
    const auto target = load >= muteLoad ? 0.0f : 1.0f;
    const auto samples = juce::jmin (numSamples, buffer.getNumSamples());
    if (samples > 0 && !(gain == 1.0f && target == 1.0f))
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            // Equal gains here mean both are 0, as full level was ruled out above.
            if (gain == target)
                buffer.clear (channel, 0, samples);
            else
                buffer.applyGainRamp (channel, 0, samples, gain, target);
        }
        gain = target;
    }
    // The exact comparison works because `gain` is only ever set to 0 or 1.
    muted.store (gain == 0.0f, std::memory_order_relaxed);
}

void OverloadMute::reset() noexcept
{
    gain = 1.0f;
    muted.store (false, std::memory_order_relaxed);
}
} // namespace nq::te
