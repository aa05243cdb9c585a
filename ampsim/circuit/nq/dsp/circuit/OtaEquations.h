#pragma once

#include "nq/dsp/circuit/DeviceEquations.h"
#include "nq/dsp/core/PolynomialMath.h"

#include <cmath>

/** A self-biased OTA's law and its rail clamp's, inline: the devices' pass and a one-pass sample that
    knows its OTA when compiling work them out alike, to the bit. Part of the simulator's inside. */
namespace nq::dsp::circuit
{
inline constexpr double otaInputScale = 2.0 * thermalVoltage; // the tanh of a bipolar pair spans 2 VT

// The clamp at an OTA's rails: a stiff, smooth conductance past each rail.
inline constexpr double clampSiemens = 0.1;
inline constexpr double clampKnee = 0.05; // volts

// Below this a clamp's softplus is under 2e-22 (a current under 1e-24 A): none at all, as far
// from its rail as a clamp nearly always is.
inline constexpr double softPlusFloor = -50.0;
// Below this the softplus is its exponential to the bit (e^-37 is under half a rounding step of 1).
inline constexpr double softPlusBare = -37.0;

// Below this the odd series of tanh to its 13th power is within rounding; above it the inline
// exponential form is. A switching stage (a comparator, an LFO's Schmitt trigger) decides its
// moment on inputs near zero, where that form alone would lose the low digits of tanh.
inline constexpr double tanhSeriesEnd = 0.125;

[[gnu::always_inline]] inline double tanhOf (double y) noexcept
{
    if (std::abs (y) < tanhSeriesEnd)
    {
        const double z = y * y;
        return y * (1.0 + z * (-1.0 / 3.0 +
                               z * (2.0 / 15.0 +
                                    z * (-17.0 / 315.0 +
                                         z * (62.0 / 2835.0 + z * (-1382.0 / 155925.0 + z * (21844.0 / 6081075.0)))))));
    }
    return poly::tanh (y);
}

[[gnu::always_inline]] inline double softPlus (double x, double& slope) noexcept
{
    if (x > 30.0)
    {
        slope = 1.0;
        return x;
    }
    if (x < softPlusFloor)
    {
        slope = 0.0;
        return 0.0;
    }
    const double e = poly::exp (x);
    slope = e / (1.0 + e);
    // Below 2^-53 or so log1p e is e itself (to the bit); above, the inline log of 1 + e is within
    // 2e-11 of it, a clamp current within 1e-13 A, where the library's log1p would cost a call.
    return x < softPlusBare ? e : poly::log (1.0 + e);
}

/** A self-biased OTA's rows: its output current, the bias its pin draws, and their slopes over the
    input and the pin. */
[[gnu::always_inline]] inline void selfBiasedOtaRows (double bias, double biasSlope, double t, double* i,
                                                      double* s) noexcept
{
    i[0] = bias * t;
    s[0] = bias * (1.0 - t * t) / otaInputScale;
    s[1] = biasSlope * t;
    i[1] = bias;
    s[2] = 0.0;
    s[3] = biasSlope;
}

/** A rail clamp's current and slope at its voltage `v` (the device's rails in p). */
[[gnu::always_inline]] inline void railClampRow (const Device& d, double v, double* i, double* s) noexcept
{
    // Nearly always far inside both rails: nothing flows, and nothing need be divided.
    const double overHigh = v - d.p[0], underLow = d.p[1] - v;
    if (overHigh < softPlusFloor * clampKnee && underLow < softPlusFloor * clampKnee)
    {
        i[0] = s[0] = 0.0;
        return;
    }
    double up = 0.0, down = 0.0;
    const double above = softPlus (overHigh / clampKnee, up);
    const double below = softPlus (underLow / clampKnee, down);
    i[0] = clampSiemens * clampKnee * (above - below);
    s[0] = clampSiemens * (up + down);
}
} // namespace nq::dsp::circuit
