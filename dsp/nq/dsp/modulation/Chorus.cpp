#include "nq/dsp/modulation/Chorus.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::modulation
{
void Chorus::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    lfoRate = newSampleRate;
    for (auto& line : lines)
        line.prepare(static_cast<std::size_t>(0.08 * sampleRate) + 8);
    delaySmoothing = static_cast<float>(1.0 - std::exp(-1.0 / (0.05 * sampleRate)));
    setSettings(settings);
    smoothedDelay = 0.001f * settings.delayMs * static_cast<float>(sampleRate);
    reset();
}

void Chorus::reset() noexcept
{
    lfoPhase = 0.0;
    for (auto& line : lines)
        line.reset();
    lastWet[0] = lastWet[1] = 0.0f;
}

void Chorus::setSettings(const Settings& s) noexcept
{
    settings = s;
    settings.delayMs = std::clamp(settings.delayMs, 0.1f, 40.0f);
    settings.depth = std::clamp(settings.depth, 0.0f, 1.0f);
    settings.feedback = std::clamp(settings.feedback, -0.95f, 0.95f);
    settings.mix = std::clamp(settings.mix, 0.0f, 1.0f);
    settings.voices = std::clamp(settings.voices, 1, 3);
    lfoIncrement = settings.rateHz / lfoRate;
}

void Chorus::process(std::span<float> left, std::span<float> right) noexcept
{
    constexpr double twoPi = 2.0 * std::numbers::pi;
    const std::size_t n = std::min(left.size(), right.size());
    const float target = 0.001f * settings.delayMs * static_cast<float>(sampleRate);
    const int voices = settings.voices;
    const float voiceScale = 1.0f / static_cast<float>(voices);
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
            for (int k = 0; k < voices; ++k)
            {
                const double p = k / 3.0 + (c == 1 ? static_cast<double>(settings.stereoPhase) : 0.0) + lfoPhase;
                const double frac = p - std::floor(p);
                const float d = static_cast<float>(std::sin(twoPi * frac)) * swing + smoothedDelay;
                sum += lines[c].read(std::max(d, 1.0f));
            }
            const float wet = sum * voiceScale;
            lines[c].push(settings.feedback * lastWet[c] + x);
            lastWet[c] = wet;
            channels[c][i] = (1.0f - mix) * x + mix * wet;
        }
        lfoPhase += lfoIncrement;
        if (lfoPhase >= 1.0)
            lfoPhase -= 1.0;
    }
}
} // namespace nq::dsp::modulation
