/*
 * Adds up how long a chain can ring on and rests it once its output has been quiet that long. Each
 * block calls mayRest first, then ran if the chain was processed; while it rests, ran is not
 * called and the count stays full until mayRest finds a reason to reset it.
 */
#include "nq/te/playback/ChainRest.h"

#include <cmath>

namespace nq::te
{
ChainRest::ChainRest (const std::vector<PlannedPlugin>& chain, int outputDelay, double sampleRate)
{
    // a chain's parts ring on one after another: their latencies and tails add up
    double seconds = 0.1;
    juce::int64 samples = juce::jmax (0, outputDelay);
    for (const auto& planned : chain)
    {
        const auto& plugin = planned.getPlugin();
        plugins.push_back (&plugin);
        const auto tail = plugin.getTailSeconds();
        if (!std::isfinite (tail))
            return; // never rests
        seconds += juce::jmax (0.0, tail);
        samples += juce::jmax (0, plugin.getLatencySamples());
    }
    // With no output delay and one plug-in of 0.4 s tail and 256 samples latency at 48000 Hz, this
    // gives 256 + 0.5 * 48000 = 24256. Otherwise quietNeeded stays -1.
    if (sampleRate > 0.0 && seconds < 3600.0)
        quietNeeded = samples + (juce::int64)std::ceil (seconds * sampleRate);
    changesSeen = sumOfChanges();
}

std::uint32_t ChainRest::sumOfChanges() const noexcept
{
    std::uint32_t sum = 0;
    for (const auto* p : plugins)
        sum += p->getSoundChangeCount();
    return sum;
}

bool ChainRest::mayRest (bool playing, bool inputQuiet) noexcept
{
    if (quietNeeded < 0)
        return false;
    const auto changes = sumOfChanges();
    if (playing || !inputQuiet || changes != changesSeen)
    {
        changesSeen = changes;
        quietSoFar = 0;
        resting = false;
        return false;
    }
    resting = quietSoFar >= quietNeeded;
    return resting;
}

void ChainRest::ran (bool outputQuiet, int numSamples) noexcept
{
    // One loud block discards the whole count, as the quiet has to be unbroken.
    quietSoFar = outputQuiet ? quietSoFar + numSamples : 0;
}

bool ChainRest::isSilent (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    for (int ch = 0; ch < juce::jmin (2, buffer.getNumChannels()); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            // a NaN is no silence: written as a negation, it fails the test
            if (!(std::abs (data[i]) < silence))
                return false;
    }
    return true;
}
} // namespace nq::te
