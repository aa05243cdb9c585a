#include "nq/dsp/analysis/Fft.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <utility>

namespace nq::dsp::analysis
{
Fft::Fft (std::size_t size)
    : n (std::bit_ceil (std::max<std::size_t> (size, 2)))
{
    const int bits = std::countr_zero (n);
    bitReversed.resize (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        std::size_t r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1u) << (bits - 1 - b);
        bitReversed[i] = r;
    }
    twiddles.resize (n / 2);
    for (std::size_t k = 0; k < n / 2; ++k)
    {
        const double angle = -2.0 * std::numbers::pi * static_cast<double> (k) / static_cast<double> (n);
        twiddles[k] = { std::cos (angle), std::sin (angle) };
    }
}

void Fft::transform (std::span<std::complex<double>> data, bool conjugateTwiddles) const noexcept
{
    for (std::size_t i = 0; i < n; ++i)
        if (i < bitReversed[i])
            std::swap (data[i], data[bitReversed[i]]);
    for (std::size_t length = 2; length <= n; length *= 2)
    {
        const std::size_t half = length / 2;
        const std::size_t stride = n / length;
        for (std::size_t start = 0; start < n; start += length)
            for (std::size_t j = 0; j < half; ++j)
            {
                const auto w = conjugateTwiddles ? std::conj (twiddles[j * stride]) : twiddles[j * stride];
                const auto odd = data[start + j + half] * w;
                data[start + j + half] = data[start + j] - odd;
                data[start + j] += odd;
            }
    }
}

void Fft::forward (std::span<std::complex<double>> data) const noexcept
{
    if (data.size() == n)
        transform (data, false);
}

void Fft::inverse (std::span<std::complex<double>> data) const noexcept
{
    if (data.size() != n)
        return;
    transform (data, true);
    const double scale = 1.0 / static_cast<double> (n);
    for (auto& v : data)
        v *= scale;
}
} // namespace nq::dsp::analysis
