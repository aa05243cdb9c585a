#include "nq/dsp/convolution/SplitFft.h"

#include "nq/dsp/convolution/PartitionedConvolution.h"
#include "nq/dsp/core/LaneMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <utility>

namespace nq::dsp::convolution
{
namespace
{
// The passes are compiled twice: for any x86-64 processor (each vector as two SSE halves) and for AVX2 with
// FMA. The helpers are always inlined, so the note that 32-byte vectors pass differently without AVX
// concerns no real call.
#pragma GCC diagnostic ignored "-Wpsabi"
using lanes::Lanes;
using lanes::load;
using lanes::store;
typedef int LaneMask __attribute__ ((vector_size (32)));

constexpr float root = std::numbers::sqrt2_v<float> / 2.0f;

/** One butterfly pass of span 1, 2 or 4 inside a vector: the lower lane takes a + b, the upper a - b. */
[[gnu::always_inline]] inline void sums (Lanes& re, Lanes& im, LaneMask swap, LaneMask upper) noexcept
{
    const Lanes sr = __builtin_shuffle (re, swap), si = __builtin_shuffle (im, swap);
    re = upper ? sr - re : re + sr;
    im = upper ? si - im : im + si;
}

[[gnu::always_inline]] inline void multiply (Lanes& re, Lanes& im, Lanes wr, Lanes wi) noexcept
{
    const Lanes r = re * wr - im * wi;
    im = re * wi + im * wr;
    re = r;
}

/** The three shortest spans of each eight consecutive values, in the order each direction takes them. */
template <bool inverse>
[[gnu::always_inline]] inline void shortSpans (float* re, float* im, std::size_t n) noexcept
{
    const LaneMask swap1 { 1, 0, 3, 2, 5, 4, 7, 6 }, swap2 { 2, 3, 0, 1, 6, 7, 4, 5 }, swap4 { 4, 5, 6, 7, 0, 1, 2, 3 };
    const LaneMask upper1 { 0, -1, 0, -1, 0, -1, 0, -1 }, upper2 { 0, 0, -1, -1, 0, 0, -1, -1 },
        upper4 { 0, 0, 0, 0, -1, -1, -1, -1 };
    // e^(-+2 pi i j / 8) on the upper half for span 4, e^(-+2 pi i j / 4) on the upper pairs for span 2.
    constexpr float sign = inverse ? 1.0f : -1.0f;
    const Lanes w4r { 1, 1, 1, 1, 1, root, 0, -root }, w4i { 0, 0, 0, 0, 0, sign * root, sign, sign * root };
    const Lanes w2r { 1, 1, 1, 0, 1, 1, 1, 0 }, w2i { 0, 0, 0, sign, 0, 0, 0, sign };
    for (std::size_t k = 0; k < n; k += 8)
    {
        Lanes r = load (re + k), i = load (im + k);
        if constexpr (inverse)
        {
            sums (r, i, swap1, upper1);
            multiply (r, i, w2r, w2i);
            sums (r, i, swap2, upper2);
            multiply (r, i, w4r, w4i);
            sums (r, i, swap4, upper4);
        }
        else
        {
            sums (r, i, swap4, upper4);
            multiply (r, i, w4r, w4i);
            sums (r, i, swap2, upper2);
            multiply (r, i, w2r, w2i);
            sums (r, i, swap1, upper1);
        }
        store (re + k, r);
        store (im + k, i);
    }
}

/** One pass of span s >= 8 over all groups: decimation in frequency forward (multiply after the difference),
    in time inverse (multiply before the sums, by the conjugate twiddles). */
template <bool inverse>
[[gnu::always_inline]] inline void longSpan (float* re, float* im, std::size_t n, std::size_t s, const float* wRe,
                                             const float* wIm) noexcept
{
    for (std::size_t g = 0; g < n; g += 2 * s)
        for (std::size_t j = 0; j < s; j += 8)
        {
            float* const ar = re + g + j;
            float* const ai = im + g + j;
            const Lanes xr = load (ar), xi = load (ai), yr = load (ar + s), yi = load (ai + s);
            const Lanes wr = load (wRe + j), wi = load (wIm + j);
            if constexpr (inverse)
            {
                const Lanes br = yr * wr + yi * wi, bi = yi * wr - yr * wi;
                store (ar, xr + br);
                store (ai, xi + bi);
                store (ar + s, xr - br);
                store (ai + s, xi - bi);
            }
            else
            {
                const Lanes dr = xr - yr, di = xi - yi;
                store (ar, xr + yr);
                store (ai, xi + yi);
                store (ar + s, dr * wr - di * wi);
                store (ai + s, dr * wi + di * wr);
            }
        }
}

struct Transform
{
    std::size_t n;
    const float* twiddleRe;
    const float* twiddleIm;
};

/** Forward: natural order in, bit-reversed out, the spans from the longest down. Inverse: the reverse. */
template <bool inverse>
[[gnu::always_inline]] inline void body (const Transform& t, float* re, float* im) noexcept
{
    if constexpr (inverse)
    {
        shortSpans<true> (re, im, t.n);
        for (std::size_t s = 8; s < t.n; s *= 2)
            longSpan<true> (re, im, t.n, s, t.twiddleRe + s - 8, t.twiddleIm + s - 8);
    }
    else
    {
        for (std::size_t s = t.n / 2; s >= 8; s /= 2)
            longSpan<false> (re, im, t.n, s, t.twiddleRe + s - 8, t.twiddleIm + s - 8);
        shortSpans<false> (re, im, t.n);
    }
}

void forwardBaseline (const Transform& t, float* re, float* im) noexcept { body<false> (t, re, im); }
void inverseBaseline (const Transform& t, float* re, float* im) noexcept { body<true> (t, re, im); }
[[gnu::target ("avx2,fma")]] void forwardAvx2 (const Transform& t, float* re, float* im) noexcept
{
    body<false> (t, re, im);
}
[[gnu::target ("avx2,fma")]] void inverseAvx2 (const Transform& t, float* re, float* im) noexcept
{
    body<true> (t, re, im);
}
} // namespace

SplitFft::SplitFft (std::size_t size) : n (std::bit_ceil (std::max<std::size_t> (size, 16)))
{
    for (std::size_t i = 0; i < n; ++i)
        if (const std::size_t r = positionOf (i); i < r)
        {
            swaps.push_back ((std::uint32_t)i);
            swaps.push_back ((std::uint32_t)r);
        }
    twiddleRe.assign (n - 8, 0.0f);
    twiddleIm.assign (n - 8, 0.0f);
    for (std::size_t s = 8; s < n; s *= 2)
        for (std::size_t j = 0; j < s; ++j)
        {
            const double angle = -std::numbers::pi * (double)j / (double)s;
            twiddleRe[s - 8 + j] = (float)std::cos (angle);
            twiddleIm[s - 8 + j] = (float)std::sin (angle);
        }
}

void SplitFft::forward (float* re, float* im) const noexcept
{
    forwardToReversed (re, im);
    reorder (re, im);
}

void SplitFft::inverse (float* re, float* im) const noexcept
{
    reorder (re, im);
    inverseFromReversed (re, im);
    const float s = 1.0f / (float)n;
    for (std::size_t j = 0; j < n; ++j)
    {
        re[j] *= s;
        im[j] *= s;
    }
}

void SplitFft::forwardToReversed (float* re, float* im) const noexcept
{
    const Transform t { n, twiddleRe.data(), twiddleIm.data() };
    if (currentKernelPath() == KernelPath::avx2)
        forwardAvx2 (t, re, im);
    else
        forwardBaseline (t, re, im);
}

void SplitFft::inverseFromReversed (float* re, float* im) const noexcept
{
    const Transform t { n, twiddleRe.data(), twiddleIm.data() };
    if (currentKernelPath() == KernelPath::avx2)
        inverseAvx2 (t, re, im);
    else
        inverseBaseline (t, re, im);
}

void SplitFft::reorder (float* re, float* im) const noexcept
{
    for (std::size_t s = 0; s < swaps.size(); s += 2)
    {
        const std::uint32_t a = swaps[s], b = swaps[s + 1];
        std::swap (re[a], re[b]);
        std::swap (im[a], im[b]);
    }
}

std::size_t SplitFft::positionOf (std::size_t bin) const noexcept
{
    const int bits = std::countr_zero (n);
    std::size_t r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((bin >> b) & 1u) << (bits - 1 - b);
    return r;
}

std::size_t SplitFft::mirrorOf (std::size_t p) noexcept
{
    // Bit-reversed storage keeps each octave of positions [2^t, 2^(t+1)) as mirror pairs end to end.
    return p < 2 ? p : p ^ (std::bit_floor (p) - 1);
}
} // namespace nq::dsp::convolution
