#include "nq/dsp/circuit/DeviceEquations.h"

#include "nq/dsp/circuit/DiodeChainTable.h"

#include "nq/dsp/circuit/JfetLanes.h"
#include "nq/dsp/circuit/JunctionEquations.h"
#include "nq/dsp/circuit/OtaEquations.h"
#include "nq/dsp/circuit/OtaLanes.h"

#include "nq/dsp/core/PolynomialMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace nq::dsp::circuit
{
namespace
{
using namespace junctionlaw;
using namespace nq::dsp::circuit;
using dsp::circuit::tanhOf; // beside the two-lane form below

using poly::Doubles;

/** tanhOf of two lanes, each as tanhOf gives it (a lane that is not a number stays one). */
[[gnu::always_inline]] inline Doubles tanhOf (Doubles y) noexcept
{
    const Doubles z = y * y;
    const Doubles series =
        y * (1.0 +
             z * (-1.0 / 3.0 +
                  z * (2.0 / 15.0 + z * (-17.0 / 315.0 +
                                         z * (62.0 / 2835.0 + z * (-1382.0 / 155925.0 + z * (21844.0 / 6081075.0)))))));
    const Doubles full = poly::tanh (y);
    const Doubles size = y < 0.0 ? -y : y;
    const Doubles t = size < tanhSeriesEnd ? series : full;
    return y == y ? t : y;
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
[[gnu::always_inline]] inline double channelCurrent (double beta, double pinch, double lambda, double vgs, double vds,
                                                     double& dg, double& dd) noexcept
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
[[gnu::always_inline]] inline double jfetCurrent (const Device& d, double vgs, double vds, double& dg,
                                                  double& dd) noexcept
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
            bjtRows (d, forward, reverse, forwardSlope, reverseSlope, i, s);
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
            selfBiasedOtaRows (bias, biasSlope, tanhOf (v[0] / otaInputScale), i, s);
            return;
        }
        case DeviceType::railClamp: railClampRow (d, v[0], i, s); return;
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
        case DeviceType::diodeChain: i[0] = d.chain->current (v[0], s[0]); return;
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
/** Two self-biased OTAs (a phaser's stages side by side): both bias pins' exponentials and both
    inputs' tanh from one pass of four, each value as the device's own evaluation gives it. False
    (nothing written) where a pin is past the straight-line continuation. */
[[gnu::always_inline]] inline bool otaPair (const Device& a, const Device& b, const double* v, double* i,
                                            double* s) noexcept
{
    const auto firstA = static_cast<std::size_t> (a.firstPort), firstB = static_cast<std::size_t> (b.firstPort);
    const double* va = v + firstA;
    const double* vb = v + firstB;
    const double pinA = va[1] * a.inverseThermal, pinB = vb[1] * b.inverseThermal;
    if (pinA > maxExponent || pinB > maxExponent)
        return false;
    const Doubles y = Doubles { va[0], vb[0] } / otaInputScale;
    const Doubles size = y < 0.0 ? -y : y;
    const Doubles magnitude = size < 20.0 ? size : 20.0; // tanh 20 is 1 in double
    const Quad exponent { pinA, pinB, 2.0 * magnitude[0], 2.0 * magnitude[1] };
    const Quad e = expOfFour (exponent < minExponent ? Quad {} + minExponent : exponent);
    const Doubles lifted { e[2], e[3] };
    const Doubles full = (lifted - 1.0) / (lifted + 1.0);
    const Doubles z = y * y;
    const Doubles series =
        y * (1.0 +
             z * (-1.0 / 3.0 +
                  z * (2.0 / 15.0 + z * (-17.0 / 315.0 +
                                         z * (62.0 / 2835.0 + z * (-1382.0 / 155925.0 + z * (21844.0 / 6081075.0)))))));
    const Doubles t = size < tanhSeriesEnd ? series : (y < 0.0 ? -full : full);
    // Both devices' rows in two lanes, each as selfBiasedOtaRows works it out: one division for the
    // two input slopes, where one each waited on the divider behind the tanh's.
    const Doubles is { a.p[0], b.p[0] }, pinExp { e[0], e[1] };
    const Doubles scale = is * Doubles { a.inverseThermal, b.inverseThermal };
    const Doubles bias = is * (pinExp - 1.0), biasSlope = scale * pinExp;
    const Doubles current = bias * t, inputSlope = bias * (1.0 - t * t) / otaInputScale, pinSlope = biasSlope * t;
    const auto write = [&] (std::size_t lane, double* currents, double* slopes) noexcept
    {
        currents[0] = current[lane];
        slopes[0] = inputSlope[lane];
        slopes[1] = pinSlope[lane];
        currents[1] = bias[lane];
        slopes[2] = 0.0;
        slopes[3] = biasSlope[lane];
    };
    write (0, i + firstA, s + static_cast<std::size_t> (a.slopeOffset));
    write (1, i + firstB, s + static_cast<std::size_t> (b.slopeOffset));
    return true;
}

/** Two JFETs (a phaser's stages side by side) in two lanes. True: a pair of them always goes side by side. */
[[gnu::always_inline]] inline bool jfetPair (const Device& a, const Device& b, const double* v, double* i,
                                             double* s) noexcept
{
    const Device* const devices[2] = { &a, &b };
    jfetLanes<Doubles> (devices, v, i, s);
    return true;
}

template <bool pairs>
[[gnu::always_inline]] inline void evaluateAll (std::span<const Device> devices, const double* v, double* i,
                                                double* s) noexcept
{
    for (std::size_t k = 0; k < devices.size(); ++k)
    {
        const Device& d = devices[k];
        if (d.sideBySide == Device::SideBySide::opampStages)
        {
            opamp (&d, v, i, s);
            ++k; // the output device; its clamp follows as any device
            continue;
        }
        if constexpr (pairs)
        {
            if (d.sideBySide == Device::SideBySide::otaQuad)
            {
                const Device* const four[4] = { &d, &devices[k + 1], &devices[k + 2], &devices[k + 3] };
                otaLanes (four, v, i, s);
                k += 3;
                continue;
            }
            // Two pairs of JFETs in a row (a phaser's four stages) in the four lanes of one pass.
            if (d.sideBySide == Device::SideBySide::jfets && k + 3 < devices.size() &&
                devices[k + 2].sideBySide == Device::SideBySide::jfets)
            {
                const Device* const four[4] = { &d, &devices[k + 1], &devices[k + 2], &devices[k + 3] };
                jfetLanes<Quad> (four, v, i, s);
                k += 3;
                continue;
            }
            if (d.sideBySide != Device::SideBySide::none &&
                (d.sideBySide == Device::SideBySide::jfets ? jfetPair (d, devices[k + 1], v, i, s)
                                                           : otaPair (d, devices[k + 1], v, i, s)))
            {
                ++k;
                continue;
            }
        }
        const auto first = static_cast<std::size_t> (d.firstPort);
        // Two transistors or diode pairs in a row: their four exponentials in one pass.
        double x[4];
        if (k + 1 < devices.size() && twoExponents (d, v + first, x))
        {
            const Device& next = devices[k + 1];
            const auto nextFirst = static_cast<std::size_t> (next.firstPort);
            if (twoExponents (next, v + nextFirst, x + 2))
            {
                const Quad exponent { x[0], x[1], x[2], x[3] };
                const Quad e = expOfFour (exponent < minExponent ? Quad {} + minExponent : exponent);
                const auto finish =
                    [] (const Device& device, double a, double b, double* currents, double* slopes) noexcept
                {
                    if (device.type == DeviceType::bjt)
                        finishBjt (device, a, b, currents, slopes);
                    else
                        finishDiodePair (device, a, b, currents, slopes);
                };
                finish (d, e[0], e[1], i + first, s + static_cast<std::size_t> (d.slopeOffset));
                finish (next, e[2], e[3], i + nextFirst, s + static_cast<std::size_t> (next.slopeOffset));
                ++k;
                continue;
            }
        }
        evaluateOne (d, v + first, i + first, s + static_cast<std::size_t> (d.slopeOffset));
    }
}

template <bool pairs>
void evaluateBaseline (std::span<const Device> devices, const double* v, double* i, double* s) noexcept
{
    evaluateAll<pairs> (devices, v, i, s);
}

// The same operations in AVX2's three-operand instructions, blends and 64-bit lane compares, with no
// fused multiply-add: the same values.
template <bool pairs>
__attribute__ ((target ("avx2"))) void evaluateAvx2 (std::span<const Device> devices, const double* v, double* i,
                                                     double* s) noexcept
{
    evaluateAll<pairs> (devices, v, i, s);
}

// Set when the program loads (false before: the baseline pass).
const bool processorRunsAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
} // namespace

bool setOtaQuadsSideBySide (std::span<Device> devices) noexcept
{
    const auto lone = [&devices] (std::size_t k)
    { return devices[k].type == DeviceType::ota && devices[k].sideBySide == Device::SideBySide::none; };
    bool any = false;
    for (std::size_t k = 0; k + 3 < devices.size(); ++k)
        if (lone (k) && lone (k + 1) && lone (k + 2) && lone (k + 3))
        {
            devices[k].sideBySide = Device::SideBySide::otaQuad;
            any = true;
            k += 3;
        }
    return any;
}

void evaluateDevices (std::span<const Device> devices, const double* v, double* i, double* s, bool wide,
                      bool sideBySide) noexcept
{
    // Apart, so that a circuit with no pairs (an Ondrel filter's) keeps its loop as it was.
    const bool avx2 = wide && processorRunsAvx2;
    if (sideBySide)
    {
        if (avx2)
            evaluateAvx2<true> (devices, v, i, s);
        else
            evaluateBaseline<true> (devices, v, i, s);
    }
    else if (avx2)
        evaluateAvx2<false> (devices, v, i, s);
    else
        evaluateBaseline<false> (devices, v, i, s);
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

OutputStageBend outputStageBend (std::span<const Device> stageAndClamp, double v, const double* slopes, double g0,
                                 double g1) noexcept
{
    const Device& stage = stageAndClamp[0];
    const Device& clamp = stageAndClamp[1];
    OutputStageBend b;
    // Both bends are of the form sech^2: i0'' = -2 ts p0 t (1 - t^2), i1'' = (G / knee) s (1 - s) with
    // s the clamp's logistic, s (1 - s) = sech^2 (x / 2) / 4; and sech^2 (y - a) <= e^(2 |a|) sech^2 (y).
    b.tanhRate = 2.0 * std::abs (stage.tanhScale);
    b.clampRate = 1.0 / clampKnee;
    // The growth is bounded as 1 + z + z^2 (at least e^z up to z = 1).
    const double reach = std::min (1.0 / b.tanhRate, clampKnee);
    const double floorVolts = softPlusFloor * clampKnee - reach;
    if (!(reach > 0.0) || (v - clamp.p[0] >= floorVolts && clamp.p[1] - v >= floorVolts))
        return b;
    const double logistic = slopes[1] / clampSiemens;
    // The clamp taken as its straight line past 30 knees bends by e^-30 or less there; the floor also
    // covers the rounding of 1 - s near 1.
    const double clampShare = std::max (logistic * (1.0 - logistic), 1.0e-13);
    b.tanhBend = std::abs (g0) * b.tanhRate * std::abs (slopes[0]);
    b.clampBend = std::abs (g1) * b.clampRate * clampSiemens * clampShare;
    // The inline exp, log and tanh stray by 1e-14 relative, and the log by 2e-11 absolute.
    b.roughness = 1.0e-10 * (std::abs (g0 * stage.p[0] * stage.p[2]) + std::abs (g1) * clampSiemens * clampKnee);
    if (std::isfinite (b.tanhBend) && std::isfinite (b.clampBend) && std::isfinite (b.roughness))
        b.reach = reach;
    return b;
}

} // namespace nq::dsp::circuit
