/*
 * Sends each channel through a chain of first-order all-passes and mixes the phase-shifted result
 * with the dry input, so that the two cancel at some frequencies. One LFO phase serves both
 * channels, the right one reading it at an offset, and process turns it into coefficients before
 * it filters. Call prepare first, since the LFO increment and the coefficients depend on its rate.
 */
#include "nq/dsp/modulation/Phaser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::modulation
{
void Phaser::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    lfoRate = newSampleRate;
    setSettings (settings);
    reset();
}

void Phaser::reset() noexcept
{
    lfoPhase = 0.0;
    channels = {};
    countdown = 0;
}

void Phaser::setSettings (const Settings& s) noexcept
{
    settings = s;
    settings.stages = std::clamp (settings.stages, 2, maxStages);
    settings.depth = std::clamp (settings.depth, 0.0f, 1.0f);
    settings.feedback = std::clamp (settings.feedback, 0.0f, 0.95f);
    settings.mix = std::clamp (settings.mix, 0.0f, 1.0f);
    lfoIncrement = settings.rateHz / lfoRate;
}

float Phaser::coefficientFor (double p) const noexcept
{
    const double frac = p - std::floor (p);
    const double lfo = static_cast<float> (std::sin (2.0 * std::numbers::pi * frac));
    // At depth 0.7 an 800 Hz centre sweeps 1.4 octaves each way, about 303 to 2111 Hz.
    const double frequency = std::max (20.0, settings.centreHz * std::pow (2.0, 2.0 * settings.depth * lfo));
    // The 0.45 limit stops tan short of its pole at half the sample rate, which keeps the
    // coefficient between -1 and 1 and the all-pass stable.
    const double t = std::tan (std::numbers::pi * std::min (0.45 * sampleRate, frequency) / sampleRate);
    return static_cast<float> ((t - 1.0) / (t + 1.0));
}

float Phaser::processChannel (Channel& c, float input) noexcept
{
    // The chain has unit gain at every frequency, so the 0.95 clamp on feedback keeps the loop
    // gain below 1.
    float x = input + settings.feedback * c.lastOutput;
    const float a = c.coefficient;
    for (int k = 0; k < settings.stages; ++k)
    {
        const float y = a * x + c.inputMemory[k] - a * c.outputMemory[k];
        c.inputMemory[k] = x;
        c.outputMemory[k] = y;
        x = y;
    }
    c.lastOutput = x;
    return (1.0f - settings.mix) * input + settings.mix * x;
}

void Phaser::process (std::span<float> left, std::span<float> right) noexcept
{
    const std::size_t n = std::min (left.size(), right.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        if (countdown == 0)
        {
            channels[0].coefficient = coefficientFor (lfoPhase);
            channels[1].coefficient = coefficientFor (lfoPhase + settings.stereoPhase);
            // Coefficients are renewed every 16 samples; reset zeroes the count so that the first
            // sample renews them.
            countdown = 15;
        }
        else
            --countdown;
        left[i] = processChannel (channels[0], left[i]);
        right[i] = processChannel (channels[1], right[i]);
        lfoPhase += lfoIncrement;
        if (lfoPhase >= 1.0)
            lfoPhase -= 1.0;
    }
}
} // namespace nq::dsp::modulation
