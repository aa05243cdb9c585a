#include "nq/dsp/generators/Oscillator.h"

#include <cmath>
#include <numbers>

namespace nq::dsp::generators
{
void Oscillator::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void Oscillator::reset() noexcept
{
    phase = 0.0;
    triangle = 0.0f;
}

float Oscillator::polyBlep (double t) const noexcept
{
    const double dt = increment;
    if (t < dt)
    {
        const double x = t / dt;
        return static_cast<float> (2.0 * x - x * x - 1.0);
    }
    if (t > 1.0 - dt)
    {
        const double x = (t - 1.0) / dt;
        return static_cast<float> (x * x + 2.0 * x + 1.0);
    }
    return 0.0f;
}

float Oscillator::nextSample() noexcept
{
    const float b = phase < 0.5 ? 1.0f : -1.0f;
    float y = 0.0f;
    switch (waveform)
    {
        case Waveform::Sine: y = static_cast<float> (std::sin (2.0 * std::numbers::pi * phase)); break;
        case Waveform::Saw: y = static_cast<float> (2.0 * phase - 1.0) - polyBlep (phase); break;
        case Waveform::Square: y = b + polyBlep (phase) - polyBlep (std::fmod (phase + 0.5, 1.0)); break;
        case Waveform::Triangle:
        {
            const float q = b + polyBlep (phase) - polyBlep (std::fmod (phase + 0.5, 1.0));
            triangle = static_cast<float> (increment) * 4.0f * q + 0.999f * triangle;
            y = triangle;
            break;
        }
        default: break;
    }
    phase += increment;
    if (phase >= 1.0)
        phase -= 1.0;
    return y;
}
} // namespace nq::dsp::generators
