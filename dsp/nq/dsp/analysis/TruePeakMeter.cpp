#include "nq/dsp/analysis/TruePeakMeter.h"

#include <cmath>
#include <numbers>

namespace nq::dsp::analysis
{
TruePeakMeter::TruePeakMeter()
{
    constexpr double pi = std::numbers::pi;
    std::array<double, phases * taps> h {};
    for (std::size_t n = 0; n < h.size(); ++n)
    {
        const double m = static_cast<double>(n) - 24.0;
        const double x = pi * m / 4.0;
        const double sinc = std::abs(x) < 1.0e-12 ? 1.0 : std::sin(x) / x;
        h[n] = sinc * (0.5 + 0.5 * std::cos(pi * m / 24.0));
    }
    for (std::size_t j = 0; j < phases; ++j)
    {
        double sum = 0.0;
        for (std::size_t k = 0; k < taps; ++k)
            sum += h[j + phases * k];
        for (std::size_t k = 0; k < taps; ++k)
            table[j][k] = static_cast<float>(h[j + phases * k] / sum);
    }
}

void TruePeakMeter::reset() noexcept
{
    history.fill(0.0f);
    position = 0;
}

float TruePeakMeter::processSample(float x) noexcept
{
    history[position] = x;
    float largest = 0.0f;
    for (std::size_t j = 0; j < phases; ++j)
    {
        float y = 0.0f;
        for (std::size_t k = 0; k < taps; ++k)
            y += table[j][k] * history[(position + taps - k) % taps];
        const float magnitude = std::abs(y);
        if (magnitude > largest) // a NaN never wins
            largest = magnitude;
    }
    position = position == taps - 1 ? 0 : position + 1;
    return largest;
}

float TruePeakMeter::process(std::span<const float> samples) noexcept
{
    float largest = 0.0f;
    for (const float x : samples)
        largest = std::max(largest, processSample(x));
    return largest;
}
} // namespace nq::dsp::analysis
