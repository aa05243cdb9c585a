#include "nq/dsp/analysis/Fft.h"

#include <emmintrin.h>

#include <algorithm>

#include <bit>
#include <cmath>
#include <numbers>
#include <utility>

namespace nq::dsp::analysis
{
namespace
{
/** Twiddle w = (c, d) split for the butterfly: c in both lanes, and d with the
    sign each lane needs, so that x · w is x·c + swap(x)·d' with two products and
    one sum per lane, exactly the products and sums of a complex multiply
    (a + (−b) is a − b, and the sum of two products commutes). */
struct SplitTwiddle
{
    __m128d re, im;
};

inline SplitTwiddle split (const std::complex<double>& w, bool conjugate) noexcept
{
    const __m128d v = _mm_loadu_pd (reinterpret_cast<const double*> (&w));
    // forward: (−d, +d); inverse (conj w = (c, −d)): (+d, −d)
    const __m128d sign = conjugate ? _mm_set_pd (-0.0, 0.0) : _mm_set_pd (0.0, -0.0);
    return { _mm_unpacklo_pd (v, v), _mm_xor_pd (_mm_unpackhi_pd (v, v), sign) };
}

/** a, b ← a + b·w, a − b·w */
inline void butterfly (__m128d& a, __m128d& b, const SplitTwiddle& w) noexcept
{
    const __m128d swapped = _mm_shuffle_pd (b, b, 1);
    const __m128d odd = _mm_add_pd (_mm_mul_pd (b, w.re), _mm_mul_pd (swapped, w.im));
    b = _mm_sub_pd (a, odd);
    a = _mm_add_pd (a, odd);
}
} // namespace

Fft::Fft (std::size_t size) : n (std::bit_ceil (std::max<std::size_t> (size, 2)))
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
    std::vector<std::complex<double>> twiddles (n / 2);
    for (std::size_t k = 0; k < n / 2; ++k)
    {
        const double angle = -2.0 * std::numbers::pi * static_cast<double> (k) / static_cast<double> (n);
        twiddles[k] = { std::cos (angle), std::sin (angle) };
    }
    // Each pass reads its twiddles in order: the pass of length L uses
    // twiddles[j · n / L] for j < L / 2, stored from index L / 2 − 1 on.
    stageTwiddles.resize (n - 1);
    for (std::size_t half = 1; half < n; half *= 2)
        for (std::size_t j = 0; j < half; ++j)
            stageTwiddles[half - 1 + j] = twiddles[j * (n / (2 * half))];
}

void Fft::transform (std::span<std::complex<double>> data, bool conjugateTwiddles) const noexcept
{
    for (std::size_t i = 0; i < n; ++i)
        if (i < bitReversed[i])
            std::swap (data[i], data[bitReversed[i]]);

    auto* const x = reinterpret_cast<double*> (data.data());
    const auto load = [x] (std::size_t i) { return _mm_loadu_pd (x + 2 * i); };
    const auto store = [x] (std::size_t i, __m128d v) { _mm_storeu_pd (x + 2 * i, v); };

    // Passes go two at a time (lengths L and 2L over groups of 2L points), so
    // the data is swept half as often; every point still meets the same
    // butterflies with the same twiddles, in the same order, as one pass at a
    // time. An odd count of passes starts with a single one.
    std::size_t half = 1;
    if (std::countr_zero (n) % 2 != 0)
    {
        const auto w = split (stageTwiddles[0], conjugateTwiddles);
        for (std::size_t start = 0; start < n; start += 2)
        {
            __m128d a = load (start), b = load (start + 1);
            butterfly (a, b, w);
            store (start, a);
            store (start + 1, b);
        }
        half = 2;
    }
    for (; half < n; half *= 4)
    {
        const std::size_t length = 2 * half;
        const auto* first = &stageTwiddles[half - 1];
        const auto* second = &stageTwiddles[length - 1];
        for (std::size_t start = 0; start < n; start += 2 * length)
            for (std::size_t j = 0; j < half; ++j)
            {
                const std::size_t i0 = start + j, i1 = i0 + half, i2 = i0 + length, i3 = i2 + half;
                __m128d a = load (i0), b = load (i1), c = load (i2), d = load (i3);
                const auto w = split (first[j], conjugateTwiddles);
                butterfly (a, b, w);
                butterfly (c, d, w);
                butterfly (a, c, split (second[j], conjugateTwiddles));
                butterfly (b, d, split (second[j + half], conjugateTwiddles));
                store (i0, a);
                store (i1, b);
                store (i2, c);
                store (i3, d);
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
