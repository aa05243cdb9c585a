/*
 * Crossfades the signal into a broken-sounding version of itself, with `blownLevel` as the mix.
 * For each sample it first moves the shared parts on (fade, sputter gain, crackle, hum and noise
 * burst), then distorts each channel's own signal and adds them. That state carries over from
 * block to block, and `prepare` returns it to silence.
 */
#include "nq/ampsim/rig/BlownAmpLayer.h"

#include "nq/dsp/generators/Xorshift32.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
void BlownAmpLayer::prepare (double sampleRate) noexcept
{
    blownSampleRate = sampleRate > 0.0 ? sampleRate : 48000.0;
    humPhase = 0.0;
    blownLevel = 0.0f;
    burstLevel = 0.0f;
    crackle = 0.0f;
    sputterGain = 0.0f;
    sputterTarget = 0.0f;
    sputterCountdown = 0;
}

float BlownAmpLayer::uniform() noexcept
{
    // A float holds 24 bits exactly, so the result can reach 0 but stays below 1.
    noiseState = dsp::generators::Xorshift32::advance (noiseState);
    // The low 24 bits, as this layer has always drawn them.
    return static_cast<float> (noiseState & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

void BlownAmpLayer::process (juce::AudioBuffer<float>& buffer, int numSamples, bool blown, bool startBurst) noexcept
{
    if (startBurst)
        burstLevel = 0.6f;

    const auto r = blownSampleRate;
    // At 48000 the fade moves by 1/1440 per sample.
    const auto step = static_cast<float> (1.0 / (r * 0.03));
    const auto burstDecay = static_cast<float> (std::exp (-1.0 / (r * 0.09)));
    const auto crackleDecay = static_cast<float> (std::exp (-1.0 / (r * 0.0012)));
    const auto smoothing = static_cast<float> (1.0 - std::exp (-1.0 / (r * 0.012)));
    const auto humIncrement = juce::MathConstants<double>::twoPi * 100.0 / r;
    const auto crackleChance = static_cast<float> (9.0 / r);
    const auto channels = buffer.getNumChannels();
    numSamples = std::min (numSamples, buffer.getNumSamples());

    for (int i = 0; i < numSamples; ++i)
    {
        blownLevel = std::clamp (blown ? blownLevel + step : blownLevel - step, 0.0f, 1.0f);

        if (--sputterCountdown <= 0)
        {
            const auto u1 = uniform();
            const auto u2 = uniform();
            // Holds each sputter target for 20 to 180 ms; a draw of 0.5 at 48000 gives 4800
            // samples.
            sputterCountdown = static_cast<std::int32_t> ((0.02 + 0.16 * u1) * r);
            // About three in ten targets nearly mute the signal; the others lie between 0.35 and
            // 0.85.
            sputterTarget = u2 < 0.3f ? 0.06f : 0.35f + 0.5f * uniform();
        }
        sputterGain += (sputterTarget - sputterGain) * smoothing;

        // Averages nine crackles a second, each a jump of at most 0.25 either way that dies off
        // within milliseconds.
        if (crackleChance > uniform())
            crackle = (uniform() - 0.5f) * 0.5f;

        humPhase += humIncrement;
        if (humPhase > juce::MathConstants<double>::twoPi)
            humPhase -= juce::MathConstants<double>::twoPi;
        burstLevel *= burstDecay;
        crackle *= crackleDecay;

        const auto hum = static_cast<float> ((std::sin (humPhase) + 0.5 * std::sin (2.0 * humPhase)) * 0.012);
        const auto noise = (uniform() - 0.5f) * burstLevel * 2.0f;

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* sample = buffer.getWritePointer (ch) + i;
            const auto x = *sample;
            auto wet = crackle;
            // Input up to 0.02 adds nothing, so quiet passages leave only crackle, hum and noise.
            // Subtracting the threshold lets the distortion start from zero without a step.
            if (std::abs (x) > 0.02f)
            {
                const auto d = std::copysign (std::abs (x) - 0.02f, x);
                wet += sputterGain * 0.6f * std::tanh (2.4f * d + 0.25f * d * d);
            }
            const auto y = wet + hum + noise;
            *sample = x + (y - x) * blownLevel;
        }
    }
}
} // namespace nq::ampsim
