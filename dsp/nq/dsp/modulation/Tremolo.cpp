/*
 * Multiplies each channel by a gain that follows an LFO shape through a one-pole smoother, with
 * one phase shared by both channels and an offset on the right; prepare must come first, since the
 * smoothing and the LFO increment use its sample rate.
 */
#include "nq/dsp/modulation/Tremolo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::modulation
{
void Tremolo::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    gainSmoothing = static_cast<float> (1.0 - std::exp (-1.0 / (0.002 * sampleRate)));
    setSettings (settings);
    reset();
}

void Tremolo::reset() noexcept
{
    lfoPhase = 0.0;
    gainLeft = gainRight = 1.0f;
}

void Tremolo::setSettings (const Settings& s) noexcept
{
    settings = s;
    settings.depth = std::clamp (settings.depth, 0.0f, 1.0f);
    lfoIncrement = settings.rateHz / sampleRate;
}

float Tremolo::targetGain (double p) const noexcept
{
    // Wraps here because the stereo offset can take the phase outside 0..1.
    const double phi = p - std::floor (p);
    const float depth = settings.depth;
    switch (settings.shape)
    {
        case 1:
        {
            // Starts at the bottom: with depth 0.6 the gain is 0.4 at phase 0 and 1 at 0.5,
            // whereas the sine starts halfway, at 0.7.
            const auto t = static_cast<float> (phi < 0.5 ? 4.0 * phi - 1.0 : 3.0 - 4.0 * phi);
            return 1.0f - (0.5f - 0.5f * t) * depth;
        }
        case 2: return phi < 0.5 ? 1.0f : 1.0f - depth;
        default: return 1.0f - depth * (0.5f - 0.5f * static_cast<float> (std::sin (2.0 * std::numbers::pi * phi)));
    }
}

void Tremolo::process (std::span<float> left, std::span<float> right) noexcept
{
    const std::size_t n = std::min (left.size(), right.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        // Smoothing turns the square's jumps into short ramps, which would otherwise click.
        gainLeft += (targetGain (lfoPhase) - gainLeft) * gainSmoothing;
        gainRight += (targetGain (settings.stereoPhase + lfoPhase) - gainRight) * gainSmoothing;
        left[i] *= gainLeft;
        right[i] *= gainRight;
        lfoPhase += lfoIncrement;
        if (lfoPhase >= 1.0)
            lfoPhase -= 1.0;
    }
}
} // namespace nq::dsp::modulation
