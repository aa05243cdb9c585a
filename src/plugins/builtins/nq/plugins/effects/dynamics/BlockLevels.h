#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

/** Level helpers the effects' blocks share: peaks of the stereo pair and their meter readings. */
namespace nq::plugins
{

/** Largest absolute sample of channels 0 and 1 (the caller makes sure both exist). */
inline float pairPeak (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto n = buffer.getNumSamples();
    return std::max (buffer.getMagnitude (0, 0, n), buffer.getMagnitude (1, 0, n));
}

/** 20 log10 of a linear peak, or the floor when the peak is 0, not finite, or the level is not above the floor. */
inline float peakDb (float peak, float floorDb) noexcept
{
    if (!(peak > 0.0f) || !std::isfinite (peak))
        return floorDb;

    const auto dB = 20.0f * std::log10 (peak);
    return dB > floorDb ? dB : floorDb;
}

} // namespace nq::plugins
