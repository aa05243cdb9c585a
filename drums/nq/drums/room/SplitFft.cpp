/*
 * Computes the radix-2 transform in place, eight floats at a time. Going forward, longSpan handles
 * the butterfly spans from n / 2 down to 8, and shortSpans finishes 4, 2 and 1 inside single
 * vectors; the inverse runs the same spans in the opposite order. The constructor prepares the
 * bit-reversed positions and the twiddles and picks the compiled variant once. After that the
 * object is only read, so several threads can share it as long as each brings its own data.
 */
#include "nq/drums/room/SplitFft.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace nq::drums
{
// The passes are compiled twice: for any x86-64 processor (each vector as two SSE halves) and for
// AVX2 with FMA. The helpers are always inlined, so the note that 32-byte vectors pass
// differently without AVX concerns no real call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace fftpasses
{
typedef float Eight __attribute__ ((vector_size (32)));
typedef int EightMask __attribute__ ((vector_size (32)));

// Copying through memcpy lets p have any alignment; dereferencing it as an Eight would require 32
// bytes. Compilers turn this into one unaligned load.
__attribute__ ((always_inline)) inline Eight load (const float* p) noexcept
{
    Eight v;
    std::memcpy (&v, p, sizeof (Eight));
    return v;
}

__attribute__ ((always_inline)) inline void store (float* p, Eight v) noexcept { std::memcpy (p, &v, sizeof (Eight)); }

constexpr float root = 0.70710678118654752f;

/** One butterfly pass of span 1, 2 or 4 inside a vector pair: the lower lane takes a + b, the upper a − b. */
__attribute__ ((always_inline)) inline void sums (Eight& re, Eight& im, EightMask swap, EightMask upper) noexcept
{
    // Each lane meets its partner through the shuffle. In an upper lane re is b and sr is a, hence
    // sr - re; for span 1, lanes 0 and 1 go from (a, b) to (a + b, a - b).
    const Eight sr = __builtin_shuffle (re, swap), si = __builtin_shuffle (im, swap);
    re = upper ? sr - re : re + sr;
    im = upper ? si - im : im + si;
}

__attribute__ ((always_inline)) inline void multiply (Eight& re, Eight& im, Eight wr, Eight wi) noexcept
{
    // The new real part waits in r because the next line still needs the old one.
    const Eight r = re * wr - im * wi;
    im = re * wi + im * wr;
    re = r;
}

/** The three shortest spans of eight consecutive values, in the order each direction takes them. */
template <bool inverse>
__attribute__ ((always_inline)) inline void shortSpans (float* re, float* im, std::size_t n) noexcept
{
    // The swap masks exchange partners 1, 2 or 4 lanes apart; the upper masks mark with -1 the
    // lanes that take the difference.
    const EightMask swap1 { 1, 0, 3, 2, 5, 4, 7, 6 }, swap2 { 2, 3, 0, 1, 6, 7, 4, 5 }, swap4 { 4, 5, 6, 7, 0, 1, 2, 3 };
    const EightMask upper1 { 0, -1, 0, -1, 0, -1, 0, -1 }, upper2 { 0, 0, -1, -1, 0, 0, -1, -1 }, upper4 { 0, 0, 0, 0, -1, -1, -1, -1 };
    // e^(∓2πi j / 8) on the upper half for span 4, e^(∓2πi j / 4) on the upper pairs for span 2.
    constexpr float sign = inverse ? 1.0f : -1.0f;
    // Lanes holding 1 + 0i pass unchanged, so whole vectors can be multiplied although just the
    // upper lanes have a twiddle. Span 1 needs none, its factor being 1.
    const Eight w4r { 1, 1, 1, 1, 1, root, 0, -root }, w4i { 0, 0, 0, 0, 0, sign * root, sign, sign * root };
    const Eight w2r { 1, 1, 1, 0, 1, 1, 1, 0 }, w2i { 0, 0, 0, sign, 0, 0, 0, sign };
    for (std::size_t k = 0; k < n; k += 8)
    {
        Eight r = load (re + k), i = load (im + k);
        if constexpr (inverse)
        {
            // The inverse undoes the forward steps from last to first, which is why each multiply
            // stands before the sums of its span here and after them below.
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

/** One pass of span s ≥ 8 over all groups: decimation in frequency forward (multiply after the
    difference), in time inverse (multiply before the sums, by the conjugate twiddles). */
template <bool inverse>
__attribute__ ((always_inline)) inline void longSpan (float* re, float* im, std::size_t n, std::size_t s, const float* wRe, const float* wIm) noexcept
{
    // A group is 2s values, a in its first half and b in its second: for n = 32 and s = 8 the
    // groups start at 0 and 16. Since s is a multiple of 8, whole vectors always fit.
    for (std::size_t g = 0; g < n; g += 2 * s)
        for (std::size_t j = 0; j < s; j += 8)
        {
            float* const ar = re + g + j;
            float* const ai = im + g + j;
            Eight xr = load (ar), xi = load (ai), yr = load (ar + s), yi = load (ai + s);
            const Eight wr = load (wRe + j), wi = load (wIm + j);
            if constexpr (inverse)
            {
                // This is y times the conjugate of w, so one table of forward twiddles serves both
                // directions.
                const Eight br = yr * wr + yi * wi, bi = yi * wr - yr * wi;
                store (ar, xr + br);
                store (ai, xi + bi);
                store (ar + s, xr - br);
                store (ai + s, xi - bi);
            }
            else
            {
                const Eight dr = xr - yr, di = xi - yi;
                store (ar, xr + yr);
                store (ai, xi + yi);
                store (ar + s, dr * wr - di * wi);
                store (ai + s, dr * wi + di * wr);
            }
        }
}
} // namespace fftpasses

using namespace fftpasses;

// A size of 100 becomes 128, and 5 becomes 16. The minimum of 16 leaves at least one long span.
SplitFft::SplitFft (std::size_t size)
    : n (std::bit_ceil (std::max<std::size_t> (size, 16)))
{
    const int bits = std::countr_zero (n);
    positions.resize (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // Mirrors the low bits of i: with n = 16, bin 1 (0001) lies at 8 (1000) and bin 3 (0011)
        // at 12 (1100).
        std::uint32_t r = 0;
        for (int b = 0; b < bits; ++b)
            r |= static_cast<std::uint32_t> ((i >> b) & 1u) << (bits - 1 - b);
        positions[i] = r;
    }
    // Spans 8, 16 up to n / 2 add up to n - 8 entries, and span s starts at s - 8. For n = 64 the
    // offsets are 0, 8 and 24, 56 entries in all.
    twiddleRe.resize (n - 8);
    twiddleIm.resize (n - 8);
    for (std::size_t s = 8; s < n; s *= 2)
        for (std::size_t j = 0; j < s; ++j)
        {
            // Each angle is computed afresh in double, so no rounding error builds up along the
            // table.
            const double angle = -std::numbers::pi * static_cast<double> (j) / static_cast<double> (s);
            twiddleRe[s - 8 + j] = static_cast<float> (std::cos (angle));
            twiddleIm[s - 8 + j] = static_cast<float> (std::sin (angle));
        }
#if defined(__x86_64__) || defined(__i386__)
    // Both features are required, as the variant is compiled for both. Otherwise the baseline
    // passes set by the member initialisers stay.
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
    {
        forwardPass = forwardAvx2Fma;
        inversePass = inverseAvx2Fma;
    }
#endif
}

// Must be inlined into its callers: the body then takes on their target options, and one source
// yields both the baseline and the AVX2 code.
template <bool inverse>
__attribute__ ((always_inline)) inline void SplitFft::run (const SplitFft& fft, float* re, float* im) noexcept
{
    const std::size_t n = fft.n;
    if constexpr (inverse)
    {
        shortSpans<true> (re, im, n);
        for (std::size_t s = 8; s < n; s *= 2)
            longSpan<true> (re, im, n, s, fft.twiddleRe.data() + s - 8, fft.twiddleIm.data() + s - 8);
    }
    else
    {
        for (std::size_t s = n / 2; s >= 8; s /= 2)
            longSpan<false> (re, im, n, s, fft.twiddleRe.data() + s - 8, fft.twiddleIm.data() + s - 8);
        shortSpans<false> (re, im, n);
    }
}

void SplitFft::forwardBaseline (const SplitFft& fft, float* re, float* im) noexcept { run<false> (fft, re, im); }
void SplitFft::inverseBaseline (const SplitFft& fft, float* re, float* im) noexcept { run<true> (fft, re, im); }

#if defined(__x86_64__) || defined(__i386__)
__attribute__ ((target ("avx2,fma"))) void SplitFft::forwardAvx2Fma (const SplitFft& fft, float* re, float* im) noexcept
{
    run<false> (fft, re, im);
}
__attribute__ ((target ("avx2,fma"))) void SplitFft::inverseAvx2Fma (const SplitFft& fft, float* re, float* im) noexcept { run<true> (fft, re, im); }
#else
// On other processors these give the declared members a body; the constructor does not select them
// there.
void SplitFft::forwardAvx2Fma (const SplitFft& fft, float* re, float* im) noexcept
{
    run<false> (fft, re, im);
}
void SplitFft::inverseAvx2Fma (const SplitFft& fft, float* re, float* im) noexcept { run<true> (fft, re, im); }
#endif

void SplitFft::forward (float* re, float* im) const noexcept
{
    forwardPass (*this, re, im);
}
void SplitFft::inverse (float* re, float* im) const noexcept { inversePass (*this, re, im); }
} // namespace nq::drums
