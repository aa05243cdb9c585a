/*
 * Sweeps one filter per channel from a shared envelope and LFO phase. process tracks the larger
 * channel magnitude on every sample, refreshes both cutoffs when a countdown runs out, then
 * filters, mixes and advances the phase. The phase increment depends on the sample rate, so
 * prepare stores the rate before it re-applies the settings.
 */
#include "nq/dsp/filters/AutoFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::filters
{
void AutoFilter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    filterLeft.prepare (sampleRate);
    filterRight.prepare (sampleRate);
    attack = static_cast<float> (1.0 - std::exp (-1.0 / (0.005 * sampleRate)));
    release = static_cast<float> (1.0 - std::exp (-1.0 / (0.15 * sampleRate)));
    setSettings (settings);
    reset();
}

void AutoFilter::reset() noexcept
{
    phase = 0.0;
    filterLeft.reset();
    filterRight.reset();
    envelope = 0.0f;
    // Zero makes the first sample after a reset compute the cutoffs instead of waiting for a full
    // interval.
    counter = 0;
}

void AutoFilter::setSettings (const Settings& s) noexcept
{
    settings = s;
    settings.resonance = std::clamp (s.resonance, 0.0f, 0.98f);
    settings.mix = std::clamp (s.mix, 0.0f, 1.0f);
    increment = settings.rateHz / sampleRate;
    filterLeft.setMode (settings.mode);
    filterRight.setMode (settings.mode);
}

void AutoFilter::updateCutoffs() noexcept
{
    // Capped at 1, so peaks above full scale sweep no further than envelopeOct.
    const float envelopeOctaves = envelope < 1.0f ? envelope * settings.envelopeOct : settings.envelopeOct;
    const auto cutoffAt = [&] (double phi)
    {
        // The wrap is needed because the stereo offset can push the phase out of range: 1.25
        // becomes 0.25.
        const double lfo = std::sin (2.0 * std::numbers::pi * (phi - std::floor (phi)));
        const double octaves = lfo * settings.lfoDepthOct + envelopeOctaves;
        // At the LFO's peak with a depth of 1, plus an envelope of 0.5 over 2 octaves, the sum is
        // 2 octaves and 1000 Hz becomes 4000 Hz.
        return settings.cutoffHz * std::exp2 (octaves);
    };
    filterLeft.setCutoff (cutoffAt (phase), settings.resonance);
    filterRight.setCutoff (cutoffAt (phase + settings.stereoPhase), settings.resonance);
}

void AutoFilter::process (std::span<float> left, std::span<float> right) noexcept
{
    const std::size_t n = std::min (left.size(), right.size());
    const float mix = settings.mix;
    for (std::size_t j = 0; j < n; ++j)
    {
        const float p = std::max (std::abs (right[j]), std::abs (left[j]));
        envelope += (p - envelope) * (p > envelope ? attack : release);
        if (counter < 1)
        {
            counter = 16;
            updateCutoffs();
        }
        --counter;
        left[j] = filterLeft.processSample (left[j]) * mix + (1.0f - mix) * left[j];
        right[j] = filterRight.processSample (right[j]) * mix + (1.0f - mix) * right[j];
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
    }
}
} // namespace nq::dsp::filters
