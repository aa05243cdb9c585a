/*
 * Holds the highest sample magnitude pushed since the last read and hands it out in dB, starting
 * afresh after each read.
 */
#include "nq/plugins/ui/LevelProbe.h"

#include <cmath>

namespace nq::plugins::ui
{

namespace
{
float channelPeak (const juce::AudioBuffer<float>& block, int channel) noexcept
{
    const auto range =
        juce::FloatVectorOperations::findMinAndMax (block.getReadPointer (channel), block.getNumSamples());
    return std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
}
} // namespace

void LevelProbe::push (const juce::AudioBuffer<float>& block) noexcept
{
    auto m = 0.0f;

    // A block flagged as cleared counts as silence without a scan; channels beyond the second are
    // ignored.
    if (block.getNumChannels() > 0 && !block.hasBeenCleared())
    {
        m = channelPeak (block, 0);

        if (block.getNumChannels() >= 2)
            m = std::max (m, channelPeak (block, 1));
    }

    if (m > peak.load())
        peak.store (m);
}

float LevelProbe::readDb() noexcept
{
    // Reading takes the peak and resets it in one atomic step, so a second reader would find it
    // already emptied.
    const auto v = peak.exchange (0.0f);

    if (v > 0.0f)
    {
        const auto dB = 20.0f * std::log10 (v);
        return dB > floorDb ? dB : floorDb;
    }

    return floorDb;
}

} // namespace nq::plugins::ui
