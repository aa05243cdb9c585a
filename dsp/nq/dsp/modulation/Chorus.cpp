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
    const std::size_t longest = static_cast<std::size_t> (0.08 * sampleRate) + 8;
    longestDelay = static_cast<float> (longest);
    // Room for a block pushed ahead of its reads, so that the oldest point read stays in the ring.
    for (auto& line : lines)
        line.prepare (longest + blockSamples + 4);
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
            const double p =
                static_cast<double> (k) / 3.0 + (c == 1 ? static_cast<double> (settings.stereoPhase) : 0.0);
            const double angle = 2.0 * std::numbers::pi * (p - std::floor (p));
            offsetCos[c][k] = std::cos (angle);
            offsetSin[c][k] = std::sin (angle);
        }
}

void Chorus::process (std::span<float> left, std::span<float> right) noexcept
{
    const std::size_t n = std::min (left.size(), right.size());
    for (std::size_t start = 0; start < n; start += blockSamples)
        processBlock (left.data() + start, right.data() + start, std::min (blockSamples, n - start));
}

void Chorus::computeTaps (std::size_t channel, std::size_t voice, std::size_t count, Taps& t) const noexcept
{
    // Independent per sample, so the compiler runs it several samples at a time; each
    // step is the one the line's own fixedTap takes, in the same order, for the same values.
    const double oc = offsetCos[channel][voice], os = offsetSin[channel][voice];
    const float longest = longestDelay;
    const float sixth = 0.16666667f;
    for (std::size_t i = 0; i < count; ++i)
    {
        // sin(a + b) from the turning phase and the voice's offset.
        float d = static_cast<float> (lfoSine[i] * oc + lfoCosine[i] * os) * swing[i] + centre[i];
        d = d >= 1.0f ? d : 1.0f; // a NaN ends up at 1
        d = longest < d ? longest : d;
        const auto whole = static_cast<std::int32_t> (d);
        const float f = d - static_cast<float> (whole);
        t.whole[i] = whole;
        t.w0[i] = -f * (f - 1.0f) * (f - 2.0f) * sixth;
        t.w1[i] = (f + 1.0f) * (f - 1.0f) * (f - 2.0f) * 0.5f;
        t.w2[i] = f * (f + 1.0f) * (f - 2.0f) * 0.5f;
        t.w3[i] = f * (f + 1.0f) * (f - 1.0f) * sixth;
    }
}

void Chorus::processBlock (float* left, float* right, std::size_t count) noexcept
{
    const float target = 0.001f * settings.delayMs * static_cast<float> (sampleRate);
    const auto voices = static_cast<std::size_t> (settings.voices);
    const float voiceScale = 1.0f / static_cast<float> (voices);
    const float mix = settings.mix;
    const float feedback = settings.feedback;

    // The glide and the oscillator are chains from sample to sample: run them once for both channels.
    float delay = smoothedDelay;
    for (std::size_t i = 0; i < count; ++i)
    {
        delay += (target - delay) * delaySmoothing;
        centre[i] = delay;
        swing[i] = delay * settings.depth;
        lfoSine[i] = lfo.sine();
        lfoCosine[i] = lfo.cosine();
        lfo.advance();
    }
    smoothedDelay = delay;

    float* const channels[2] = { left, right };
    for (std::size_t c = 0; c < 2; ++c)
    {
        for (std::size_t k = 0; k < voices; ++k)
            computeTaps (c, k, count, taps[k]);
        auto& line = lines[c];
        float* io = channels[c];
        // A read k pushes back at sample i, once `back` more samples have been pushed.
        const auto read = [&line] (const Taps& t, std::size_t i, std::size_t back) noexcept
        {
            const auto k = static_cast<std::size_t> (t.whole[i]) + back;
            return t.w0[i] * line.at (k - 1) + t.w1[i] * line.at (k) - t.w2[i] * line.at (k + 1) +
                   t.w3[i] * line.at (k + 2);
        };
        if (feedback == 0.0f)
        {
            // Without feedback what enters the line is the input alone: push the block first,
            // then read each sample as the line stood before its own push.
            line.pushBlock (io, count);
            float wet = lastWet[c];
            for (std::size_t i = 0; i < count; ++i)
            {
                float sum = 0.0f;
                for (std::size_t k = 0; k < voices; ++k)
                    sum += read (taps[k], i, count - i);
                wet = sum * voiceScale;
                io[i] = (1.0f - mix) * io[i] + mix * wet;
            }
            lastWet[c] = wet;
        }
        else
        {
            for (std::size_t i = 0; i < count; ++i)
            {
                const float x = io[i];
                float sum = 0.0f;
                for (std::size_t k = 0; k < voices; ++k)
                    sum += read (taps[k], i, 0);
                const float wet = sum * voiceScale;
                line.push (feedback * lastWet[c] + x);
                lastWet[c] = wet;
                io[i] = (1.0f - mix) * x + mix * wet;
            }
        }
    }
}
} // namespace nq::dsp::modulation
