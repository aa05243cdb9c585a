#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

namespace nq::dsp::circuit
{
namespace
{
// A Newton step below this on every node voltage ends the solve, the step
// itself still applied. Newton converges quadratically there, so the error
// left is about the square of the step over the junction scale (VT): 1e-12 V
// at most, and far less in practice.
constexpr double absoluteTolerance = 1.0e-7; // volts
constexpr double relativeTolerance = 1.0e-9;

// Halvings tried along one Newton step before the last is taken anyway.
constexpr int maxStepTrials = 11;

// The DC solve starts far from the answer (all zero), so it may take longer.
constexpr int operatingPointIterations = 400;
constexpr int supplySteps = 20;

// A node that only capacitors reach has no DC voltage of its own; a tiny
// conductance to ground gives it one (0 V) when the plain DC equations are singular.
constexpr double operatingPointGmin = 1.0e-12;

bool allFinite (std::span<const double> v) noexcept
{
    return std::all_of (v.begin(), v.end(), [] (double x) { return std::isfinite (x); });
}
} // namespace

void NonlinearCircuit::prepare (double sampleRate, Topology topology)
{
    unconvergedSamples = 0;
    iterations = fullEvaluations = fullFactorisations = 0;
    staged.evaluations = staged.factorisations = 0;
    lastConverged = false;
    formSolved = false;
    linearReady = linearActive = linearMoved = lastLinear = formAlone = false;
    portKernel = nullptr;
    otaKernel = nullptr;
    stagedReady = false;
    sampleForm = SampleForm::general;
    gateAlone();
    fullSamplesHeld = 0;
    fault = checkTopology (topology, sampleRate);
    if (fault != TopologyFault::none)
        return;

    stamps.setDiodeChains (diodeChainsWanted);
    linearStamps.setDiodeChains (diodeChainsWanted);
    stamps.build (topology, sampleRate, photocellInterval > 0);
    samplesSinceFold = 0;
    samplesToFoldCheck = std::max (photocellInterval, 1);
    foldHold = 0;
    const std::size_t n = stamps.size();
    nodeUnknowns = stamps.nodeUnknowns();
    circuitNodes = stamps.circuitNodes();
    outputNode = topology.outputNode;
    lu.setSize (n);
    jacobian.assign (n * n, 0.0);
    for (auto* v : { &rhs, &solution, &operatingPoint, &point, &residual, &trialPoint, &trialResidual, &step })
        v->assign (n, 0.0);

    // Residuals are compared in volts: a node's current divided by its largest
    // conductance, so that a few nanoamps into a small capacitor weigh as
    // much as a volt across a source.
    const auto transient = stamps.transientMatrix();
    rowScale.assign (n, 1.0);
    for (std::size_t i = 0; i < nodeUnknowns; ++i)
    {
        double largest = 0.0;
        for (std::size_t j = 0; j < nodeUnknowns; ++j)
            largest = std::max (largest, std::abs (transient[i * n + j]));
        if (largest > 0.0)
            rowScale[i] = 1.0 / largest;
    }

    if (!findOperatingPoint())
    {
        if (fault == TopologyFault::none)
            fault = TopologyFault::singular;
        return;
    }
    stamps.startFromOperatingPoint (operatingPoint);
    solution = operatingPoint;

    // Every sample solves against this factorisation, reduced to the sources, states and
    // ports: directly for a linear circuit, through the devices' ports otherwise. A node that
    // no linear element holds (only an OTA output, say) has no defined voltage while the OTA
    // is unbiased, as it is here.
    if (!lu.factor (transient))
    {
        fault = TopologyFault::singular;
        return;
    }
    const bool outputInside = outputNode > 0 && static_cast<std::size_t> (outputNode) <= circuitNodes;
    form.prepare (stamps, outputInside ? outputNode - 1 : -1);
    form.refresh (stamps, lu);
    open.assign (stamps.portCount(), 0.0);
    formAlone = stamps.isLinear() && form.runsAlone();
    if (!stamps.isLinear())
    {
        ports.prepare (stamps);
        ports.setGain (form.portGain());
        ports.restart (operatingPoint);
        portKernel = PortFormSample::kernelFor (stamps, form, ports);
    }
    prepareStaged();
    lastConverged = true;
    prepareLinearOpAmps (topology, sampleRate);
    iterations = fullEvaluations = fullFactorisations = 0;
    pickSampleForm();
}

namespace
{
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// Under the fuzzer's sanitizers a step costs some thirty times more: a tenth of the search keeps a
// netlist that has no operating point within the fuzzer's time per input, as the whole search is in
// a release build.
constexpr std::int64_t searchDivisor = 10;
#else
constexpr std::int64_t searchDivisor = 1;
#endif
}

bool NonlinearCircuit::findOperatingPoint()
{
    const auto dc = stamps.dcMatrix();
    const double n = static_cast<double> (point.size());
    // Bounded, so that a hostile netlist is refused within a fraction of a second.
    const auto budget =
        std::min (operatingPointSteps, static_cast<std::int64_t> (operatingPointWork / std::max (n * n * n, 1.0))) /
        searchDivisor;
    const auto firstStep = iterations;
    const auto allowed = [&]
    {
        return static_cast<int> (
            std::clamp<std::int64_t> (budget - (iterations - firstStep), 0, operatingPointIterations));
    };

    std::fill (point.begin(), point.end(), 0.0);
    stamps.fillRightHandSide (rhs, {}, true, 1.0);
    double gmin = 0.0;
    auto outcome = solve (dc, allowed(), gmin);
    if (outcome == Outcome::failed)
    {
        gmin = operatingPointGmin;
        std::fill (point.begin(), point.end(), 0.0);
        outcome = solve (dc, allowed(), gmin);
    }
    if (outcome == Outcome::unconverged)
    {
        // Bring the supplies up in steps, each solve starting from the last.
        std::fill (point.begin(), point.end(), 0.0);
        for (int s = 1; s <= supplySteps && outcome != Outcome::failed; ++s)
        {
            if (allowed() == 0)
            {
                fault = TopologyFault::noOperatingPoint;
                return false;
            }
            stamps.fillRightHandSide (rhs, {}, true, static_cast<double> (s) / supplySteps);
            outcome = solve (dc, allowed(), gmin);
        }
    }
    if (outcome == Outcome::failed || !allFinite (point))
        return false;
    operatingPoint = point;
    return true;
}

double NonlinearCircuit::evaluate (std::span<const double> matrix, std::span<const double> at, std::span<double> out,
                                   double gmin) noexcept
{
    ++fullEvaluations;
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const double* row = matrix.data() + i * n;
        double sum = -rhs[i];
        for (std::size_t j = 0; j < n; ++j)
            sum += row[j] * at[j];
        out[i] = sum;
    }
    if (gmin > 0.0)
        for (std::size_t i = 0; i < nodeUnknowns; ++i)
            out[i] += gmin * at[i];
    stamps.addNonlinearCurrents (at, out);

    double merit = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double v = std::abs (out[i]) * rowScale[i];
        if (!std::isfinite (v))
            return std::numeric_limits<double>::infinity();
        merit = std::max (merit, v);
    }
    return merit;
}

NonlinearCircuit::Outcome NonlinearCircuit::solve (std::span<const double> matrix, int iterationCap,
                                                   double gmin) noexcept
{
    const std::size_t n = point.size();
    double merit = evaluate (matrix, point, residual, gmin);
    for (int iteration = 0; iteration < iterationCap; ++iteration)
    {
        ++iterations;
        std::copy (matrix.begin(), matrix.end(), jacobian.begin());
        if (gmin > 0.0)
            for (std::size_t i = 0; i < nodeUnknowns; ++i)
                jacobian[i * n + i] += gmin;
        stamps.addJacobian (jacobian);
        ++fullFactorisations;
        if (!lu.factor (jacobian))
            return Outcome::failed;
        for (std::size_t i = 0; i < n; ++i)
            step[i] = -residual[i];
        lu.solve (step);
        if (!allFinite (step))
            return Outcome::failed;

        bool small = true;
        for (std::size_t i = 0; i < nodeUnknowns && small; ++i)
            small = std::abs (step[i]) <= absoluteTolerance + relativeTolerance * std::abs (point[i]);
        if (small)
        {
            for (std::size_t i = 0; i < n; ++i)
                point[i] += step[i];
            return Outcome::converged;
        }

        // Damped step: a saturated tanh or a diode far into conduction makes the
        // full step overshoot, so halve it until the residual stops growing.
        double lambda = 1.0, trialMerit = 0.0;
        for (int trial = 1;; ++trial)
        {
            for (std::size_t i = 0; i < n; ++i)
                trialPoint[i] = point[i] + lambda * step[i];
            trialMerit = evaluate (matrix, trialPoint, trialResidual, gmin);
            if (trialMerit <= merit || trial == maxStepTrials)
                break;
            lambda *= 0.5;
        }
        point.swap (trialPoint);
        residual.swap (trialResidual);
        merit = trialMerit;
    }
    return Outcome::unconverged;
}

void NonlinearCircuit::setControl (int control, double position) noexcept
{
    if (!isValid() || !stamps.setControl (control, position))
        return;
    // The new linear part gets its own factorisation and port response; the
    // capacitor history carries the state across.
    if (!lu.factor (stamps.transientMatrix()))
    {
        fault = TopologyFault::singular;
        return;
    }
    form.refresh (stamps, lu);
    if (!stamps.isLinear())
        ports.setGain (form.portGain());
    if (staged.isReady())
        staged.refresh (form.portGain());
    if (linearReady)
    {
        setFormsControl (control, position);
        linearStamps.setControl (control, position);
        if (!linearLu.factor (linearStamps.transientMatrix()))
        {
            // Not solvable with the op-amps linear at this setting: the full model carries on alone.
            if (linearActive)
                switchModel (false);
            linearReady = lastLinear = false;
            gateAlone();
            return;
        }
        linearForm.refresh (linearStamps, linearLu);
        if (!linearStamps.isLinear())
            takeLinearGain();
    }
}

double NonlinearCircuit::getPhotocellOhms (int index) const noexcept
{
    if (!isValid() || index < 0)
        return 0.0;
    const auto& now = !linearActive ? stamps : activeForm != 0 ? partialForm (activeForm).stamps : linearStamps;
    return now.photocellOhms (static_cast<std::size_t> (index));
}

void NonlinearCircuit::setExternalBias (int index, double amps) noexcept
{
    if (index < 0 || !isValid())
        return;
    const double bias = std::isfinite (amps) && amps > 0.0 ? amps : 0.0;
    stamps.setExternalBias (static_cast<std::size_t> (index), bias);
    if (linearReady)
        linearStamps.setExternalBias (static_cast<std::size_t> (index), bias);
    // The other forms take it when next handed the samples (see formReady): an LFO's OTAs are biased
    // every knob chunk, and a phaser has dozens of forms.
    if (linearActive && activeForm != 0)
        partialForm (activeForm).stamps.setExternalBias (static_cast<std::size_t> (index), bias);
}

double NonlinearCircuit::processSample (std::span<const double> inputs) noexcept
{
    if (!isValid())
        return 0.0;
    assert (inputs.size() >= stamps.inputCount());
    // A small linear circuit on its linear form (a delay's send, post or mixer) has nothing else to do.
    if (aloneNow) [[likely]]
    {
        double output = 0.0;
        if (sampleAloneForm (inputs, output)) [[likely]]
            return output;
        return leaveLinearAlone (inputs);
    }
    if (stamps.foldedCellCount() > 0 && --samplesToFoldCheck <= 0) [[unlikely]]
        foldCellsWhenDue();

    if (fullSolve)
        return processFully (inputs);
    // A linear netlist (an octave's voice filter): its sample is the form's one pass.
    if (!linearReady)
        return formAlone ? sampleFormAlone (inputs) : processThroughPorts (inputs);
    if (linearActive)
    {
        double output = 0.0;
        // Op-amps linear and photocells folded (a vibe, a harmonic tremolo): the form's one pass.
        if (watchedNow && sampleWatchedOutOfLine (inputs, output))
            return output;
        if (processLinearly (inputs, output))
            return output;
        // This sample brings an op-amp near its limit or a rail: the full model solves it from the
        // last sample's history.
        switchModel (false);
    }
    return processOnFullModel (inputs);
}

double NonlinearCircuit::processOnFullModel (std::span<const double> inputs) noexcept
{
    lastLinear = false;
    const double output = processThroughPorts (inputs);
    if (fullModelInsideLinearRange())
        switchModel (true);
    return output;
}

double NonlinearCircuit::processThroughPorts (std::span<const double> inputs) noexcept
{
    if (formAlone)
        return sampleFormAlone (inputs);
    form.begin (stamps, inputs, open);
    if (stamps.isLinear())
    {
        ++iterations;
        return finishThroughPorts (inputs, Outcome::converged);
    }
    return finishThroughPorts (inputs, ports.solve (stamps, open, lastConverged, maxIterations, iterations, true));
}

double NonlinearCircuit::finishThroughPorts (std::span<const double> inputs, Outcome outcome) noexcept
{
    if (outcome == Outcome::unconverged)
    {
        // A stage of very high gain (a fuzz turned up) swings across its range from one sample
        // to the next, and Newton on the ports can stall where the squared residual has a
        // valley with no root in it. Newton on every unknown, judged by its largest residual,
        // mostly gets through; where it does not, the ports walk their sources there.
        if (solveFully (inputs) == Outcome::converged)
            return finishFully (Outcome::converged);
        outcome = ports.walk (stamps, maxIterations, iterations);
    }

    if (!settle (outcome, outcome != Outcome::failed && form.complete (ports.currents())))
        return 0.0;
    if (!stamps.isLinear())
        ports.accept();
    formSolved = true;
    return form.advance (stamps);
}

// Out of line, so that the other circuits' samples beside it keep their code as it was.
[[gnu::noinline]] bool NonlinearCircuit::sampleWatchedOutOfLine (std::span<const double> inputs,
                                                                 double& output) noexcept
{
    return sampleWatchedForm (inputs, output);
}

double NonlinearCircuit::afterPortFormSample (std::span<const double> inputs, PortFormSample::End end,
                                              double merit) noexcept
{
    switch (end)
    {
        case PortFormSample::End::done: break; // the caller's
        case PortFormSample::End::notTaken: return processSample (inputs);
        case PortFormSample::End::longStep:
            return finishThroughPorts (inputs, PortFormSample::goOn (ports, stamps, merit, maxIterations, iterations));
        case PortFormSample::End::refused: settle (Outcome::failed, false); return 0.0;
    }
    return 0.0;
}

double NonlinearCircuit::sampleFormAlone (std::span<const double> inputs) noexcept
{
    ++iterations;
    if (!form.stepAlone (stamps, inputs)) [[unlikely]]
    {
        settle (Outcome::converged, false);
        return 0.0;
    }
    lastConverged = formSolved = true;
    return form.advanceAlone();
}

void NonlinearCircuit::foldCellsWhenDue() noexcept
{
    // Called once an interval has passed since the last check.
    const int interval = std::max (photocellInterval, 1);
    samplesToFoldCheck = interval;
    samplesSinceFold += interval;
    const bool partial = linearReady && linearActive && activeForm != 0;
    // The cells' light is the form's in use while it solves the samples.
    auto& cellStamps = partial ? partialForm (activeForm).stamps : linearReady && linearActive ? linearStamps : stamps;
    // A held conductance errs by about half its drift over the samples it is held: while the cells
    // drift slowly (a lamp swelling at an LFO's pace, or settled), they are held up to a few
    // intervals, as long as that drift stays small. Each interval checks that the light keeps near
    // what it was held for, and a faster change takes it in at once. Every sample (1) stays so.
    if (samplesSinceFold < foldHold && cellStamps.foldedCellsDrift (true) <= 0.5 * foldDrift)
        return;
    const int elapsed = samplesSinceFold;
    samplesSinceFold = 0;
    const double rate = cellStamps.foldedCellsDrift (false) / elapsed;
    foldHold = interval;
    while (interval > 1 && foldHold < foldStretch * interval && rate * (2 * foldHold) <= foldDrift)
        foldHold *= 2;
    cellStamps.updateFoldedCells (elapsed, foldHold);
    if (partial)
    {
        auto& f = partialForm (activeForm);
        if (f.form.fold (f.stamps) && !f.stamps.isLinear())
            f.ports.setGain (f.form.portGain());
        return;
    }
    if (linearReady && linearActive)
    {
        if (linearForm.fold (linearStamps) && !linearStamps.isLinear())
            takeLinearGain();
        return;
    }
    foldCells();
}

void NonlinearCircuit::foldCells() noexcept
{
    if (stamps.foldedCellCount() > 0 && form.fold (stamps) && !stamps.isLinear())
        ports.setGain (form.portGain());
}

double NonlinearCircuit::processFully (std::span<const double> inputs) noexcept
{
    return finishFully (solveFully (inputs));
}

NonlinearCircuit::Outcome NonlinearCircuit::solveFully (std::span<const double> inputs) noexcept
{
    if (formSolved)
        for (std::size_t i = 0; i < solution.size(); ++i)
            solution[i] = form.unknownValue (i);
    formSolved = false;
    form.storeHistory (stamps);
    stamps.fillRightHandSide (rhs, inputs, false, 1.0);
    std::copy (solution.begin(), solution.end(), point.begin());
    if (!stamps.isLinear())
        return solve (stamps.transientMatrix(), maxIterations, 0.0);
    std::copy (rhs.begin(), rhs.end(), point.begin());
    lu.solve (point);
    ++iterations;
    return Outcome::converged;
}

double NonlinearCircuit::finishFully (Outcome outcome) noexcept
{
    if (!settle (outcome, outcome != Outcome::failed && allFinite (point)))
        return 0.0;

    stamps.advance (point);
    if (!stamps.isLinear())
        ports.restart (point);
    solution.swap (point);
    return getNodeVoltage (outputNode);
}

bool NonlinearCircuit::settle (Outcome outcome, bool solved) noexcept
{
    if (!solved)
    {
        returnToOperatingPoint();
        ++unconvergedSamples;
        return false;
    }
    if (outcome == Outcome::unconverged)
        ++unconvergedSamples;
    lastConverged = outcome == Outcome::converged;
    return true;
}

void NonlinearCircuit::returnToOperatingPoint() noexcept
{
    stamps.restoreOperatingPoint();
    foldCells();
    std::copy (operatingPoint.begin(), operatingPoint.end(), solution.begin());
    formSolved = false;
    if (!stamps.isLinear())
        ports.restart (operatingPoint);
    lastConverged = false;
}

double NonlinearCircuit::getNodeVoltage (int node) const noexcept
{
    if (!isValid() || node <= 0 || static_cast<std::size_t> (node) > circuitNodes)
        return 0.0;
    const auto unknown = static_cast<std::size_t> (node) - 1;
    if (lastLinear)
        return activeLinearForm().unknownValue (unknown);
    return formSolved ? form.unknownValue (unknown) : solution[unknown];
}

} // namespace nq::dsp::circuit
