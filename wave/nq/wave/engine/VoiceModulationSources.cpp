// The voices' modulation sources: the two envelopes and the LFOs.
#include "nq/wave/engine/VoiceEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::wave::engine
{
VoiceEngine::EnvelopeRates VoiceEngine::ratesFor (const EnvelopeSettings& e, double r) noexcept
{
    const auto seconds = [] (float ms) { return ms < 0.5f ? 0.0005 : static_cast<double> (ms) * 0.001; };
    EnvelopeRates rates;
    rates.attackStep = static_cast<float> (1.0 / (r * std::max (static_cast<double> (e.attack), 0.1) * 0.001));
    rates.decayFactor = static_cast<float> (std::exp (-4.6 / (r * seconds (e.decay))));
    rates.releaseFactor = static_cast<float> (std::exp (-4.6 / (r * seconds (e.release))));
    rates.sustain = std::clamp (e.sustain, 0.0f, 1.0f);
    return rates;
}

float VoiceEngine::advance (Envelope& e, const EnvelopeRates& rates) noexcept
{
    switch (e.stage)
    {
        case Idle: return 0.0f;
        case Attack:
            e.level += rates.attackStep;
            if (e.level >= 1.0f)
            {
                e.stage = Decay;
                e.level = 1.0f;
            }
            return e.level;
        case Decay:
            // The product of two floats is exact in a double: a fused multiply-add but for rare double
            // roundings, without the library call that the baseline build makes for std::fma.
            e.level =
                static_cast<float> (static_cast<double> (e.level - rates.sustain) * rates.decayFactor + rates.sustain);
            return e.level;
        case Release:
            e.level *= rates.releaseFactor;
            if (e.level < 0.0001f)
            {
                e.stage = Idle;
                e.level = 0.0f;
            }
            return e.level;
        default: return e.level;
    }
}

float VoiceEngine::lfoValue (Voice& v, int lfo, double seconds, float rateHz, bool wanted) noexcept
{
    const auto k = static_cast<std::size_t> (lfo);
    const auto p = static_cast<float> (v.lfoPhase[k]);
    float value = 0.0f;
    if (wanted)
        switch (settings.lfoShape[k])
        {
            case Sine: value = std::sin (2.0f * std::numbers::pi_v<float> * p); break;
            case Triangle: value = 1.0f - 4.0f * std::abs (p - 0.5f); break;
            case Saw: value = 1.0f - 2.0f * p; break;
            case Square: value = p < 0.5f ? 1.0f : -1.0f; break;
            case RandomSteps: value = v.lfoHeld[k]; break;
            default: break;
        }
    v.lfoPhase[k] += static_cast<double> (rateHz) * seconds;
    if (v.lfoPhase[k] >= 1.0)
    {
        v.lfoPhase[k] -= std::floor (v.lfoPhase[k]);
        v.lfoHeld[k] = nextBipolar (v.seed);
    }
    return value;
}

void VoiceEngine::envelopeChunk (Envelope& e, const EnvelopeRates& rates, const curves::EnvelopePowers& powers,
                                 std::size_t c, float* out) noexcept
{
    if (e.stage == Decay)
    {
        const auto from = static_cast<double> (e.level - rates.sustain);
        // The powers fall monotonically, so every sample lies between the first and the last: where both
        // round back to the level, the decay has settled (in float, often an ulp off the sustain) and every
        // sample is the level.
        const auto at = [&] (std::size_t j) { return static_cast<float> (from * powers.decay[j] + rates.sustain); };
        if (at (0) == e.level && at (c - 1) == e.level)
        {
            std::fill (out, out + c, e.level);
            return;
        }
        curves::PowerJob job;
        job.powers = powers.decay.data();
        job.from = from;
        job.floor = rates.sustain;
        job.withFloor = true;
        job.out = out;
        job.length = c;
        curves::powerLevels (job);
        e.level = out[c - 1];
        return;
    }
    if (e.stage == Release)
    {
        curves::PowerJob job;
        job.powers = powers.release.data();
        job.from = static_cast<double> (e.level);
        job.out = out;
        job.length = c;
        curves::powerLevels (job);
        if (!(out[c - 1] < 0.0001f))
        {
            e.level = out[c - 1];
            return;
        }
    }
    for (std::size_t j = 0; j < c; ++j)
        out[j] = advance (e, rates);
}
} // namespace nq::wave::engine
