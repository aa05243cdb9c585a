/*
 * Generates samples from a phase in cycles that step reads, advances and wraps below 1. The
 * waveform is a template argument of step, so nextSample and process choose it outside the shape
 * code while sharing the same phase and triangle state. Changing the waveform therefore continues
 * from the current phase.
 */
#include "nq/dsp/generators/Oscillator.h"

#include <cmath>
#include <numbers>

namespace nq::dsp::generators
{
// The increment is left as it was, so setFrequency has to follow a change of rate.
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

// The correction reaches one sample to each side of the wrap. With dt = 0.01, t = 0.005 gives
// -0.25 and t = 0.995 gives 0.25. A zero increment enters neither branch, so nothing is divided by
// zero.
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

template <Waveform W>
inline float Oscillator::step() noexcept
{
    float y = 0.0f;
    if constexpr (W == Waveform::Sine)
        y = static_cast<float> (std::sin (2.0 * std::numbers::pi * phase));
    else if constexpr (W == Waveform::Saw)
        y = static_cast<float> (2.0 * phase - 1.0) - polyBlep (phase);
    else if constexpr (W == Waveform::Square || W == Waveform::Triangle)
    {
        const float b = phase < 0.5 ? 1.0f : -1.0f;
        // The square rises at phase 0 and falls at 0.5, so the second residue is shifted half a
        // cycle and has the opposite sign.
        const float q = b + polyBlep (phase) - polyBlep (std::fmod (phase + 0.5, 1.0));
        if constexpr (W == Waveform::Square)
            y = q;
        else
        {
            // Half a cycle has 0.5 / increment samples, so the factor 4 makes the ramp climb by
            // about 2 at any pitch; the 0.999 leak lets an offset die away.
            triangle = static_cast<float> (increment) * 4.0f * q + 0.999f * triangle;
            y = triangle;
        }
    }
    phase += increment;
    if (phase >= 1.0)
        phase -= 1.0;
    return y;
}

float Oscillator::nextSample() noexcept
{
    switch (waveform)
    {
        case Waveform::Sine: return step<Waveform::Sine>();
        case Waveform::Saw: return step<Waveform::Saw>();
        case Waveform::Square: return step<Waveform::Square>();
        case Waveform::Triangle: return step<Waveform::Triangle>();
        // The value -1 matches no branch of step: the output is 0 but the phase still runs.
        default: return step<static_cast<Waveform> (-1)>();
    }
}

void Oscillator::process (std::span<float> out) noexcept
{
    // The waveform is chosen once per call rather than once per sample.
    const auto fill = [this, out]<Waveform W>()
    {
        for (auto& y : out)
            y = step<W>();
    };
    switch (waveform)
    {
        case Waveform::Sine: fill.template operator()<Waveform::Sine>(); break;
        case Waveform::Saw: fill.template operator()<Waveform::Saw>(); break;
        case Waveform::Square: fill.template operator()<Waveform::Square>(); break;
        case Waveform::Triangle: fill.template operator()<Waveform::Triangle>(); break;
        default: fill.template operator()<static_cast<Waveform> (-1)>(); break;
    }
}
} // namespace nq::dsp::generators
