// The static tube equations and operating-point solvers of TriodeStage.
#include "nq/dsp/nonlinear/PowerTubeTransfer.h"
#include "nq/dsp/nonlinear/RootSearch.h"
#include "nq/dsp/nonlinear/TriodeStage.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::nonlinear
{
namespace
{
PentodeParameters pentodeOf (const TriodeParameters& t) noexcept { return { t.mu, t.ex, t.kg1, t.kg2, t.kp, t.kvb }; }

/** The plate current the solvers use: the triode law, or the pentode law at the screen voltage. */
double tubePlateCurrent (double vgk, double vp, const TriodeParameters& tube, double screenVolts) noexcept
{
    // The screen voltage is ignored for a triode, which is why solveScreenVolts may return 0 for
    // one.
    if (!tube.pentode)
        return TriodeStage::plateCurrent (vgk, vp, tube);
    return PowerTubeTransfer::plateCurrent (vgk, vp, screenVolts, pentodeOf (tube), {});
}

/** A pentode-wired tube's screen current: the cathode current the plate cannot take at a low plate
    voltage, plus the screen's own current. */
double screenCurrent (double vgk, double vp, const TriodeParameters& tube, double screenVolts) noexcept
{
    const auto p = pentodeOf (tube);
    // A plate at 1e9 V stands for one that takes all the current it can; what the real plate
    // voltage falls short of that goes to the screen.
    const double unclaimed = PowerTubeTransfer::plateCurrent (vgk, 1e9, screenVolts, p, {}) -
                             PowerTubeTransfer::plateCurrent (vgk, vp, screenVolts, p, {});
    return std::max (unclaimed, 0.0) + PowerTubeTransfer::screenCurrent (vgk, screenVolts, p, {});
}
} // namespace

// With the default constants, 200 V on the plate and -1.5 V on the grid give e = 1.52, softened to
// 1.72, then e1 = 0.57 and about 0.86 mA.
double TriodeStage::plateCurrent (double vgk, double vp, const TriodeParameters& t) noexcept
{
    if (!(vp > 0.0))
        return 0.0;
    double e = t.kp * (1.0 / t.mu + vgk / std::sqrt (t.kvb + vp * vp));
    // Above 30, log (1 + exp (e)) equals e to about 1e-13, and skipping it keeps exp from
    // overflowing.
    if (!(e > 30.0))
        e = std::log1p (std::exp (e));
    const double e1 = vp / t.kp * e;
    if (!(e1 > 0.0))
        return 0.0;
    return 2.0 * std::pow (e1, t.ex) / t.kg1;
}

// A smooth knee at -0.5 V followed by a 3/2 power law; slope is its exact derivative, hence 9e-4 =
// 1.5 * 6e-4. At v = 0.5 the current is 0.6 mA and the slope 0.9 mA per volt. Below about -3.4 V
// both are exactly 0.
double TriodeStage::gridCurrent (double v, double& slope) noexcept
{
    const double a = v + 0.5;
    const double b = a / 0.08;
    if (b < -36.0)
    {
        slope = 0.0;
        return 0.0;
    }
    double s = a, sigma = 1.0;
    if (!(b > 30.0))
    {
        const double eb = std::exp (b);
        s = 0.08 * std::log1p (eb);
        sigma = eb / (eb + 1.0);
    }
    slope = 9e-4 * std::sqrt (s) * sigma;
    return 6e-4 * s * std::sqrt (s);
}

// Finds where the plate resistor's current equals the tube's. Raising the plate voltage lowers the
// first and raises the second, so f falls from positive at 0 to zero or below at the supply, the
// order solveBracketed needs.
double TriodeStage::solvePlateVolts (double vg, double vk, const TriodeStageDesign& d, const TriodeParameters& tube,
                                     double screenVolts) noexcept
{
    const double vgk = vg - vk;
    auto f = [&] (double x)
    { return (d.supplyVolts - x) / d.plateResistorOhms - tubePlateCurrent (vgk, x, tube, screenVolts); };
    return solveBracketed (f, 0.0, d.supplyVolts, 1e-7);
}

// Each trial cathode voltage needs a full plate solve of its own. A higher cathode voltage makes
// the grid more negative and cuts the current, so g falls and the root is bracketed by 0 and the
// supply.
double TriodeStage::solveCathodeVolts (double vg, const TriodeStageDesign& d, const TriodeParameters& tube,
                                       double screenVolts) noexcept
{
    auto g = [&] (double vk)
    {
        const double vp = solvePlateVolts (vg, vk, d, tube, screenVolts);
        double ik = (d.supplyVolts - vp) / d.plateResistorOhms;
        if (tube.pentode)
            ik += screenCurrent (vg - vk, vp, tube, screenVolts);
        return ik * d.cathodeResistorOhms - vk;
    };
    return solveBracketed (g, 0.0, d.supplyVolts, 1e-8);
}

double TriodeStage::solveScreenVolts (const TriodeStageDesign& d, const TriodeParameters& tube) noexcept
{
    if (!tube.pentode)
        return 0.0;
    if (d.screenResistorOhms <= 0.0)
        return d.supplyVolts;
    // A third level of nesting: each trial screen voltage solves the cathode, which solves the
    // plate. The balance is taken at rest, with the grid at 0 V.
    auto h = [&] (double vs)
    {
        const double vk = solveCathodeVolts (0.0, d, tube, vs);
        const double vp = solvePlateVolts (0.0, vk, d, tube, vs);
        return d.supplyVolts - d.screenResistorOhms * screenCurrent (-vk, vp, tube, vs) - vs;
    };
    return solveBracketed (h, 0.0, d.supplyVolts, 1e-7);
}

// Takes the plate's change over a grid step of +-10 mV: a difference of 1.2 V over 0.02 V is a
// gain of 60, without its sign. A bypassed cathode is held at its resting voltage; otherwise it is
// solved again at both ends and its movement lowers the gain.
double TriodeStage::smallSignalGain (const TriodeStageDesign& d, const TriodeParameters& tube, bool bypassed,
                                     double vs) noexcept
{
    const double vk0 = solveCathodeVolts (0.0, d, tube, vs);
    const double kPlus = bypassed ? vk0 : solveCathodeVolts (0.01, d, tube, vs);
    const double kMinus = bypassed ? vk0 : solveCathodeVolts (-0.01, d, tube, vs);
    const double plus = solvePlateVolts (0.01, kPlus, d, tube, vs);
    const double minus = solvePlateVolts (-0.01, kMinus, d, tube, vs);
    return std::abs (plus - minus) / 0.02;
}

LongTailedPairPoint TriodeStage::longTailedPair (const LongTailedPairDesign& d, const TriodeParameters& tube) noexcept
{
    const double r1 = d.plateResistorOhms;
    const double r2 = d.otherPlateResistorOhms > 0.0 ? d.otherPlateResistorOhms : r1;
    const double average = (r1 + r2) / 2.0;
    const double rkt = d.cathodeResistorOhms + d.tailResistorOhms;

    // The upper bound is the current per tube at which no voltage is left between plate and
    // cathode, about 2.9 mA with the default circuit. Both tubes share the cathode path, hence the
    // factor 2. The tube's current falls as mid rises, so bisection closes in on the one current
    // that fits both.
    double lo = 0.0, hi = d.supplyVolts / (average + 2.0 * rkt);
    for (int i = 0; i < 80; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        const double ip =
            plateCurrent (-2.0 * mid * d.cathodeResistorOhms, d.supplyVolts - mid * average - 2.0 * mid * rkt, tube);
        (ip > mid ? lo : hi) = mid;
    }
    const double current = 0.5 * (lo + hi);

    LongTailedPairPoint point;
    point.plateAmps = current;
    point.plateVolts = d.supplyVolts - current * average;
    point.cathodeVolts = 2.0 * current * rkt;
    const double vgk = -2.0 * current * d.cathodeResistorOhms;
    const double vpk = point.plateVolts - point.cathodeVolts;
    const double gm = (plateCurrent (vgk + 0.001, vpk, tube) - plateCurrent (vgk - 0.001, vpk, tube)) / 0.002;
    const double plateSlope = (plateCurrent (vgk, vpk + 0.001, tube) - plateCurrent (vgk, vpk - 0.001, tube)) / 0.002;
    point.plateOhms = plateSlope > 0.0 ? 1.0 / plateSlope : 0.0;
    point.mu = gm * point.plateOhms;
    // Without a positive plate slope there is no plate resistance to divide by.
    if (point.plateOhms <= 0.0)
        return point; // both gains stay 0

    // The load lies in parallel for the signal only: 82k with 220k gives about 59.7k, while the
    // resting point above uses the bare resistors.
    auto loaded = [&] (double r) { return d.loadOhms > 0.0 ? r * d.loadOhms / (r + d.loadOhms) : r; };
    const double r1l = loaded (r1);
    const double r2l = loaded (r2);
    const double rp = point.plateOhms;
    const double mu = point.mu;
    // k is the share of the input that appears on the common cathodes. The driven tube sees the
    // remaining 1 - k and the other tube sees k, so with equal loads k stays below 0.5 and the
    // driven side has the larger gain; a longer tail brings the two closer.
    const double k = (mu * rkt / (rp + r1l)) / (1.0 + mu * rkt * (1.0 / (rp + r1l) + 1.0 / (rp + r2l)));
    point.drivenGain = (1.0 - k) * mu * r1l / (rp + r1l);
    point.otherGain = k * mu * r2l / (rp + r2l);
    return point;
}
} // namespace nq::dsp::nonlinear
