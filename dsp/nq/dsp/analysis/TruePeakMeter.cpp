#include "nq/dsp/analysis/TruePeakMeter.h"

#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace nq::dsp::analysis
{
TruePeakMeter::TruePeakMeter()
{
    constexpr double pi = std::numbers::pi;
    std::array<double, phases * taps> h {};
    for (std::size_t n = 0; n < h.size(); ++n)
    {
        const double m = static_cast<double> (n) - 24.0;
        const double x = pi * m / 4.0;
        const double sinc = std::abs (x) < 1.0e-12 ? 1.0 : std::sin (x) / x;
        h[n] = sinc * (0.5 + 0.5 * std::cos (pi * m / 24.0));
    }
    for (std::size_t j = 0; j < phases; ++j)
    {
        double sum = 0.0;
        for (std::size_t k = 0; k < taps; ++k)
            sum += h[j + phases * k];
        for (std::size_t k = 0; k < taps; ++k)
            table[k][j] = static_cast<float> (h[j + phases * k] / sum);
    }
}

void TruePeakMeter::reset() noexcept
{
    history.fill (0.0f);
    newest = 0;
}

float TruePeakMeter::currentPeak() const noexcept
{
    // The four phases in the four lanes of one register, each summed tap by
    // tap in the same order as a scalar loop (x86-64 always has SSE; without
    // FMA the products round as they would one by one).
    alignas (16) std::array<float, phases> y {};
#if defined(__SSE2__)
    __m128 sum = _mm_setzero_ps();
    for (std::size_t k = 0; k < taps; ++k)
        sum = _mm_add_ps (sum, _mm_mul_ps (_mm_load_ps (table[k].data()), _mm_set1_ps (history[newest + k])));
    _mm_store_ps (y.data(), sum);
#else
    for (std::size_t k = 0; k < taps; ++k)
    {
        const float x = history[newest + k];
        for (std::size_t j = 0; j < phases; ++j)
            y[j] += table[k][j] * x;
    }
#endif
    float largest = 0.0f;
    for (const float v : y)
    {
        const float magnitude = std::abs (v);
        if (magnitude > largest) // a NaN never wins
            largest = magnitude;
    }
    return largest;
}

float TruePeakMeter::process (std::span<const float> samples) noexcept
{
    float largest = 0.0f;
    for (const float x : samples)
        largest = std::max (largest, processSample (x));
    return largest;
}
} // namespace nq::dsp::analysis
