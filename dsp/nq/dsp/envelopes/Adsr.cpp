#include "nq/dsp/envelopes/Adsr.h"

#include <algorithm>

namespace nq::dsp::envelopes
{
void Adsr::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void Adsr::reset() noexcept
{
    stage = Idle;
    value = 0.0f;
}

void Adsr::setSustainLevel (float level) noexcept { sustain = std::clamp (level, 0.0f, 1.0f); }

void Adsr::noteOff() noexcept
{
    if (stage != Idle)
        stage = Release;
}

float Adsr::rateForMs (double ms) const noexcept
{
    const double n = ms * 0.001 * sampleRate;
    return n > 1.0 ? static_cast<float> (1.0 / n) : 1.0f;
}

float Adsr::nextValue() noexcept
{
    switch (stage)
    {
        case Idle: return 0.0f;
        case Attack:
        {
            const float v = value + rateForMs (attackMs);
            if (v >= 1.0f)
            {
                value = 1.0f;
                stage = Decay;
                return 1.0f;
            }
            value = v;
            return value;
        }
        case Decay:
        {
            const float v = value - (1.0f - sustain) * rateForMs (decayMs);
            if (sustain + 0.00001f >= v)
            {
                value = sustain;
                stage = Sustain;
            }
            else
                value = v;
            return value;
        }
        case Sustain: value = sustain; return value;
        case Release:
        {
            const float v = value - rateForMs (releaseMs);
            if (v <= 0.0f)
            {
                reset();
                return 0.0f;
            }
            value = v;
            return value;
        }
        default: return value;
    }
}
} // namespace nq::dsp::envelopes
