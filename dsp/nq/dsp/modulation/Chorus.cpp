#include "nq/dsp/modulation/Chorus.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::modulation
{
void Chorus::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    lfoRate = newSampleRate;
    for (auto& line : lines)
        line.prepare (static_cast<std::size_t> (0.08 * sampleRate) + 8);
    delaySmoothing = static_cast<float> (1.0 - std::exp (-1.0 / (0.05 * sampleRate)));
    setSettings (settings);
    smoothedDelay = 0.001f * settings.delayMs * static_cast<float> (sampleRate);
    reset();
}

void Chorus::reset() noexcept
{
    lfo.setPhase (0.0);
    for (auto& line : lines)
        line.reset();
    lastWet[0] = lastWet[1] = 0.0f;
}

void Chorus::setSettings (const Settings& s) noexcept
{
    settings = s;
    settings.delayMs = std::clamp (settings.delayMs, 0.1f, 40.0f);
    settings.depth = std::clamp (settings.depth, 0.0f, 1.0f);
    settings.feedback = std::clamp (settings.feedback, -0.95f, 0.95f);
    settings.mix = std::clamp (settings.mix, 0.0f, 1.0f);
    settings.voices = std::clamp (settings.voices, 1, 3);
    lfo.setFrequency (settings.rateHz, lfoRate);
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t k = 0; k < 3; ++k)
        {
            const double p = static_cast<double> (k) / 3.0 + (c == 1 ? static_cast<double> (settings.stereoPhase) : 0.0);
            const double angle = 2.0 * std::numbers::pi * (p - std::floor (p));
            offsetCos[c][k] = std::cos (angle);
            offsetSin[c][k] = std::sin (angle);
        }
}

void Chorus::process (std::span<float> left, std::span<float> right) noexcept
{
    const std::size_t n = std::min (left.size(), right.size());
    const float target = 0.001f * settings.delayMs * static_cast<float> (sampleRate);
    const int voices = settings.voices;
    const float voiceScale = 1.0f / static_cast<float> (voices);
    const float mix = settings.mix;
    const std::span<float> channels[2] = { left, right };

    for (std::size_t i = 0; i < n; ++i)
    {
        smoothedDelay += (target - smoothedDelay) * delaySmoothing;
        const float swing = smoothedDelay * settings.depth;
        for (std::size_t c = 0; c < 2; ++c)
        {
            const float x = channels[c][i];
            float sum = 0.0f;
            for (std::size_t k = 0; k < static_cast<std::size_t> (voices); ++k)
            {
                // sin(a + b) from the turning phase and the voice's offset.
                const double lfoValue = lfo.sine() * offsetCos[c][k] + lfo.cosine() * offsetSin[c][k];
                const float d = static_cast<float> (lfoValue) * swing + smoothedDelay;
                sum += lines[c].read (std::max (d, 1.0f));
            }
            const float wet = sum * voiceScale;
            lines[c].push (settings.feedback * lastWet[c] + x);
            lastWet[c] = wet;
            channels[c][i] = (1.0f - mix) * x + mix * wet;
        }
        lfo.advance();
    }
}
} // namespace nq::dsp::modulation
