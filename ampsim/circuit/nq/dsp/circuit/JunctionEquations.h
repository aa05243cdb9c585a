#pragma once

#include "nq/dsp/circuit/DeviceEquations.h"
#include "nq/dsp/core/PolynomialMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

/** A junction's law, a transistor's and a diode pair's, inline: the devices' pass and a one-pass
    sample that knows its transistors when compiling work them out alike, to the bit. Part of the
    simulator's inside. */
namespace nq::dsp::circuit::junctionlaw
{
constexpr double maxExponent = 80.0;
// Below this a junction's exponential is under 1e-304 of its saturation current: nothing.
constexpr double minExponent = -700.0;

using poly::Doubles;

/** Shockley's law as junctionCurrent gives it, with the thermal voltage's reciprocal: a
    transistor's two junctions share one division, and the solver's evaluations inline it. */
[[gnu::always_inline]] inline double junction (double is, double inverseThermal, double v, double& slope) noexcept
{
    const double exponent = v * inverseThermal;
    const double scale = is * inverseThermal;
    if (exponent > maxExponent)
    {
        const double e = std::exp (maxExponent);
        slope = scale * e;
        return is * (e * (1.0 + exponent - maxExponent) - 1.0);
    }
    const double e = poly::exp (std::max (exponent, minExponent));
    slope = scale * e;
    return is * (e - 1.0);
}

/** junction at two voltages at once (a transistor's two junctions), each as junction gives it. */
[[gnu::always_inline]] inline void junctions (double is, double inverseThermal, const double* v, double& forward,
                                              double& reverse, double& forwardSlope, double& reverseSlope) noexcept
{
    const Doubles exponent = Doubles { v[0], v[1] } * inverseThermal;
    if (exponent[0] > maxExponent || exponent[1] > maxExponent)
    {
        forward = junction (is, inverseThermal, v[0], forwardSlope);
        reverse = junction (is, inverseThermal, v[1], reverseSlope);
        return;
    }
    const Doubles e = poly::exp (exponent < minExponent ? Doubles {} + minExponent : exponent);
    const Doubles slope = (is * inverseThermal) * e;
    const Doubles current = is * (e - 1.0);
    forward = current[0];
    reverse = current[1];
    forwardSlope = slope[0];
    reverseSlope = slope[1];
}

/** Four doubles in a generic vector (one AVX register, two SSE ones in the baseline pass). */
using Quad = double __attribute__ ((vector_size (32)));
using QuadBits = std::uint64_t __attribute__ ((vector_size (32)));

/** poly::exp of four lanes, each as the two-lane form gives it. */
[[gnu::always_inline]] inline Quad expOfFour (Quad a) noexcept { return poly::expLanes<Quad, QuadBits> (a); }

/** The two exponents of a transistor's junctions, or of a diode pair that shares its voltage, in
    `x`; false for any other device, or where an exponent is past the straight-line continuation (the
    device's own evaluation takes those). */
[[gnu::always_inline]] inline bool twoExponents (const Device& d, const double* v, double* x) noexcept
{
    if (d.type == DeviceType::bjt)
    {
        x[0] = v[0] * d.inverseThermal;
        x[1] = v[1] * d.inverseThermal;
        return !(x[0] > maxExponent || x[1] > maxExponent);
    }
    if (d.type == DeviceType::diodePair)
    {
        x[0] = v[0] * d.inverseThermal;
        x[1] = -x[0];
        return v[1] == -v[0] && std::abs (x[0]) <= maxExponent;
    }
    return false;
}

/** A transistor's rows from its two junctions' currents and slopes. The collector-base leakage
    flows like a second, leakier collector junction; it is carried by the two junction currents'
    rows. Its exponential is the reverse junction's, scaled. (Worked out in registers, then stored
    once.) */
[[gnu::always_inline]] inline void bjtRows (const Device& d, double forward, double reverse, double forwardSlope,
                                            double reverseSlope, double* i, double* s) noexcept
{
    const bool leaks = d.p[2] > 0.0;
    const double leakSlope = leaks ? d.leakScale * reverseSlope : 0.0;
    const double leak = leaks ? d.leakScale * reverse : 0.0;
    i[0] = forward + d.p[3] * leak;
    i[1] = reverse + d.p[4] * leak;
    s[0] = forwardSlope;
    s[1] = d.p[3] * leakSlope;
    s[2] = 0.0;
    s[3] = reverseSlope + d.p[4] * leakSlope;
}

/** A transistor's currents and slopes from its junctions' exponentials. */
[[gnu::always_inline]] inline void finishBjt (const Device& d, double forwardExp, double reverseExp, double* i,
                                              double* s) noexcept
{
    const double is = d.p[0];
    const double scale = is * d.inverseThermal;
    bjtRows (d, is * (forwardExp - 1.0), is * (reverseExp - 1.0), scale * forwardExp, scale * reverseExp, i, s);
}

/** A diode pair's currents and slopes from its two exponentials. */
[[gnu::always_inline]] inline void finishDiodePair (const Device& d, double upExp, double downExp, double* i,
                                                    double* s) noexcept
{
    const double is = d.p[0];
    const double scale = is * d.inverseThermal;
    i[0] = is * (upExp - 1.0);
    i[1] = is * (downExp - 1.0);
    s[0] = scale * upExp;
    s[1] = s[2] = 0.0;
    s[3] = scale * downExp;
}

/** The currents and slopes of `count` transistors (two or three), transistor k's junctions on ports
    2k and 2k + 1, as the devices' pass gives them, the port voltages and currents in vectors of four
    (ports 4 to 7 in the second, the padding anything): every junction's exponential in lanes, where
    its transistor's two exponents are within the straight-line continuation (each lane as the
    two-lane form gives it, so alike however the pass pairs its transistors), else that transistor on
    its own as junctions works it out. The slopes go to each device's offset in `s`. */
template <std::size_t count>
[[gnu::always_inline]] inline void transistorLanes (const Device* devices, const Quad* v, Quad* i, double* s) noexcept
{
    constexpr std::size_t vectors = (2 * count + 3) / 4;
    Quad exponent[vectors], e[vectors];
#pragma GCC unroll 2
    for (std::size_t q = 0; q < vectors; ++q)
    {
        const auto scale = [&] (std::size_t k) { return k < count ? devices[k].inverseThermal : 0.0; };
        exponent[q] = v[q] * Quad { scale (2 * q), scale (2 * q), scale (2 * q + 1), scale (2 * q + 1) };
        e[q] = expOfFour (exponent[q] < minExponent ? Quad {} + minExponent : exponent[q]);
    }
#pragma GCC unroll 4
    for (std::size_t k = 0; k < count; ++k)
    {
        const Device& d = devices[k];
        const std::size_t q = k / 2, lane = 2 * (k % 2);
        double forward = 0.0, reverse = 0.0, forwardSlope = 0.0, reverseSlope = 0.0;
        if (!(exponent[q][lane] > maxExponent || exponent[q][lane + 1] > maxExponent)) [[likely]]
        {
            const double is = d.p[0], scale = is * d.inverseThermal;
            forward = is * (e[q][lane] - 1.0);
            reverse = is * (e[q][lane + 1] - 1.0);
            forwardSlope = scale * e[q][lane];
            reverseSlope = scale * e[q][lane + 1];
        }
        else
        {
            const double at[2] = { v[q][lane], v[q][lane + 1] };
            junctions (d.p[0], d.inverseThermal, at, forward, reverse, forwardSlope, reverseSlope);
        }
        double rows[2];
        bjtRows (d, forward, reverse, forwardSlope, reverseSlope, rows, s + static_cast<std::size_t> (d.slopeOffset));
        i[q][lane] = rows[0];
        i[q][lane + 1] = rows[1];
    }
}
} // namespace nq::dsp::circuit::junctionlaw
