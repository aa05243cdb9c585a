#include "nq/dsp/circuit/DeviceEquations.h"

#include "nq/dsp/core/PolynomialMath.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::circuit
{
namespace
{
constexpr double otaInputScale = 2.0 * thermalVoltage; // the tanh of a bipolar pair spans 2 VT
constexpr double maxExponent = 80.0;
// Below this a junction's exponential is under 1e-304 of its saturation current: nothing.
constexpr double minExponent = -700.0;

// The clamp at an OTA's rails: a stiff, smooth conductance past each rail.
constexpr double clampSiemens = 0.1;
constexpr double clampKnee = 0.05; // volts

// Below this a clamp's softplus is under 2e-22 (a current under 1e-24 A): none at all, as far
// from its rail as a clamp nearly always is.
constexpr double softPlusFloor = -50.0;

// Below this the odd series of tanh to its 13th power is within rounding; above it the inline
// exponential form is. A switching stage (a comparator, an LFO's Schmitt trigger) decides its
// moment on inputs near zero, where that form alone would lose the low digits of tanh.
constexpr double tanhSeriesEnd = 0.125;

[[gnu::always_inline]] inline double tanhOf (double y) noexcept
{
    if (std::abs (y) < tanhSeriesEnd)
    {
        const double z = y * y;
        return y * (1.0 + z * (-1.0 / 3.0 + z * (2.0 / 15.0 + z * (-17.0 / 315.0 + z * (62.0 / 2835.0 + z * (-1382.0 / 155925.0 + z * (21844.0 / 6081075.0)))))));
    }
    return poly::tanh (y);
}

using poly::Doubles;

/** tanhOf of two lanes, each as tanhOf gives it (a lane that is not a number stays one). */
[[gnu::always_inline]] inline Doubles tanhOf (Doubles y) noexcept
{
    const Doubles z = y * y;
    const Doubles series = y * (1.0 + z * (-1.0 / 3.0 + z * (2.0 / 15.0 + z * (-17.0 / 315.0 + z * (62.0 / 2835.0 + z * (-1382.0 / 155925.0 + z * (21844.0 / 6081075.0)))))));
    const Doubles full = poly::tanh (y);
    const Doubles size = y < 0.0 ? -y : y;
    const Doubles t = size < tanhSeriesEnd ? series : full;
    return y == y ? t : y;
}

double softPlus (double x, double& slope) noexcept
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
    return std::log1p (e);
}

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

/** An op-amp's input device and its output device (the next one), their two tanh side by side. */
[[gnu::always_inline]] inline void opamp (const Device* d, const double* v, double* i, double* s) noexcept
{
    const Device &in = d[0], &out = d[1];
    const double limit = in.p[1], half = out.p[2];
    const double inputVolts = v[in.firstPort], innerVolts = v[out.firstPort];
    const Doubles t = tanhOf (Doubles { inputVolts, innerVolts } * Doubles { in.tanhScale, out.tanhScale });
    i[in.firstPort] = limit * t[0];
    s[in.slopeOffset] = in.p[0] * (1.0 - t[0] * t[0]);
    i[out.firstPort] = out.p[0] * (out.p[1] + half * t[1]);
    s[out.slopeOffset] = out.p[0] * (1.0 - t[1] * t[1]);
}

/** N-channel drain current for vds >= 0 and its slopes to vgs and vds. */
[[gnu::always_inline]] inline double channelCurrent (double beta, double pinch, double lambda, double vgs, double vds, double& dg,
                                                     double& dd) noexcept
{
    const double overdrive = vgs + pinch;
    if (overdrive <= 0.0)
    {
        dg = dd = 0.0;
        return 0.0;
    }
    const double modulation = 1.0 + lambda * vds;
    if (vds < overdrive)
    {
        const double core = beta * (2.0 * overdrive * vds - vds * vds);
        dg = 2.0 * beta * vds * modulation;
        dd = 2.0 * beta * (overdrive - vds) * modulation + lambda * core;
        return core * modulation;
    }
    const double core = beta * overdrive * overdrive;
    dg = 2.0 * beta * overdrive * modulation;
    dd = lambda * core;
    return core * modulation;
}

/** Drain current of either polarity of channel and voltage, as a symmetric
    device: for a negative vds the drain and source swap roles. */
[[gnu::always_inline]] inline double jfetCurrent (const Device& d, double vgs, double vds, double& dg, double& dd) noexcept
{
    const double sign = d.p[3];
    const double g = sign * vgs, s = sign * vds;
    double current = 0.0;
    if (s >= 0.0)
        current = channelCurrent (d.p[0], d.p[1], d.p[2], g, s, dg, dd);
    else
    {
        double fg = 0.0, fd = 0.0;
        current = -channelCurrent (d.p[0], d.p[1], d.p[2], g - s, -s, fg, fd);
        dg = -fg;
        dd = fg + fd;
    }
    // The slopes of sign * f (sign * v) are the plain slopes of f.
    return sign * current;
}
} // namespace

double junctionCurrent (double is, double thermalVolts, double v, double& slope) noexcept
{
    return junction (is, 1.0 / thermalVolts, v, slope);
}

namespace
{
[[gnu::always_inline]] inline void evaluateOne (const Device& d, const double* v, double* i, double* s) noexcept
{
    switch (d.type)
    {
        case DeviceType::diode: i[0] = junction (d.p[0], d.inverseThermal, v[0], s[0]); return;
        case DeviceType::bjt:
        {
            double forward = 0.0, reverse = 0.0, forwardSlope = 0.0, reverseSlope = 0.0;
            junctions (d.p[0], d.inverseThermal, v, forward, reverse, forwardSlope, reverseSlope);
            // The collector-base leakage flows like a second, leakier collector
            // junction; it is carried by the two junction currents' rows. Its exponential is
            // the reverse junction's, scaled. (Worked out in registers, then stored once.)
            const bool leaks = d.p[2] > 0.0;
            const double leakSlope = leaks ? d.leakScale * reverseSlope : 0.0;
            const double leak = leaks ? d.leakScale * reverse : 0.0;
            i[0] = forward + d.p[3] * leak;
            i[1] = reverse + d.p[4] * leak;
            s[0] = forwardSlope;
            s[1] = d.p[3] * leakSlope;
            s[2] = 0.0;
            s[3] = reverseSlope + d.p[4] * leakSlope;
            return;
        }
        case DeviceType::ota:
        {
            const double t = tanhOf (v[0] / otaInputScale);
            s[0] = d.p[0] * (1.0 - t * t) / otaInputScale;
            i[0] = d.p[0] * t;
            return;
        }
        case DeviceType::selfBiasedOta:
        {
            double biasSlope = 0.0;
            const double bias = junction (d.p[0], d.inverseThermal, v[1], biasSlope);
            const double t = tanhOf (v[0] / otaInputScale);
            i[0] = bias * t;
            s[0] = bias * (1.0 - t * t) / otaInputScale;
            s[1] = biasSlope * t;
            i[1] = bias;
            s[2] = 0.0;
            s[3] = biasSlope;
            return;
        }
        case DeviceType::railClamp:
        {
            // Nearly always far inside both rails: nothing flows, and nothing need be divided.
            const double overHigh = v[0] - d.p[0], underLow = d.p[1] - v[0];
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
            return;
        }
        case DeviceType::jfet:
        {
            i[0] = 0.0;
            s[0] = s[1] = 0.0;
            i[1] = jfetCurrent (d, v[0], v[1], s[2], s[3]);
            return;
        }
        case DeviceType::opampInput:
        {
            const double limit = d.p[1];
            const double t = tanhOf (v[0] * d.tanhScale);
            i[0] = limit * t;
            s[0] = d.p[0] * (1.0 - t * t);
            return;
        }
        case DeviceType::opampOutput:
        {
            const double half = d.p[2];
            const double t = tanhOf (v[0] * d.tanhScale);
            i[0] = d.p[0] * (d.p[1] + half * t);
            s[0] = d.p[0] * (1.0 - t * t);
            return;
        }
        case DeviceType::diodePair:
        {
            const double is = d.p[0], vt = d.p[1];
            const double exponent = v[0] * d.inverseThermal;
            s[1] = s[2] = 0.0;
            if (v[1] == -v[0] && std::abs (exponent) <= maxExponent)
            {
                // The two exponentials side by side, in place of one and its reciprocal: no
                // division waits on the other.
                const Doubles e = poly::exp (Doubles { exponent, -exponent });
                const Doubles current = is * (e - 1.0);
                const Doubles slopes = (is * d.inverseThermal) * e;
                i[0] = current[0];
                i[1] = current[1];
                s[0] = slopes[0];
                s[3] = slopes[1];
                return;
            }
            i[0] = junctionCurrent (is, vt, v[0], s[0]);
            i[1] = junctionCurrent (is, vt, v[1], s[3]);
            return;
        }
        case DeviceType::photocell:
            i[0] = d.p[0] * v[0];
            s[0] = d.p[0];
            return;
    }
}
} // namespace

void prepareDevice (Device& d) noexcept
{
    d.inverseThermal = 1.0 / d.p[1];
    d.leakScale = d.p[2] / d.p[0];
    d.tanhScale = d.type == DeviceType::opampInput ? d.p[0] / d.p[1] : 1.0 / d.p[2];
}

void evaluateDevice (const Device& d, const double* v, double* i, double* s) noexcept
{
    Device prepared = d;
    prepareDevice (prepared);
    evaluateOne (prepared, v, i, s);
}

namespace
{
[[gnu::always_inline]] inline void evaluateAll (std::span<const Device> devices, const double* v, double* i, double* s) noexcept
{
    for (std::size_t k = 0; k < devices.size(); ++k)
    {
        const Device& d = devices[k];
        if (d.opampFirst)
        {
            opamp (&d, v, i, s);
            ++k; // the output device; its clamp follows as any device
            continue;
        }
        const auto first = static_cast<std::size_t> (d.firstPort);
        evaluateOne (d, v + first, i + first, s + static_cast<std::size_t> (d.slopeOffset));
    }
}

void evaluateBaseline (std::span<const Device> devices, const double* v, double* i, double* s) noexcept
{
    evaluateAll (devices, v, i, s);
}

// The same operations in AVX2's three-operand instructions, blends and 64-bit lane compares, with no
// fused multiply-add: the same values.
__attribute__ ((target ("avx2"))) void evaluateAvx2 (std::span<const Device> devices, const double* v, double* i,
                                                     double* s) noexcept
{
    evaluateAll (devices, v, i, s);
}

// Set when the program loads (false before: the baseline pass).
const bool processorRunsAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
} // namespace

void evaluateDevices (std::span<const Device> devices, const double* v, double* i, double* s, bool wide) noexcept
{
    if (wide && processorRunsAvx2)
        evaluateAvx2 (devices, v, i, s);
    else
        evaluateBaseline (devices, v, i, s);
}

void evaluateOutputStage (std::span<const Device> stageAndClamp, double v, double* i, double* s) noexcept
{
    const Device& stage = stageAndClamp[0];
    const Device& clamp = stageAndClamp[1];
    const double y = v * stage.tanhScale;
    const double overHigh = v - clamp.p[0], underLow = clamp.p[1] - v;
    const bool high = overHigh >= softPlusFloor * clampKnee, low = underLow >= softPlusFloor * clampKnee;
    if (high == low || std::abs (y) < tanhSeriesEnd)
    {
        // Far inside both rails (or not a number): the clamp passes nothing, as the devices give it.
        const double voltages[maxDevicePorts] { v, v };
        double currents[maxDevicePorts] {}, slopes[maxDevicePorts * maxDevicePorts] {};
        evaluateOne (stage, voltages, currents, slopes);
        i[0] = currents[0];
        s[0] = slopes[0];
        evaluateOne (clamp, voltages, currents, slopes);
        i[1] = currents[0];
        s[1] = slopes[0];
        return;
    }
    // Against one rail: the stage's tanh and the clamp's softplus from one two-lane exp and one
    // two-lane division.
    const double x = (high ? overHigh : underLow) / clampKnee;
    const Doubles e = poly::exp (Doubles { 2.0 * std::min (std::abs (y), 20.0), std::min (x, 30.0) });
    const Doubles q = Doubles { e[0] - 1.0, e[1] } / Doubles { e[0] + 1.0, 1.0 + e[1] };
    const double t = std::copysign (q[0], y);
    i[0] = stage.p[0] * (stage.p[1] + stage.p[2] * t);
    s[0] = stage.p[0] * (1.0 - t * t);
    const double softPlusValue = x > 30.0 ? x : poly::log (1.0 + e[1]);
    i[1] = clampSiemens * clampKnee * (high ? softPlusValue : -softPlusValue);
    s[1] = clampSiemens * (x > 30.0 ? 1.0 : q[1]);
}

} // namespace nq::dsp::circuit
