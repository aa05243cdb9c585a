// The op-amps solved linear while they are far inside their current limit and their rails, and the
// hand-over of the history between that form and the full model.
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include "nq/dsp/core/PolynomialMath.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::circuit
{
namespace
{
// How far an op-amp may go on the linear model: its output stage's inner voltage as a share of the
// half swing between the rails, its input stage's drive as a share of the current limit (the
// argument of each stage's tanh). tanh bends by about a third of the square of its argument.
constexpr double linearOutputShare = 0.5;
constexpr double linearInputShare = 0.1;
// The full model hands back only once every op-amp is this much further inside, so that a signal
// about the bounds does not switch every sample.
constexpr double returnShare = 0.8;
// After the linear model was left, the full model keeps at least this many samples: a stage that
// swings into its rails each cycle would otherwise pay for a linear try and a handover each time.
constexpr int fullModelHold = 64;

bool hasOpAmps (const Topology& t) noexcept
{
    return std::any_of (t.elements.begin(), t.elements.end(), [] (const Element& e)
                        { return e.kind == operationalAmplifier; });
}

/** A lone junction's currents and slopes at v: the forward diode's, and for a pair the reverse one's
    (at -v, its slope to its own voltage); Shockley's law continued straight far into conduction. */
[[gnu::always_inline]] inline void loneJunctionCurrents (double is, double inverseThermal, bool pair, double v, double& forward,
                                                         double& reverse, double& forwardSlope, double& reverseSlope) noexcept
{
    const double x = v * inverseThermal;
    if (std::abs (x) > 80.0)
    {
        forward = junctionCurrent (is, 1.0 / inverseThermal, v, forwardSlope);
        reverse = pair ? junctionCurrent (is, 1.0 / inverseThermal, -v, reverseSlope) : 0.0;
        return;
    }
    const double e = poly::exp (x);
    forward = is * (e - 1.0);
    forwardSlope = is * inverseThermal * e;
    if (pair)
    {
        const double back = poly::exp (-x);
        reverse = is * (back - 1.0);
        reverseSlope = is * inverseThermal * back;
    }
}

template <typename ValueOf>
bool opAmpsInside (const CircuitStamps& stamps, double share, ValueOf&& valueOf) noexcept
{
    const auto at = [&valueOf] (CircuitStamps::Index i)
    { return i < 0 ? 0.0 : valueOf (static_cast<std::size_t> (i)); };
    for (std::size_t k = 0; k < stamps.opAmpCount(); ++k)
    {
        const auto& o = stamps.opAmp (k);
        const double drive = o.transconductance * (at (o.plus) - at (o.minus));
        // Written so that a value not a number is outside.
        if (!(std::abs (at (o.inner)) <= share * linearOutputShare * o.halfSwing && std::abs (drive) <= share * linearInputShare * o.limit))
            return false;
    }
    return true;
}
} // namespace

void NonlinearCircuit::prepareLinearOpAmps (const Topology& topology, double sampleRate)
{
    linearReady = linearActive = false;
    if (!linearOpAmpsWanted || !hasOpAmps (topology))
        return;
    // The photocells folded as in the full model; their light is handed over with the history.
    linearStamps.build (topology, sampleRate, photocellInterval > 0, true);
    if (linearStamps.size() != stamps.size())
        return;
    // The knobs where the full model has them.
    linearStamps.startFromOperatingPoint (operatingPoint);
    linearLu.setSize (linearStamps.size());
    if (!linearLu.factor (linearStamps.transientMatrix()))
        return;
    std::vector<CircuitStamps::Probe> watched;
    for (std::size_t k = 0; k < linearStamps.opAmpCount(); ++k)
    {
        const auto& o = linearStamps.opAmp (k);
        watched.push_back ({ o.plus, o.minus });
        watched.push_back ({ o.inner, -1 });
    }
    const bool outputInside = outputNode > 0 && static_cast<std::size_t> (outputNode) <= circuitNodes;
    linearForm.prepare (linearStamps, outputInside ? outputNode - 1 : -1, true, watched);
    linearForm.refresh (linearStamps, linearLu);
    linearForm.keepAdvanced (true);
    linearOpen.assign (linearStamps.portCount(), 0.0);
    handover.assign (linearStamps.size(), 0.0);
    if (!linearStamps.isLinear())
    {
        linearPorts.prepare (linearStamps);
        linearPorts.setGain (linearForm.portGain());
    }
    loneJunction = linearStamps.loneJunction (loneIs, loneThermal, lonePair);
    loneVoltages.assign (linearStamps.portCount(), 0.0);
    loneCurrents.assign (linearStamps.portCount(), 0.0);
    // The first sample runs on the full model, which holds the operating point.
    linearReady = true;
}

bool NonlinearCircuit::processLinearly (std::span<const double> inputs, double& output) noexcept
{
    linearForm.begin (linearStamps, inputs, linearOpen);
    if (linearStamps.isLinear())
        ++iterations;
    else if (loneJunction)
    {
        if (!solveLoneJunction() || !linearForm.complete (loneCurrents))
            return false;
    }
    else if (linearPorts.solve (linearStamps, linearOpen, true, maxIterations, iterations, true) != Outcome::converged)
        return false;
    if (!loneJunction && !linearForm.complete (linearPorts.currents()))
        return false;
    for (std::size_t k = 0; k < linearStamps.opAmpCount(); ++k)
    {
        const auto& o = linearStamps.opAmp (k);
        const double drive = o.transconductance * linearForm.watchedValue (2 * k);
        if (!(std::abs (linearForm.watchedValue (2 * k + 1)) <= linearOutputShare * o.halfSwing && std::abs (drive) <= linearInputShare * o.limit))
            return false;
    }
    if (!linearStamps.isLinear() && !loneJunction)
        linearPorts.accept();
    lastConverged = true;
    output = linearForm.advance (linearStamps);
    lastLinear = linearMoved = true;
    return true;
}

bool NonlinearCircuit::solveLoneJunction() noexcept
{
    // The port's voltage v solves v = open - g00 i0 (v) - g01 i1 (v), with the pair's second current
    // i1 that of -v. The right side falls as v rises (the port's own gain is positive, the pair's
    // crossed one not), so the root lies between 0 and the open voltage, where Newton is kept.
    const auto gain = linearForm.portGain();
    const double open = linearOpen[0], g00 = gain[0], g01 = lonePair ? gain[1] : 0.0;
    if (!(g00 >= 0.0 && g01 <= 0.0 && std::isfinite (open)))
        return false;
    double low = std::min (open, 0.0), high = std::max (open, 0.0);
    // From the last sample moved along its slope by the open voltage's change: mostly one step.
    double v = std::clamp (loneVolts + (open - loneOpen) / loneDerivative, low, high);
    const double tolerance = 1.0e-8 * loneToleranceScale;
    const double inverseThermal = 1.0 / loneThermal;
    for (int step = 0; step < maxIterations; ++step)
    {
        ++iterations;
        double forward = 0.0, reverse = 0.0, forwardSlope = 0.0, reverseSlope = 0.0;
        loneJunctionCurrents (loneIs, inverseThermal, lonePair, v, forward, reverse, forwardSlope, reverseSlope);
        const double f = v - open + g00 * forward + g01 * reverse;
        (f > 0.0 ? high : low) = v;
        const double derivative = 1.0 + g00 * forwardSlope - g01 * reverseSlope;
        double next = v - f / derivative;
        if (!(next > low && next < high))
            next = 0.5 * (low + high);
        if (std::abs (next - v) <= tolerance || high - low <= tolerance)
        {
            // The last step is short: the currents follow it along their slopes.
            loneVolts = next;
            loneOpen = open;
            loneDerivative = derivative;
            loneVoltages[0] = next;
            loneCurrents[0] = forward + forwardSlope * (next - v);
            if (lonePair)
            {
                loneVoltages[1] = -next;
                loneCurrents[1] = reverse - reverseSlope * (next - v);
            }
            return true;
        }
        v = next;
    }
    return false;
}

bool NonlinearCircuit::fullModelInsideLinearRange() noexcept
{
    if (!linearReady)
        return false;
    if (fullSamplesHeld > 0)
    {
        --fullSamplesHeld;
        return false;
    }
    if (formSolved)
        return opAmpsInside (stamps, returnShare, [this] (std::size_t i)
                             { return form.unknownValue (i); });
    return opAmpsInside (stamps, returnShare, [this] (std::size_t i)
                         { return solution[i]; });
}

void NonlinearCircuit::switchModel (bool toLinear) noexcept
{
    if (!toLinear)
        fullSamplesHeld = fullModelHold;
    if (!toLinear && !linearMoved)
    {
        // No sample went through the linear model: the full model's history is the present one,
        // but for a fold of the cells made for the linear model's sample.
        stamps.takeCells (linearStamps);
        foldCells();
        linearActive = false;
        return;
    }
    for (std::size_t i = 0; i < handover.size(); ++i)
        handover[i] = toLinear ? (formSolved ? form.unknownValue (i) : solution[i]) : linearForm.acceptedValue (i);
    // The inner nodes read as the other model's: the same output stage voltage.
    for (std::size_t k = 0; k < stamps.opAmpCount(); ++k)
    {
        const auto& o = stamps.opAmp (k);
        auto& inner = handover[static_cast<std::size_t> (o.inner)];
        const double swing = inner / o.halfSwing;
        inner = toLinear ? o.halfSwing * std::tanh (swing) : o.halfSwing * std::atanh (std::clamp (swing, -0.995, 0.995));
    }
    if (toLinear)
    {
        linearStamps.takeHistory (stamps);
        if (linearStamps.foldedCellCount() > 0 && linearForm.fold (linearStamps) && !linearStamps.isLinear())
            linearPorts.setGain (linearForm.portGain());
        if (!linearStamps.isLinear())
            linearPorts.restart (handover);
        if (loneJunction)
        {
            const auto p = linearStamps.port (0);
            loneVolts = (p.plus < 0 ? 0.0 : handover[static_cast<std::size_t> (p.plus)]) - (p.minus < 0 ? 0.0 : handover[static_cast<std::size_t> (p.minus)]);
            loneDerivative = 1.0e300; // no slope yet: the first sample starts where the last ended
            loneOpen = 0.0;
        }
    }
    else
    {
        stamps.takeHistory (linearStamps);
        foldCells();
        if (!stamps.isLinear())
            ports.restart (handover);
        std::copy (handover.begin(), handover.end(), solution.begin());
        formSolved = false;
    }
    linearActive = toLinear;
    linearMoved = false;
}

} // namespace nq::dsp::circuit
