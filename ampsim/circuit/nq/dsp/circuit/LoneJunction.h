#pragma once

#include "nq/dsp/circuit/LoneJunctionTable.h"

#include <cmath>
#include <cstdint>
#include <span>

namespace nq::dsp::circuit
{
/** The voltage across a junction that is the only nonlinear device of a linear circuit: a diode, or
    a back-to-back pair (its second diode at minus the first's voltage), at a port whose linear
    surroundings give v = open - ownGain i(v) - crossedGain iReverse(v) for the sample's open voltage.
    Shockley's law, continued straight far into conduction, as the ports' solver has it.

    A sample first asks the conducting diode's table (LoneJunctionTable: its root alone, scaled), then
    for a pair takes one Newton step for the other diode's current from there; the answer stands
    when the table's error and the step's own bound are within the tolerance. Otherwise it starts
    from the last sample moved along its slope by the open voltage's change (after a restart, from
    the dominant diode's closed form, Wright's omega), and one Newton step then mostly ends it: the
    step is taken as the answer once its own error bound (the curvature over the slope times the
    step squared) is within the tolerance. Otherwise Newton carries on inside the bracket between 0
    and the open voltage, where the root lies. Allocates nothing. */
class LoneJunction
{
public:
    /** The junction's saturation current and thermal voltage (the emission coefficient in it), and
        whether it is a back-to-back pair. Forgets the last sample. */
    void setLaw (double saturationCurrent, double thermalVolts, bool pair) noexcept;

    /** The port's gain to its own current and (for a pair) to the reverse diode's; a knob move
        changes them. Cheap: the samples take them as they come. */
    void setGain (double own, double crossed) noexcept
    {
        crossed = isPair ? crossed : 0.0;
        if (own == ownGain && crossed == crossedGain)
            return;
        ownGain = own;
        crossedGain = crossed;
        scaleGains();
    }

    /** Forgets the last sample (after a handover from another model): the next starts from the
        closed form. */
    void restart() noexcept { tangentReady = false; }

    /** Solves the junction for this open voltage to within `tolerance` volts, in at most `maxSteps`
        Newton steps, each counted in `steps`. False (the last answer kept) when the open voltage is
        not finite, the gains do not have their signs (own >= 0, crossed <= 0) or it does not converge. */
    [[gnu::always_inline]] bool solve (double open, double tolerance, int maxSteps, std::int64_t& steps) noexcept
    {
        // The table's answer mostly stands; it is tried here, where the caller's values sit in registers.
        if (!(gainsUsable && std::isfinite (open)))
            return false;
        if (maxSteps > 0 && table != nullptr && solveFromTable (open, tolerance))
        {
            ++steps;
            return true;
        }
        return solveByNewton (open, tolerance, maxSteps, steps);
    }

    /** The last answer: the junction's voltage, the forward diode's current and (pair) the reverse
        diode's, at -voltage. */
    double voltage() const noexcept { return volts; }
    double forwardCurrent() const noexcept { return currents[0]; }
    double reverseCurrent() const noexcept { return currents[1]; }
    /** The diodes' currents as ports: the forward one's, then (pair) the reverse one's. */
    std::span<const double> currentsAtPorts() const noexcept { return { currents, isPair ? 2u : 1u }; }
    /** The diodes' slopes to their own voltages at the last answer: is e^(v / vt) / vt, from the currents. */
    void currentSlopes (double& forward, double& reverse) const noexcept
    {
        forward = (currents[0] + is) * inverseThermal;
        reverse = (currents[1] + is) * inverseThermal;
    }

    /** The root of x + a (e^x - 1) = u for a >= 0, through Wright's omega: one diode behind a
        resistance, in units of the thermal voltage. For any finite u and a; exact to rounding. */
    static double diodeClosedForm (double u, double a) noexcept;

    // Past this many thermal voltages the law runs straight on (as junctionCurrent has it).
    static constexpr double straightExponent = 80.0;
    // A Newton step is taken as the answer by its error bound only while it is this short against
    // the thermal voltage: along it the slopes then grow by a factor of at most e^0.1.
    static constexpr double boundedStep = 0.1;
    // Over up to 1.2 such steps the diodes' slopes grow by less than this (e^0.12 is 1.1275); and
    // with Newton's error within a tenth of the step, the distance to the root squared is within
    // this of the step's squared.
    static constexpr double curvatureGrowth = 1.15;
    static constexpr double distanceMargin = 1.5;

private:
    /** The law at one voltage: the currents, their slopes, the gains times the slopes and the
        inverse of the equation's slope (1 plus those). */
    struct Point
    {
        double forward = 0.0, reverse = 0.0, forwardSlope = 0.0, reverseSlope = 0.0;
        double slopes = 0.0, inverseSlope = 1.0;
    };

    Point evaluate (double v) const noexcept;

    /** The junction seen from one of its diodes conducting (the forward one, or a pair's reverse one
        with the voltage turned round): that diode's resistance scaled as the table has it (a, its log
        and its inverse), the other's (b), the sign of the voltage, and where each current goes.
        Usable only where a is positive and its log finite. */
    struct Scaled
    {
        double a = 0.0, logA = 0.0, inverseA = 0.0, b = 0.0, ab = 0.0, volts = 0.0;
        int conducting = 0, blocking = 2; // in `currents`
        bool usable = false;
    };
    void scaleGains() noexcept;
    /** The sample from the table; false (nothing moved) where it does not reach or its bound is not
        within the tolerance. */
    [[gnu::always_inline]] bool solveFromTable (double open, double tolerance) noexcept;
    /** The sample by Newton from the last one's tangent (or the closed form), inside the bracket. */
    bool solveByNewton (double open, double tolerance, int maxSteps, std::int64_t& steps) noexcept;

    /** Where Newton starts without a last sample: the closed form of the diode that conducts at
        this open voltage, the other one left out. */
    double closedFormStart (double open) const noexcept;

    double is = 0.0, thermal = 1.0, inverseThermal = 1.0;
    bool isPair = false;
    double ownGain = 0.0, crossedGain = 0.0;
    bool gainsUsable = true; // whether the gains have their signs and are finite
    const LoneJunctionTable* table = nullptr;
    double tableError = 0.0; // the table's error bound, in thermal voltages
    Scaled sides[2]; // the forward diode conducting, the reverse one
    double volts = 0.0;
    double currents[3] {}; // the forward diode's, the reverse one's, and a place for none
    // The last sample's open voltage and the inverse of the slope of its equation.
    double lastOpen = 0.0, lastInverseSlope = 0.0;
    bool tangentReady = false;
};

inline bool LoneJunction::solveFromTable (double open, double tolerance) noexcept
{
    // In units of the thermal voltage, with the conducting diode forward (a pair's reverse one
    // turned round for an open voltage below 0): x + a (e^x - 1) - b (e^-x - 1) = u, the root
    // between 0 and u. The table gives x0, the root without b's diode, and a e^x0 from it.
    const double scaledOpen = open * inverseThermal;
    const Scaled& d = sides[isPair && scaledOpen < 0.0 ? 1 : 0];
    if (!d.usable)
        return false;
    const double z = std::abs (scaledOpen) + d.a + d.logA;
    double t = 0.0;
    if (!table->lookup (isPair ? z : scaledOpen + d.a + d.logA, t))
        return false;
    const double x0 = t - d.logA;
    const double grown = (isPair ? z : scaledOpen + d.a + d.logA) - t; // a e^x0
    // Past the straight continuation the law is not the table's.
    if (!(x0 <= straightExponent))
        return false;
    if (!isPair)
    {
        if (tableError * thermal > tolerance)
            return false;
        volts = thermal * x0;
        currents[0] = is * (grown * d.inverseA - 1.0);
        lastInverseSlope = 1.0 / (1.0 + grown);
        lastOpen = open;
        tangentReady = true;
        return true;
    }
    // One Newton step from x0 takes in the other diode: there the equation's value is
    // b (1 - e^-x0) and its slope 1 + a e^x0 + b e^-x0. The step's error is the curvature (at
    // most a e^x + b e^-x, which a step under a tenth grows by less than curvatureGrowth
    // between x0 and the root) over twice that slope, times the distance to the root squared,
    // within distanceMargin of the step's squared while that error stays a tenth of the step.
    // With b e^-x0 as a b over a e^x0, the slope's inverse, the step and the curvature over the slope
    // share one division (the currents' e^-x0 takes the other, off the answer's path).
    if (!(grown > 0.0))
        return false;
    const double shrunk = d.a / grown; // e^-x0
    const double ab = d.ab;
    const double over = 1.0 / (grown * (1.0 + grown) + ab);
    const double inverseSlope = grown * over;
    const double step = d.b * (grown - d.a) * over;
    const double size = std::abs (step);
    const double reach = (0.5 * curvatureGrowth) * (grown * grown + ab) * over * size;
    const double bound = distanceMargin * reach * size + 2.0 * tableError;
    if (!(size <= boundedStep && reach <= 0.1 && bound * thermal <= tolerance))
        return false;
    // The currents follow the step along their slopes.
    currents[d.conducting] = is * (grown * d.inverseA * (1.0 - step) - 1.0);
    currents[d.blocking] = is * (shrunk * (1.0 + step) - 1.0);
    volts = d.volts * (x0 - step);
    lastInverseSlope = inverseSlope;
    lastOpen = open;
    tangentReady = true;
    return true;
}

} // namespace nq::dsp::circuit
