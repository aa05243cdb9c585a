#include "nq/dsp/circuit/LoneJunction.h"

#include "nq/dsp/circuit/DeviceEquations.h"
#include "nq/dsp/core/PolynomialMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nq::dsp::circuit
{
namespace
{
/** The forward diode's current and slope at v, and for a pair the reverse one's (at -v, its slope
    to its own voltage). */
[[gnu::always_inline]] inline void loneJunctionLaw (double is, double inverseThermal, bool pair, double v,
                                                    double& forward, double& reverse, double& forwardSlope,
                                                    double& reverseSlope) noexcept
{
    const double x = v * inverseThermal;
    if (std::abs (x) > LoneJunction::straightExponent)
    {
        forward = junctionCurrent (is, 1.0 / inverseThermal, v, forwardSlope);
        reverse = pair ? junctionCurrent (is, 1.0 / inverseThermal, -v, reverseSlope) : 0.0;
        if (!pair)
            reverseSlope = 0.0;
        return;
    }
    if (!pair)
    {
        const double e = poly::exp (x);
        forward = is * (e - 1.0);
        forwardSlope = is * inverseThermal * e;
        reverse = reverseSlope = 0.0;
        return;
    }
    // Both diodes' exponentials in the two lanes of one.
    const poly::Doubles e = poly::exp (poly::Doubles { x, -x });
    forward = is * (e[0] - 1.0);
    forwardSlope = is * inverseThermal * e[0];
    reverse = is * (e[1] - 1.0);
    reverseSlope = is * inverseThermal * e[1];
}
} // namespace

void LoneJunction::setLaw (double saturationCurrent, double thermalVolts, bool pair) noexcept
{
    is = saturationCurrent;
    thermal = thermalVolts;
    inverseThermal = 1.0 / thermalVolts;
    isPair = pair;
    crossedGain = pair ? crossedGain : 0.0;
    volts = currents[0] = currents[1] = currents[2] = 0.0;
    tangentReady = false;
    table = &LoneJunctionTable::instance();
    tableError = table->errorBound();
    scaleGains();
}

void LoneJunction::scaleGains() noexcept
{
    constexpr double largest = std::numeric_limits<double>::max();
    gainsUsable = ownGain >= 0.0 && ownGain <= largest && crossedGain <= 0.0 && crossedGain >= -largest;
    const auto scale = [this] (double gain, double otherGain, double sign, int conducting, int blocking)
    {
        Scaled s;
        s.a = gain * is * inverseThermal;
        s.logA = std::log (s.a);
        s.inverseA = 1.0 / s.a;
        s.b = otherGain * is * inverseThermal;
        s.ab = s.a * s.b;
        s.volts = sign * thermal;
        s.conducting = conducting;
        s.blocking = blocking;
        s.usable = s.a > 0.0 && std::isfinite (s.logA) && std::isfinite (s.inverseA);
        return s;
    };
    sides[0] = scale (ownGain, -crossedGain, 1.0, 0, isPair ? 1 : 2);
    sides[1] = isPair ? scale (-crossedGain, ownGain, -1.0, 1, 0) : Scaled {};
}

double LoneJunction::diodeClosedForm (double u, double a) noexcept
{
    if (!(a > 0.0))
        return u; // no current reaches the port's voltage
    // x = u + a - omega (ln a + u + a), with omega the root of omega + ln omega = z. Newton runs on
    // t = ln omega, the root of e^t + t = z: a rising convex function, so that from a start above
    // the root (z itself, or ln z past 1) each step comes down towards it and none overshoots.
    // Then x = t - ln a, which keeps the low digits where omega is nearly u + a.
    const double logA = std::log (a);
    const double z = logA + u + a;
    if (!std::isfinite (z))
        return u;
    double t = z > 1.0 ? std::log (z) : z;
    for (int k = 0; k < 64; ++k)
    {
        const double e = std::exp (t);
        const double step = (e + t - z) / (e + 1.0);
        if (!(step > 4.0e-16 * std::max (1.0, std::abs (t))))
            break;
        t -= step;
    }
    return t - logA;
}

double LoneJunction::closedFormStart (double open) const noexcept
{
    const double u = open * inverseThermal;
    if (!isPair || u >= 0.0)
        return thermal * diodeClosedForm (u, ownGain * is * inverseThermal);
    return -thermal * diodeClosedForm (-u, -crossedGain * is * inverseThermal);
}

[[gnu::always_inline]] inline LoneJunction::Point LoneJunction::evaluate (double v) const noexcept
{
    Point p;
    loneJunctionLaw (is, inverseThermal, isPair, v, p.forward, p.reverse, p.forwardSlope, p.reverseSlope);
    p.slopes = ownGain * p.forwardSlope - crossedGain * p.reverseSlope; // both terms >= 0
    p.inverseSlope = 1.0 / (1.0 + p.slopes);
    return p;
}

bool LoneJunction::solveByNewton (double open, double tolerance, int maxSteps, std::int64_t& steps) noexcept
{
    // v solves v = open - own i0 (v) - crossed i1 (v), with the pair's second current that of -v.
    // The right side falls as v rises (the port's own gain is positive, the pair's crossed one
    // not), so the root lies between 0 and the open voltage.
    double low = std::min (open, 0.0), high = std::max (open, 0.0);
    // From the last sample moved along its slope by the open voltage's change: mostly one step.
    double v = tangentReady ? volts + (open - lastOpen) * lastInverseSlope : closedFormStart (open);
    v = v >= low ? (v <= high ? v : high) : low; // a start not a number goes to the bracket's end
    for (int step = 0; step < maxSteps; ++step)
    {
        ++steps;
        const Point p = evaluate (v);
        const double residual = v - open + ownGain * p.forward + crossedGain * p.reverse;
        (residual > 0.0 ? high : low) = v;
        const double delta = residual * p.inverseSlope;
        double next = v - delta;
        const bool inside = next >= low && next <= high;
        // Newton's error after this step is the curvature over twice the slope times the step
        // squared; the curvature is at most the diodes' slopes over the thermal voltage (and grows
        // by at most e^0.1 along a step that short). Hence the step itself is the answer when
        // that bound is within the tolerance.
        const bool bounded = std::abs (delta) <= LoneJunction::boundedStep * thermal &&
                             p.slopes * p.inverseSlope * inverseThermal * delta * delta <= tolerance;
        if (!inside)
            next = 0.5 * (low + high);
        if ((inside && bounded) || std::abs (next - v) <= tolerance || high - low <= tolerance)
        {
            // The currents follow the last step along their slopes.
            currents[0] = p.forward + p.forwardSlope * (next - v);
            currents[1] = p.reverse - p.reverseSlope * (next - v);
            volts = next;
            lastOpen = open;
            lastInverseSlope = p.inverseSlope;
            tangentReady = true;
            return true;
        }
        v = next;
    }
    return false;
}

} // namespace nq::dsp::circuit
