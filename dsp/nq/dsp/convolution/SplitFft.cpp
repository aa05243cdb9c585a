#include "nq/dsp/convolution/SplitFft.h"

#include "nq/dsp/convolution/PartitionedConvolution.h"
#include "nq/dsp/core/LaneMath.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <utility>

namespace nq::dsp::convolution
{
namespace
{
#pragma GCC diagnostic ignored "-Wpsabi"
using lanes::Lanes;
using lanes::load;
using lanes::store;

struct Transform
{
    std::size_t n;
    const std::uint32_t* swaps; ///< nullptr: the data is in bit-reversed order already
    std::size_t swapCount;
    const float* twiddleRe;
    const float* twiddleIm;
};

/** The first three radix-2 passes (half lengths 1, 2 and 4) on one group of eight in bit-reversed order. */
[[gnu::always_inline]] inline void firstPasses (float* re, float* im) noexcept
{
    constexpr float h = std::numbers::sqrt2_v<float> / 2.0f;
    float r[8], i[8];
    for (std::size_t q = 0; q < 8; ++q)
    {
        r[q] = re[q];
        i[q] = im[q];
    }
    // Half length 1: w = 1.
    for (std::size_t q = 0; q < 8; q += 2)
    {
        const float ar = r[q], ai = i[q], br = r[q + 1], bi = i[q + 1];
        r[q] = ar + br;
        i[q] = ai + bi;
        r[q + 1] = ar - br;
        i[q + 1] = ai - bi;
    }
    // Half length 2: w = 1, -i.
    for (std::size_t q = 0; q < 8; q += 4)
    {
        float ar = r[q], ai = i[q], br = r[q + 2], bi = i[q + 2];
        r[q] = ar + br;
        i[q] = ai + bi;
        r[q + 2] = ar - br;
        i[q + 2] = ai - bi;
        // b (-i) = (bi, -br)
        ar = r[q + 1];
        ai = i[q + 1];
        br = r[q + 3];
        bi = i[q + 3];
        r[q + 1] = ar + bi;
        i[q + 1] = ai - br;
        r[q + 3] = ar - bi;
        i[q + 3] = ai + br;
    }
    // Half length 4: w = 1, (h, -h), -i, (-h, -h).
    const float wr[4] { 1.0f, h, 0.0f, -h }, wi[4] { 0.0f, -h, -1.0f, -h };
    for (std::size_t q = 0; q < 4; ++q)
    {
        const float ar = r[q], ai = i[q], br = r[q + 4], bi = i[q + 4];
        const float tr = br * wr[q] - bi * wi[q], ti = br * wi[q] + bi * wr[q];
        r[q] = ar + tr;
        i[q] = ai + ti;
        r[q + 4] = ar - tr;
        i[q + 4] = ai - ti;
    }
    for (std::size_t q = 0; q < 8; ++q)
    {
        re[q] = r[q];
        im[q] = i[q];
    }
}

[[gnu::always_inline]] inline void transformBody (const Transform& t, float* re, float* im) noexcept
{
    for (std::size_t s = 0; t.swaps != nullptr && s < t.swapCount; s += 2)
    {
        const std::uint32_t a = t.swaps[s], b = t.swaps[s + 1];
        std::swap (re[a], re[b]);
        std::swap (im[a], im[b]);
    }
    for (std::size_t g = 0; g < t.n; g += 8)
        firstPasses (re + g, im + g);
    for (std::size_t half = 8; half < t.n; half *= 2)
    {
        const float* wr = t.twiddleRe + half - 1;
        const float* wi = t.twiddleIm + half - 1;
        for (std::size_t start = 0; start < t.n; start += 2 * half)
        {
            float* ar = re + start;
            float* ai = im + start;
            float* br = ar + half;
            float* bi = ai + half;
            for (std::size_t j = 0; j < half; j += 8)
            {
                const Lanes xr = load (br + j), xi = load (bi + j), cr = load (wr + j), ci = load (wi + j);
                const Lanes tr = xr * cr - xi * ci, ti = xr * ci + xi * cr;
                const Lanes pr = load (ar + j), pi = load (ai + j);
                store (ar + j, pr + tr);
                store (ai + j, pi + ti);
                store (br + j, pr - tr);
                store (bi + j, pi - ti);
            }
        }
    }
}

/** The last three passes of the decimation in frequency (half lengths 4, 2 and 1) on one group of eight. */
[[gnu::always_inline]] inline void lastPasses (float* re, float* im) noexcept
{
    constexpr float h = std::numbers::sqrt2_v<float> / 2.0f;
    float r[8], i[8];
    for (std::size_t q = 0; q < 8; ++q)
    {
        r[q] = re[q];
        i[q] = im[q];
    }
    // Half length 4: a + b, (a - b) w with w = 1, (h, -h), -i, (-h, -h).
    const float wr[4] { 1.0f, h, 0.0f, -h }, wi[4] { 0.0f, -h, -1.0f, -h };
    for (std::size_t q = 0; q < 4; ++q)
    {
        const float dr = r[q] - r[q + 4], di = i[q] - i[q + 4];
        r[q] += r[q + 4];
        i[q] += i[q + 4];
        r[q + 4] = dr * wr[q] - di * wi[q];
        i[q + 4] = dr * wi[q] + di * wr[q];
    }
    // Half length 2: w = 1, -i.
    for (std::size_t q = 0; q < 8; q += 4)
    {
        float dr = r[q] - r[q + 2], di = i[q] - i[q + 2];
        r[q] += r[q + 2];
        i[q] += i[q + 2];
        r[q + 2] = dr;
        i[q + 2] = di;
        // d (-i) = (di, -dr)
        dr = r[q + 1] - r[q + 3];
        di = i[q + 1] - i[q + 3];
        r[q + 1] += r[q + 3];
        i[q + 1] += i[q + 3];
        r[q + 3] = di;
        i[q + 3] = -dr;
    }
    // Half length 1: w = 1.
    for (std::size_t q = 0; q < 8; q += 2)
    {
        const float dr = r[q] - r[q + 1], di = i[q] - i[q + 1];
        r[q] += r[q + 1];
        i[q] += i[q + 1];
        r[q + 1] = dr;
        i[q + 1] = di;
    }
    for (std::size_t q = 0; q < 8; ++q)
    {
        re[q] = r[q];
        im[q] = i[q];
    }
}

/** Decimation in frequency: natural order in, bit-reversed order out, the passes from the longest down. */
[[gnu::always_inline]] inline void reversingBody (const Transform& t, float* re, float* im) noexcept
{
    for (std::size_t half = t.n / 2; half >= 8; half /= 2)
    {
        const float* wr = t.twiddleRe + half - 1;
        const float* wi = t.twiddleIm + half - 1;
        for (std::size_t start = 0; start < t.n; start += 2 * half)
        {
            float* ar = re + start;
            float* ai = im + start;
            float* br = ar + half;
            float* bi = ai + half;
            for (std::size_t j = 0; j < half; j += 8)
            {
                const Lanes pr = load (ar + j), pi = load (ai + j), qr = load (br + j), qi = load (bi + j);
                const Lanes dr = pr - qr, di = pi - qi, cr = load (wr + j), ci = load (wi + j);
                store (ar + j, pr + qr);
                store (ai + j, pi + qi);
                store (br + j, dr * cr - di * ci);
                store (bi + j, dr * ci + di * cr);
            }
        }
    }
    for (std::size_t g = 0; g < t.n; g += 8)
        lastPasses (re + g, im + g);
}

void reversingBaseline (const Transform& t, float* re, float* im) noexcept { reversingBody (t, re, im); }

[[gnu::target ("avx2,fma")]] void reversingAvx2 (const Transform& t, float* re, float* im) noexcept { reversingBody (t, re, im); }

void transformBaseline (const Transform& t, float* re, float* im) noexcept { transformBody (t, re, im); }

[[gnu::target ("avx2,fma")]] void transformAvx2 (const Transform& t, float* re, float* im) noexcept { transformBody (t, re, im); }

void transform (const Transform& t, float* re, float* im) noexcept
{
    if (currentKernelPath() == KernelPath::avx2)
        transformAvx2 (t, re, im);
    else
        transformBaseline (t, re, im);
}

void reversing (const Transform& t, float* re, float* im) noexcept
{
    if (currentKernelPath() == KernelPath::avx2)
        reversingAvx2 (t, re, im);
    else
        reversingBaseline (t, re, im);
}
} // namespace

SplitFft::SplitFft (std::size_t size) : n (std::bit_ceil (std::max<std::size_t> (size, 16)))
{
    const int bits = std::countr_zero (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        std::size_t r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1u) << (bits - 1 - b);
        if (i < r)
        {
            swaps.push_back ((std::uint32_t)i);
            swaps.push_back ((std::uint32_t)r);
        }
    }
    twiddleRe.assign (n, 0.0f);
    twiddleIm.assign (n, 0.0f);
    for (std::size_t half = 8; half < n; half *= 2)
        for (std::size_t j = 0; j < half; ++j)
        {
            const double angle = -std::numbers::pi * (double)j / (double)half;
            twiddleRe[half - 1 + j] = (float)std::cos (angle);
            twiddleIm[half - 1 + j] = (float)std::sin (angle);
        }
}

void SplitFft::forward (float* re, float* im) const noexcept
{
    transform ({ n, swaps.data(), swaps.size(), twiddleRe.data(), twiddleIm.data() }, re, im);
}

void SplitFft::inverse (float* re, float* im) const noexcept
{
    // The inverse is the forward transform with the parts swapped, then swapped back and scaled.
    transform ({ n, swaps.data(), swaps.size(), twiddleRe.data(), twiddleIm.data() }, im, re);
    scale (re, im);
}

void SplitFft::forwardToReversed (float* re, float* im) const noexcept
{
    reversing ({ n, nullptr, 0, twiddleRe.data(), twiddleIm.data() }, re, im);
}

void SplitFft::inverseFromReversed (float* re, float* im) const noexcept
{
    transform ({ n, nullptr, 0, twiddleRe.data(), twiddleIm.data() }, im, re);
    scale (re, im);
}

void SplitFft::scale (float* re, float* im) const noexcept
{
    const float s = 1.0f / (float)n;
    for (std::size_t j = 0; j < n; ++j)
    {
        re[j] *= s;
        im[j] *= s;
    }
}

std::size_t SplitFft::mirrorOf (std::size_t p) noexcept
{
    // Bit-reversed storage keeps each octave of positions [2^t, 2^(t+1)) as mirror pairs end to end.
    return p < 2 ? p : p ^ (std::bit_floor (p) - 1);
}
} // namespace nq::dsp::convolution
