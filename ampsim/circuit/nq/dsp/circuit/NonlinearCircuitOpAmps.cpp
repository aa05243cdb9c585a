// The op-amps solved linear while they are far inside their current limit and their rails, and the
// hand-over of the history between that form and the full model.
#include "nq/dsp/circuit/NonlinearCircuit.h"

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

bool formsHaveNoOtherState (const Topology& t) noexcept
{
    bool opAmps = false;
    for (const auto& e : t.elements)
    {
        if (e.kind == photoresistor || e.kind == transconductanceAmplifier)
            return false;
        opAmps = opAmps || e.kind == operationalAmplifier;
    }
    return opAmps;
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
    if (!linearOpAmpsWanted || !formsHaveNoOtherState (topology))
        return;
    linearStamps.build (topology, sampleRate, false, true);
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
    double loneIs = 0.0, loneThermal = 1.0;
    loneJunction = linearStamps.loneJunction (loneIs, loneThermal, lonePair);
    lone.setLaw (loneIs, loneThermal, lonePair);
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
    const auto gain = linearForm.portGain();
    lone.setGain (gain[0], lonePair ? gain[1] : 0.0);
    if (!lone.solve (linearOpen[0], 1.0e-8 * loneToleranceScale, maxIterations, iterations))
        return false;
    loneVoltages[0] = lone.voltage();
    loneCurrents[0] = lone.forwardCurrent();
    if (lonePair)
    {
        loneVoltages[1] = -lone.voltage();
        loneCurrents[1] = lone.reverseCurrent();
    }
    return true;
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
        // No sample went through the linear model: the full model's history is the present one.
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
        if (!linearStamps.isLinear())
            linearPorts.restart (handover);
        if (loneJunction)
            lone.restart();
    }
    else
    {
        stamps.takeHistory (linearStamps);
        if (!stamps.isLinear())
            ports.restart (handover);
        std::copy (handover.begin(), handover.end(), solution.begin());
        formSolved = false;
    }
    linearActive = toLinear;
    linearMoved = false;
}

} // namespace nq::dsp::circuit
