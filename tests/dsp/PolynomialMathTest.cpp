/*
 * Measures the approximations in nq::dsp::poly against the standard library's functions. The first
 * test sweeps the one-value log, exp and tanh and holds the worst error of each range to a bound.
 * The second pairs chosen values to check that the two-lane forms return the same results, and the
 * third measures sinCosLanes on four lanes in ulps. Points that have to be exact, such as exp of
 * 0, are compared with equality as well.
 */
#include "nq/dsp/core/PolynomialMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
namespace poly = nq::dsp::poly;

// Each range is swept densely; the worst error stays within the bound the callers rely on.
TEST (PolynomialMath, LogExpAndTanhFollowLibmOverTheirRanges)
{
    struct Case
    {
        const char* name;
        double from, to;
        double (*fast) (double);
        double (*reference) (double);
        // Divides the error by the expected value. Only the exp cases use it: exp is never zero,
        // while log crosses zero at 1 and tanh at 0, where a relative error would blow up.
        bool relative;
        double bound;
    };
    const Case cases[] {
        { "log of levels", 1.0e-7, 16.0, [] (double x) { return poly::log (x); },
          [] (double x) { return std::log (x); }, false, 3.0e-11 },
        { "log near 1", 0.5, 2.0, [] (double x) { return poly::log (x); }, [] (double x) { return std::log (x); },
          false, 3.0e-11 },
        { "exp of gains", 0.0, 2.1, [] (double x) { return poly::exp (x); }, [] (double x) { return std::exp (x); },
          true, 1.0e-12 },
        { "exp negative", -40.0, 0.0, [] (double x) { return poly::exp (x); }, [] (double x) { return std::exp (x); },
          true, 1.0e-12 },
        { "exp large", 0.0, 600.0, [] (double x) { return poly::exp (x); }, [] (double x) { return std::exp (x); },
          true, 1.0e-12 },
        { "tanh", -25.0, 25.0, [] (double x) { return poly::tanh (x); }, [] (double x) { return std::tanh (x); }, false,
          1.0e-12 },
    };
    for (const auto& c : cases)
    {
        double worst = 0.0;
        constexpr int steps = 200000;
        for (int i = 0; i <= steps; ++i)
        {
            // Logs are swept in equal ratios, the rest in equal steps.
            const double u = static_cast<double> (i) / steps;
            // Equal ratios need a start above zero. For the levels, u = 0.5 lands on the geometric
            // mean of 1e-7 and 16, about 0.00126, so small levels get as many points per octave as
            // large ones.
            const double x = c.relative || c.from < 0.0 || c.from == 0.0 ? c.from + (c.to - c.from) * u
                                                                         : c.from * std::pow (c.to / c.from, u);
            const double expected = c.reference (x);
            const double error = std::abs (c.fast (x) - expected) / (c.relative ? expected : 1.0);
            worst = std::max (worst, error);
        }
        EXPECT_LE (worst, c.bound) << c.name;
    }
    EXPECT_EQ (poly::tanh (0.0), 0.0);
    // Lies outside the swept range. The true value differs from -1 by about 2e-26, far less than a
    // double can show there, so exactly -1 is the right answer.
    EXPECT_EQ (poly::tanh (-30.0), -1.0);
    EXPECT_EQ (poly::exp (0.0), 1.0);
    EXPECT_EQ (poly::log (1.0), 0.0);
}

// The two-lane forms give each lane exactly what the one-value forms give, so a caller may switch between them.
TEST (PolynomialMath, TwoLaneFormsMatchTheOneValueFormsBitForBit)
{
    const double values[] { 1.0e-7, 3.0e-5, 0.7071, 1.0, 1.4142135623730951, 1.5, 9.0, -30.0, -3.3, -0.2,
                            0.0,    0.17,   2.08,   25.0 };
    // Runs all 196 ordered pairs, so each value sits in both lanes beside every other. A lane
    // whose result depended on its neighbour would show up here.
    for (const double a : values)
        for (const double b : values)
        {
            const poly::Doubles v { a, b };
            const auto e = poly::exp (v), t = poly::tanh (v);
            EXPECT_EQ (e[0], poly::exp (a)) << a;
            EXPECT_EQ (e[1], poly::exp (b)) << b;
            EXPECT_EQ (t[0], poly::tanh (a)) << a;
            EXPECT_EQ (t[1], poly::tanh (b)) << b;
            // Both lanes are computed together, so one value that is zero or negative rules the
            // pair out for log.
            if (a > 0.0 && b > 0.0)
            {
                const auto l = poly::log (v);
                EXPECT_EQ (l[0], poly::log (a)) << a;
                EXPECT_EQ (l[1], poly::log (b)) << b;
            }
        }
}
} // namespace

// A bank's modes take their turns per sample from these: angles from 0 to pi, and beyond on both sides.
TEST (PolynomialMath, SinAndCosOfFourLanesFollowLibmToAnUlp)
{
    using Four = double __attribute__ ((vector_size (32)));
    using FourBits = std::uint64_t __attribute__ ((vector_size (32)));
    struct Range
    {
        double from, to;
    };
    for (const Range range : { Range { 0.0, 3.141592653589793 }, Range { -40.0, 40.0 }, Range { 1.0e-9, 1.0e-3 } })
    {
        double worstSin = 0.0, worstCos = 0.0;
        constexpr int steps = 100000;
        for (int i = 0; i <= steps; i += 4)
        {
            Four x;
            // The clamp keeps the last group in range: at i = 100000 all four lanes hold range.to
            // instead of running past it.
            for (int l = 0; l < 4; ++l)
                x[l] = range.from + (range.to - range.from) * std::min (i + l, steps) / steps;
            Four s, c;
            poly::sinCosLanes<Four, FourBits> (x, s, c);
            for (int l = 0; l < 4; ++l)
            {
                // An ulp of the result's own size, or of 2^-53 near zero.
                const auto ulp = [] (double v) { return std::max (std::abs (v), 0.5) * 2.220446049250313e-16; };
                // The floor in ulp matters near pi: sin there is about 1.2e-16, and an ulp of that
                // size would demand far more than the absolute accuracy wanted.
                worstSin = std::max (worstSin, std::abs (s[l] - std::sin (x[l])) / ulp (std::sin (x[l])));
                worstCos = std::max (worstCos, std::abs (c[l] - std::cos (x[l])) / ulp (std::cos (x[l])));
            }
        }
        EXPECT_LE (worstSin, 1.0) << range.from << " to " << range.to;
        EXPECT_LE (worstCos, 1.0) << range.from << " to " << range.to;
    }
    // The sweep would let an error of one ulp pass at zero; here the results have to be exact.
    Four zero {}, s, c;
    poly::sinCosLanes<Four, FourBits> (zero, s, c);
    EXPECT_EQ (s[0], 0.0);
    EXPECT_EQ (c[0], 1.0);
}
