#include "StateVariableFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::filters
{
void StateVariableFilter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
    setCutoff (1000.0, 0.0f);
}

void StateVariableFilter::reset() noexcept
{
    i1 = 0.0f;
    i2 = 0.0f;
}

void StateVariableFilter::setCutoff (double hz, float resonance) noexcept
{
    const double fc = std::min (0.45 * sampleRate, std::max (20.0, hz));
    g = static_cast<float> (std::tan (std::numbers::pi * fc / sampleRate));
    if (resonance < 0.0f)
        k = 2.0f;
    else if (resonance > 0.98f)
        k = 2.0f - 2.0f * 0.98f;
    else
        k = 2.0f - 2.0f * resonance;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
}

void StateVariableFilter::process (std::span<float> samples) noexcept
{
    for (auto& x : samples)
        x = processSample (x);
}
} // namespace nq::dsp::filters
