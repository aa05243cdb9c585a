#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace nq::dsp::poly
{
/** Inline log, exp and tanh in double for loops that call them per sample: a range reduction by powers of two and
    a short polynomial, within about 1e-14 relative of libm's (log: 2e-11 absolute) and several times cheaper,
    since they inline and overlap with the neighbouring work. Arguments must be finite; log wants x > 0 (the
    owners clamp to a floor), exp an argument below 700 in size. */

/** Natural log of a positive, finite, normal x. */
[[gnu::always_inline]] inline double log (double x) noexcept
{
    const auto bits = std::bit_cast<std::uint64_t> (x);
    auto exponent = static_cast<std::int64_t> (bits >> 52) - 1023;
    double m = std::bit_cast<double> ((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull); // 1 <= m < 2
    if (m > 1.4142135623730951)
    {
        m *= 0.5;
        ++exponent;
    }
    // log m = 2 atanh s with |s| <= 0.1716: the odd series to s^11 leaves 2e-11.
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    const double z2 = z * z;
    const double series =
        (1.0 + z * (1.0 / 3.0)) + z2 * ((1.0 / 5.0 + z * (1.0 / 7.0)) + z2 * (1.0 / 9.0 + z * (1.0 / 11.0)));
    return static_cast<double> (exponent) * 0.6931471805599453 + 2.0 * s * series;
}

/** e^r for a = k ln 2 / 2 + r (k a whole number, |r| <= 0.1733), from its Taylor series to r^8 (3e-13),
    summed in a tree so the terms overlap instead of waiting on each other: for a double or a vector
    of them, the same operations. */
template <typename T>
[[gnu::always_inline]] inline T expSeries (T a, T k) noexcept
{
    // Half of ln 2 in two parts, so the remainder keeps its low bits.
    const T r = (a - k * 0.3465735901845619) - k * 9.5410746463529385e-11;
    const T r2 = r * r;
    const T r4 = r2 * r2;
    const T low = (1.0 + r) + r2 * (0.5 + r * (1.0 / 6.0));
    const T high = (1.0 / 24.0 + r * (1.0 / 120.0)) + r2 * (1.0 / 720.0 + r * (1.0 / 5040.0));
    return low + r4 * (high + r4 * (1.0 / 40320.0));
}

/** e^a for |a| < 700. */
[[gnu::always_inline]] inline double exp (double a) noexcept
{
    // a = k ln 2 / 2 + r; e^r from expSeries.
    constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer in the low bits
    const double shifted = a * (2.0 * 1.4426950408889634) + roundingShift;
    const double k = shifted - roundingShift;
    const auto n = static_cast<std::int32_t> (static_cast<std::uint32_t> (std::bit_cast<std::uint64_t> (shifted)));
    const double p = expSeries (a, k);
    // The scale is ready long before the polynomial, so it goes in as one product: a power of two
    // moves the rounding with it, the same value as scaling after the half step (for |a| < 700 every
    // factor is normal).
    const double halfStep = (n & 1) != 0 ? 1.4142135623730951 : 1.0;
    return p * (halfStep * std::bit_cast<double> (static_cast<std::uint64_t> ((n >> 1) + 1023) << 52));
}

/** tanh y for any finite y. */
[[gnu::always_inline]] inline double tanh (double y) noexcept
{
    const double magnitude = std::min (std::abs (y), 20.0); // tanh 20 is 1 in double
    const double e = poly::exp (2.0 * magnitude);
    return std::copysign ((e - 1.0) / (e + 1.0), y);
}

/** Two doubles in a generic vector (one SSE register), for the two-lane forms below. */
using Doubles = double __attribute__ ((vector_size (16)));
using Bits = std::uint64_t __attribute__ ((vector_size (16)));

/** log of two lanes, each as log above gives it. */
[[gnu::always_inline]] inline Doubles log (Doubles x) noexcept
{
    const auto bits = std::bit_cast<Bits> (x);
    // The biased exponent as a double: its bits under 2^52's, less 2^52 and the bias.
    const Doubles biased =
        std::bit_cast<Doubles> ((bits >> 52) | 0x4330000000000000ull) - (4503599627370496.0 + 1023.0);
    const Doubles unit = std::bit_cast<Doubles> ((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    const auto above = unit > 1.4142135623730951;
    const Doubles m = above ? unit * 0.5 : unit;
    const Doubles exponent = above ? biased + 1.0 : biased;
    const Doubles s = (m - 1.0) / (m + 1.0);
    const Doubles z = s * s;
    const Doubles z2 = z * z;
    const Doubles series =
        (1.0 + z * (1.0 / 3.0)) + z2 * ((1.0 / 5.0 + z * (1.0 / 7.0)) + z2 * (1.0 / 9.0 + z * (1.0 / 11.0)));
    return exponent * 0.6931471805599453 + 2.0 * s * series;
}

/** exp of each lane of a vector of doubles (`Lanes`, with `LaneBits` its integers of the same
    width), each as exp above gives it: the same operations lane by lane. */
template <typename Lanes, typename LaneBits>
[[gnu::always_inline]] inline Lanes expLanes (Lanes a) noexcept
{
    constexpr double roundingShift = 6755399441055744.0;
    const Lanes k = (a * (2.0 * 1.4426950408889634) + roundingShift) - roundingShift;
    const Lanes p = expSeries (a, k);
    // j = k + 2046 >= 0 lands in the low bits under 2^52; j / 2 (rounded down) is the biased exponent of
    // 2^(k / 2) and the odd bit of j is k's.
    const auto j = std::bit_cast<LaneBits> (k + (2046.0 + 4503599627370496.0)) & 0xfffffull;
    const Lanes halfStep = (j & 1ull) != 0ull ? Lanes {} + 1.4142135623730951 : Lanes {} + 1.0;
    return p * (halfStep * std::bit_cast<Lanes> ((j & ~1ull) << 51));
}

/** sin and cos of each lane of a vector of doubles (`Lanes`, with `LaneBits` its integers of the same width) for
    |x| below 2^20, within an ulp or two of libm's: x less its nearest multiple k of pi / 2 (pi / 2 in two
    parts, the first short enough that k times it is exact), then the short series of each on the remainder
    (|r| <= pi / 4) and k's quadrant to pick and sign them. No branch: a vector of angles runs as one. */
template <typename Lanes, typename LaneBits>
[[gnu::always_inline]] inline void sinCosLanes (Lanes x, Lanes& sine, Lanes& cosine) noexcept
{
    constexpr double roundingShift = 6755399441055744.0;
    const Lanes shifted = x * 0.63661977236758134308 + roundingShift;
    const Lanes k = shifted - roundingShift;
    const LaneBits quadrant = std::bit_cast<LaneBits> (shifted) & 3ull;
    const Lanes r = (x - k * 1.57079632673412561417) - k * 6.07710050650619224932e-11;
    const Lanes z = r * r;
    const Lanes sinR = r + z * r *
                               (-1.66666666666666324348e-01 +
                                z * (8.33333333332248946124e-03 +
                                     z * (-1.98412698298579493134e-04 +
                                          z * (2.75573137070700676789e-06 +
                                               z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)))));
    const Lanes tail = z * z *
                       (4.16666666666666019037e-02 +
                        z * (-1.38888888888741095749e-03 +
                             z * (2.48015872894767294178e-05 +
                                  z * (-2.75573143513906633035e-07 +
                                       z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11)))));
    // 1 - z / 2 rounds away the low bits the tail needs: they are carried beside it.
    const Lanes half = 0.5 * z;
    const Lanes w = 1.0 - half;
    const Lanes cosR = w + (((1.0 - w) - half) + tail);
    const auto odd = (quadrant & 1ull) != 0ull;
    const Lanes s = odd ? cosR : sinR, c = odd ? sinR : cosR;
    sine = (quadrant & 2ull) != 0ull ? -s : s;
    cosine = ((quadrant + 1ull) & 2ull) != 0ull ? -c : c;
}

/** exp of two lanes, each as exp above gives it. */
[[gnu::always_inline]] inline Doubles exp (Doubles a) noexcept { return expLanes<Doubles, Bits> (a); }

/** tanh of two lanes, each as tanh above gives it. */
[[gnu::always_inline]] inline Doubles tanh (Doubles y) noexcept
{
    constexpr std::uint64_t sign = 0x8000000000000000ull;
    const auto bits = std::bit_cast<Bits> (y);
    const Doubles size = std::bit_cast<Doubles> (bits & ~sign);
    const Doubles magnitude = size < 20.0 ? size : 20.0;
    const Doubles e = poly::exp (2.0 * magnitude);
    return std::bit_cast<Doubles> (std::bit_cast<Bits> ((e - 1.0) / (e + 1.0)) | (bits & sign));
}
} // namespace nq::dsp::poly
