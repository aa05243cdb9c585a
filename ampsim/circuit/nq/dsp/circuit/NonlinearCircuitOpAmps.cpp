// The op-amps solved linear while they are far inside their current limit and their rails.
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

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
// A full model whose op-amps' input drives are all this many times the bound they go back under (a
// distortion clipping on its op-amp) skips its checks for the next farOutsideHold samples: the drive
// mostly takes longer to come back, and a hand-back delayed leaves those samples to the exact model.
constexpr double farOutsideDrive = 2.0;
constexpr int farOutsideHold = 7;
// A lone op-amp's form with its output stage full hands back to the linear one for little (one
// voltage each way), so it holds only a little: a detector squaring a note is inside its linear
// bounds about a third of each cycle, which a hold of the full model's would mostly spend.
constexpr int loneOpAmpFormHold = 16;
// Circuits of up to this many op-amps get a form for every mix of them linear, full and full in
// their output stage (three to the count of them less two forms).
constexpr std::size_t mostOpAmpsMixed = 3;
// Larger ones, up to this many, get the forms with one op-amp full or full in its output stage and
// the rest linear (a phaser's LFO driver near its rail, its all-pass stages well inside): two forms
// an op-amp, found through a table over every key.
constexpr std::size_t mostOpAmpsSingly = 8;
// A control circuit (one with no inputs, running free) starts at the unstable balance of its
// comparator's operating point and leaves it whichever way rounding pushes it. The full model alone
// solves its first samples, so that it leaves as the full model does; by then every comparator sits
// against a rail.
constexpr double fullModelStartSeconds = 0.01;
constexpr std::uint32_t linearMode = OpAmpFormChecks::linearMode, outputStageMode = OpAmpFormChecks::outputStageMode,
                        fullMode = OpAmpFormChecks::fullMode;

std::uint32_t opAmpMode (const CircuitStamps::OpAmpStage& o) noexcept
{
    return o.linear ? linearMode : o.inputLinear ? outputStageMode : fullMode;
}

bool driveWellInside (const CircuitStamps::OpAmpStage& o, double share, double difference) noexcept
{
    // Written so that a value not a number is outside.
    return std::abs (o.transconductance * difference) <= share * linearInputShare * o.limit;
}

bool outputWellInside (const CircuitStamps::OpAmpStage& o, double share, double inner) noexcept
{
    return std::abs (inner) <= share * linearOutputShare * o.halfSwing;
}

/** The mode an op-amp may go back to with this input difference and its inner node's voltage (as
    the full model's), which is asked for only where the drive leaves a choice: an op-amp clipping
    hard, as a distortion's does nearly every sample, costs one voltage less to check. */
template <typename InnerVolts>
std::uint32_t modeWellInside (const CircuitStamps::OpAmpStage& o, double inputScale, double difference,
                              InnerVolts inner) noexcept
{
    if (!driveWellInside (o, inputScale * returnShare, difference))
        return fullMode;
    return outputWellInside (o, returnShare, inner()) ? linearMode : outputStageMode;
}

bool hasOpAmps (const Topology& t) noexcept
{
    return std::any_of (t.elements.begin(), t.elements.end(),
                        [] (const Element& e) { return e.kind == operationalAmplifier; });
}

/** Whether the key has exactly one op-amp that is not linear. */
bool oneOpAmpOutside (std::uint32_t key) noexcept
{
    while (key % 3 == linearMode)
        key /= 3;
    return key < 3;
}

/** Each op-amp's mode and bounds in a form built on these stamps, in the order of the watched
    values, and the same bounds on the form's watched pairs; the products as the checks above make
    them, so that a sample compares the same. */
void fillOpAmpChecks (OpAmpFormChecks& checks, const CircuitStamps& stamps, ReducedForm& form, double inputScale,
                      double outputScale) noexcept
{
    std::uint32_t place = 1;
    checks.allLinear = true;
    for (std::size_t k = 0; k < checks.opAmps.size(); ++k, place *= 3)
    {
        const auto& o = stamps.opAmp (k);
        auto& c = checks.opAmps[k];
        c = { o.transconductance,
              inputScale * linearInputShare * o.limit,
              inputScale * returnShare * linearInputShare * o.limit,
              outputScale * linearOutputShare * o.halfSwing,
              returnShare * linearOutputShare * o.halfSwing,
              opAmpMode (o),
              place };
        checks.allLinear = checks.allLinear && c.mode == linearMode;
        form.setPairBounds (k, c.transconductance, c.driveLimit, c.outputLimit);
    }
}

/** The linear form's checks as the bounds of its one-pass sample: the same products and comparisons. */
void fillWatchedBounds (std::vector<ReducedForm::WatchedBounds>& bounds, const OpAmpFormChecks& checks) noexcept
{
    // Sized once at prepare (the op-amps' count): written in place after.
    bounds.resize (checks.opAmps.size());
    for (std::size_t k = 0; k < bounds.size(); ++k)
        bounds[k] = { checks.opAmps[k].transconductance, checks.opAmps[k].driveLimit, checks.opAmps[k].outputLimit };
}

} // namespace

void NonlinearCircuit::setLinearOutputShare (double share) noexcept
{
    // Not a number or out of range keeps the bound every circuit starts with.
    outputBoundScale = share > 0.0 && share < 1.0 ? share / linearOutputShare : 1.0;
    if (!linearReady)
        return;
    fillOpAmpChecks (linearChecks, linearStamps, linearForm, inputBoundScale, outputBoundScale);
    fillWatchedBounds (watchedBounds, linearChecks);
    linearWatched = linearWatched && linearForm.watchBounds (watchedBounds);
    gateAlone();
    for (auto& f : partialForms)
        fillOpAmpChecks (f.checks, f.stamps, f.form, inputBoundScale, outputBoundScale);
    if (linearAlone)
        aloneBounds.innerLimit = outputBoundScale * linearOutputShare * linearStamps.opAmp (0).halfSwing;
    pickFormKernels();
}

void NonlinearCircuit::setLinearInputShare (double share) noexcept
{
    inputBoundScale = share > 0.0 && share <= 1.0 ? share / linearInputShare : 1.0;
}

void NonlinearCircuit::prepareLinearOpAmps (const Topology& topology, double sampleRate)
{
    linearReady = linearActive = loneOpAmp = linearAlone = linearWatched = false;
    gateAlone();
    otaKernel = nullptr;
    formLoneKernel = nullptr;
    activeForm = entryForm = 0;
    formMoved = false;
    formSamplesHeld = 0;
    partialForms.clear();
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
    const CircuitStamps::Index outputUnknown = outputInside ? outputNode - 1 : -1;
    linearForm.prepare (linearStamps, outputUnknown, true, watched);
    linearForm.refresh (linearStamps, linearLu);
    linearForm.keepAdvanced (true);
    linearOpen.assign (linearStamps.portCount(), 0.0);
    handover.assign (linearStamps.size(), 0.0);
    handoverRaw.assign (linearStamps.size(), 0.0);
    if (!linearStamps.isLinear())
    {
        linearPorts.prepare (linearStamps);
        linearPorts.setGain (linearForm.portGain());
    }
    double loneIs = 0.0, loneThermal = 1.0;
    // The junction's ports are the circuit's only ones: a sample hands its currents on as they are.
    loneJunction =
        linearStamps.loneJunction (loneIs, loneThermal, lonePair) && linearStamps.portCount() == (lonePair ? 2u : 1u);
    lone.setLaw (loneIs, loneThermal, lonePair);
    if (loneJunction)
        takeLinearGain();
    const std::size_t count = linearStamps.opAmpCount();
    loneOpAmp = count == 1 && linearStamps.isLinear();
    linearChecks.devices = linearStamps.isLinear() ? OpAmpFormChecks::Devices::none
                           : loneJunction          ? OpAmpFormChecks::Devices::loneJunction
                                                   : OpAmpFormChecks::Devices::ports;
    linearChecks.opAmps.resize (count);
    fillOpAmpChecks (linearChecks, linearStamps, linearForm, inputBoundScale, outputBoundScale);
    fillWatchedBounds (watchedBounds, linearChecks);
    linearWatched = linearStamps.isLinear() && linearForm.watchBounds (watchedBounds);
    linearAlone = count == 1 && linearStamps.isLinear() && linearForm.runsAlone();
    if (linearAlone)
    {
        // The bounds solveLoneOpAmp holds the op-amp to, as the form checks them.
        const auto& o = linearStamps.opAmp (0);
        aloneBounds = { o.transconductance, inputBoundScale * linearInputShare * o.limit,
                        outputBoundScale * linearOutputShare * o.halfSwing };
    }
    fullForm = std::numeric_limits<std::uint32_t>::max();
    formSlots.clear();
    // A lone op-amp in an otherwise linear circuit (a detector squaring the note), or beside devices
    // (a drive's or a distortion's clipping diodes), gets the form with its output stage full too: a
    // sample against a rail then solves that stage's one voltage, not both stages.
    const bool oneBesideDevices = count == 1 && !linearStamps.isLinear();
    if ((count >= 2 || linearAlone || oneBesideDevices) && count <= mostOpAmpsSingly)
    {
        fullForm = 1;
        for (std::size_t k = 0; k < count; ++k)
            fullForm *= 3;
        --fullForm;
        const bool everyMix = count <= mostOpAmpsMixed;
        formSlots.assign (fullForm, -1);
        std::size_t forms = 0;
        for (std::uint32_t key = 1; key < fullForm; ++key)
            if (everyMix || oneOpAmpOutside (key))
                formSlots[key] = static_cast<std::int32_t> (forms++);
        partialForms.resize (forms);
        for (std::uint32_t key = 1; key < fullForm; ++key)
        {
            if (formSlots[key] < 0)
                continue;
            std::uint32_t full = 0, outputStages = 0;
            for (std::uint32_t k = 0, rest = key; k < count; ++k, rest /= 3)
            {
                full |= rest % 3 == fullMode ? std::uint32_t { 1 } << k : 0;
                outputStages |= rest % 3 == outputStageMode ? std::uint32_t { 1 } << k : 0;
            }
            auto& f = partialForm (key);
            f.stamps.setDiodeChains (diodeChainsWanted); // and the photocells folded, as in the linear form
            f.stamps.build (topology, sampleRate, photocellInterval > 0, true, full, outputStages);
            f.stamps.startFromOperatingPoint (operatingPoint);
            f.lu.setSize (f.stamps.size());
            f.form.prepare (f.stamps, outputUnknown, true, watched);
            f.form.keepAdvanced (true);
            f.open.assign (f.stamps.portCount(), 0.0);
            f.ports.prepare (f.stamps);
            f.ports.setTangentStart (tangentStartOn);
            f.ports.setIdlePortsByCurrent (idlePortsOn);
            f.ports.setToleranceScale (loneToleranceScale, chordToleranceScale);
            f.current = false;
            f.oneStage = full == 0 && std::popcount (outputStages) == 1 && f.stamps.portCount() == 2;
            f.stageVoltages = f.stageCurrents = {};
            f.tangentHeld = false;
            f.prepareStageBesidePair (full == 0 && std::popcount (outputStages) == 1);
            f.checks.devices = f.stamps.isLinear() ? OpAmpFormChecks::Devices::none
                               : f.oneStage        ? OpAmpFormChecks::Devices::outputStage
                               : f.stageJunction   ? OpAmpFormChecks::Devices::stageAndJunction
                                                   : OpAmpFormChecks::Devices::ports;
            f.checks.opAmps.resize (count);
            fillOpAmpChecks (f.checks, f.stamps, f.form, inputBoundScale, outputBoundScale);
        }
    }
    loneOpAmp = loneOpAmp && partialForms.empty();
    // The first sample runs on the full model, which holds the operating point.
    linearReady = true;
    pickFormKernels();
    if (!partialForms.empty() && linearStamps.inputCount() == 0)
        fullSamplesHeld = static_cast<int> (std::ceil (fullModelStartSeconds * sampleRate));
}

void NonlinearCircuit::takeLinearGain() noexcept
{
    linearPorts.setGain (linearForm.portGain());
    if (loneJunction)
    {
        const auto gain = linearForm.portGain();
        lone.setGain (gain[0], lonePair ? gain[1] : 0.0);
    }
}

// Both run once a sample on a drive: inlined where they are called.
[[gnu::always_inline]] inline bool NonlinearCircuit::solveLoneJunction() noexcept
{
    // The junction holds the form's gain (takeLinearGain).
    return lone.solve (linearOpen[0], loneTolerance * loneToleranceScale, maxIterations, iterations);
}

[[gnu::always_inline]] inline bool NonlinearCircuit::solveLoneOpAmp (std::span<const double> inputs,
                                                                     double& output) noexcept
{
    // One form, the linear one: no key to raise or lower, no hold to count down.
    linearForm.begin (linearStamps, inputs, linearOpen);
    ++iterations;
    if (!linearForm.complete ({}))
        return false;
    const auto& o = linearStamps.opAmp (0);
    if (!(driveWellInside (o, inputBoundScale, linearForm.watchedValue (0)) &&
          outputWellInside (o, 1.0, linearForm.watchedValue (1))))
        return false;
    lastConverged = true;
    output = linearForm.advance (linearStamps);
    lastLinear = linearMoved = formMoved = true;
    return true;
}

// Out of line, so that the linear circuits' sample that calls it keeps its registers.
[[gnu::noinline]] double NonlinearCircuit::leaveLinearAlone (std::span<const double> inputs) noexcept
{
    // Its output stage alone, where it has that form; else the full model.
    double output = 0.0;
    if (!partialForms.empty() && processLinearly (inputs, output))
        return output;
    switchModel (false);
    return processOnFullModel (inputs);
}

bool NonlinearCircuit::processLinearly (std::span<const double> inputs, double& output) noexcept
{
    if (loneOpAmp)
        return solveLoneOpAmp (inputs, output);
    // Op-amps that came back well inside in the last sample go linear now.
    if (entryForm != activeForm && !handOver (entryForm))
        entryForm = activeForm;
    std::uint32_t next = activeForm;
    return solveInForm (inputs, output, next) || solveInNextForms (inputs, output, next);
}

bool NonlinearCircuit::solveInNextForms (std::span<const double> inputs, double& output, std::uint32_t next) noexcept
{
    for (;;)
    {
        // Not converged, or no form takes those op-amps beside linear ones: the full model solves it.
        if (next == activeForm || next >= fullForm || !handOver (next))
            return false;
        formSamplesHeld = linearAlone ? loneOpAmpFormHold : fullModelHold;
        next = activeForm;
        if (solveInForm (inputs, output, next))
            return true;
    }
}

void NonlinearCircuit::pickFormKernels() noexcept
{
    const bool fits = formSamplesWanted && linearReady && linearChecks.devices == OpAmpFormChecks::Devices::ports &&
                      linearChecks.allLinear;
    otaKernel = fits ? OtaFormSample::kernelFor (linearStamps, linearForm, watchedBounds.size(), linearPorts) : nullptr;
    const bool lone = formSamplesWanted && linearReady &&
                      linearChecks.devices == OpAmpFormChecks::Devices::loneJunction && linearChecks.allLinear &&
                      !linearChecks.opAmps.empty();
    formLoneKernel = lone ? LoneJunctionForm::kernelFor (linearForm) : nullptr;
    if (formLoneKernel != nullptr)
    {
        // One op-amp's bounds as judgeInForm compares them; several through the form's pair bounds.
        const auto& o = linearChecks.opAmps[0];
        loneLimits = {
            loneTolerance * loneToleranceScale, maxIterations, o.transconductance, o.driveLimit, o.outputLimit,
            linearChecks.opAmps.size() > 1
        };
    }
    pickSampleForm();
}

// Inlined where it is called, so that the forms' usual sample keeps its registers across it.
[[gnu::always_inline]] inline bool NonlinearCircuit::judgeInForm (ReducedForm& reduced, CircuitStamps& formStamps,
                                                                  PortSolver& formPorts, const OpAmpFormChecks& checks,
                                                                  double& output, std::uint32_t& next) noexcept
{
    using Devices = OpAmpFormChecks::Devices;
    std::uint32_t raise = 0, lower = 0;
    // Every op-amp linear and inside raises nothing and lowers nothing: judging them would say so.
    const bool allInside = checks.allLinear && reduced.watchedPairsInside();
    if (!allInside)
        OpAmpFormChecks::judge (checks.opAmps, reduced, raise, lower);
    if (raise != 0)
    {
        next = partialForms.empty() ? fullForm : activeForm + raise;
        return false;
    }
    if (checks.devices == Devices::ports || (checks.devices == Devices::stageAndJunction && !stagePairWanted))
        formPorts.accept();
    lastConverged = true;
    output = reduced.advance (formStamps);
    lastLinear = linearMoved = formMoved = true;
    // Op-amps back well inside take their linear mode from the next sample on, once the form has held a while.
    if (formSamplesHeld > 0)
        --formSamplesHeld;
    else
        entryForm = activeForm - lower;
    return true;
}

bool NonlinearCircuit::solveInOtaForm (std::span<const double> inputs, double& output, std::uint32_t& next) noexcept
{
    double merit = 0.0;
    const auto end =
        otaKernel (linearForm, linearPorts, linearStamps, inputs, watchedBounds.data(), iterations, merit, output);
    if (end == OtaFormSample::End::done)
    {
        tookFormSample();
        return true;
    }
    return finishOtaFormSample (inputs, end, merit, output, next);
}

bool NonlinearCircuit::finishOtaFormSample (std::span<const double> inputs, OtaFormSample::End end, double merit,
                                            double& output, std::uint32_t& next) noexcept
{
    switch (end)
    {
        case OtaFormSample::End::done: return true; // the caller's
        case OtaFormSample::End::notTaken:
            linearForm.begin (linearStamps, inputs, linearOpen);
            if (linearPorts.solve (linearStamps, linearOpen, true, maxIterations, iterations, true) !=
                Outcome::converged)
                return false;
            break;
        case OtaFormSample::End::longStep:
            if (OtaFormSample::goOn (linearPorts, linearStamps, merit, maxIterations, iterations) != Outcome::converged)
                return false;
            break;
        case OtaFormSample::End::refused: return false;
        case OtaFormSample::End::outside:
            return judgeInForm (linearForm, linearStamps, linearPorts, linearChecks, output, next);
    }
    if (!linearForm.complete (linearPorts.currents()))
        return false;
    return judgeInForm (linearForm, linearStamps, linearPorts, linearChecks, output, next);
}

double NonlinearCircuit::afterOtaFormSample (std::span<const double> inputs, OtaFormSample::End end,
                                             double merit) noexcept
{
    double output = 0.0;
    std::uint32_t next = activeForm;
    if (finishOtaFormSample (inputs, end, merit, output, next) || solveInNextForms (inputs, output, next))
        return output;
    // As processSample leaves the linear model.
    switchModel (false);
    return processOnFullModel (inputs);
}

bool NonlinearCircuit::solveInLoneForm (std::span<const double> inputs, double& output, std::uint32_t& next) noexcept
{
    const auto end = formLoneKernel (linearForm, linearStamps, lone, loneLimits, inputs.empty() ? 0.0 : inputs[0],
                                     iterations, output);
    if (end == LoneJunctionForm::End::done)
    {
        tookFormSample();
        return true;
    }
    return finishLoneFormSample (end, output, next);
}

bool NonlinearCircuit::finishLoneFormSample (LoneJunctionForm::End end, double& output, std::uint32_t& next) noexcept
{
    // Past an op-amp's bounds the rows are complete, and the general judgement names the form that
    // takes the sample on.
    return end == LoneJunctionForm::End::outside &&
           judgeInForm (linearForm, linearStamps, linearPorts, linearChecks, output, next);
}

double NonlinearCircuit::afterLoneFormSample (std::span<const double> inputs, LoneJunctionForm::End end) noexcept
{
    double output = 0.0;
    std::uint32_t next = activeForm;
    if (finishLoneFormSample (end, output, next) || solveInNextForms (inputs, output, next))
        return output;
    // As processSample leaves the linear model.
    switchModel (false);
    return processOnFullModel (inputs);
}

bool NonlinearCircuit::solveInForm (std::span<const double> inputs, double& output, std::uint32_t& next) noexcept
{
    if (activeForm == 0 && otaKernel != nullptr)
        return solveInOtaForm (inputs, output, next);
    if (activeForm == 0 && formLoneKernel != nullptr)
        return solveInLoneForm (inputs, output, next);
    const bool partial = activeForm != 0;
    auto* f = partial ? &partialForm (activeForm) : nullptr;
    auto& formStamps = partial ? f->stamps : linearStamps;
    auto& reduced = partial ? f->form : linearForm;
    auto& formPorts = partial ? f->ports : linearPorts;
    const auto& checks = partial ? f->checks : linearChecks;
    auto& formOpen = partial ? f->open : linearOpen;
    using Devices = OpAmpFormChecks::Devices;
    reduced.begin (formStamps, inputs, formOpen);
    switch (checks.devices)
    {
        case Devices::none:
            ++iterations;
            if (!reduced.complete ({}))
                return false;
            break;
        case Devices::loneJunction:
            if (!solveLoneJunction() || !reduced.complete (lone.currentsAtPorts()))
                return false;
            break;
        case Devices::outputStage:
            if (!solveOutputStage (*f) || !reduced.complete (f->stageCurrents))
                return false;
            break;
        case Devices::stageAndJunction:
            if (stagePairWanted && !(solveStageAndJunction (*f) && reduced.complete (f->junctionCurrents)))
                return false;
            if (stagePairWanted)
                break;
            [[fallthrough]]; // the ports' general solve, as tests compare
        case Devices::ports:
            if (formPorts.solve (formStamps, formOpen, true, maxIterations, iterations, true) != Outcome::converged ||
                !reduced.complete (formPorts.currents()))
                return false;
            break;
    }
    return judgeInForm (reduced, formStamps, formPorts, checks, output, next);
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
    const auto at = [this] (CircuitStamps::Index i)
    {
        return i < 0        ? 0.0
               : formSolved ? form.unknownValue (static_cast<std::size_t> (i))
                            : solution[static_cast<std::size_t> (i)];
    };
    std::uint32_t key = 0, place = 1;
    // With no forms of some op-amps linear the full model keeps on while any one is not linear.
    bool farOutside = true;
    for (std::size_t k = 0; k < stamps.opAmpCount() && key < fullForm; ++k)
    {
        const auto& o = stamps.opAmp (k);
        const double difference = at (o.plus) - at (o.minus);
        const auto mode = modeWellInside (o, inputBoundScale, difference, [&] { return at (o.inner); });
        farOutside = (farOutside || partialForms.empty()) && mode == fullMode &&
                     !driveWellInside (o, inputBoundScale * farOutsideDrive * returnShare, difference);
        key += mode != linearMode && partialForms.empty() ? fullForm : mode * place;
        place *= 3;
    }
    if (key >= fullForm)
        fullSamplesHeld = farOutside ? farOutsideHold : 0;
    if (key >= fullForm)
        return false;
    entryForm = key;
    return true;
}

bool NonlinearCircuit::linearModelClipping() const noexcept
{
    if (activeForm == 0)
    {
        if (!loneJunction)
            return !linearStamps.isLinear() && linearStamps.anyClipping (linearPorts.lastVoltages());
        const double v = lone.voltage(), volts[2] { v, -v };
        return linearStamps.anyClipping (std::span<const double> (volts, lonePair ? 2 : 1));
    }
    const auto& f = partialForm (activeForm);
    return f.stamps.anyClipping (f.oneStage                           ? std::span<const double> (f.stageVoltages)
                                 : f.stageJunction && stagePairWanted ? std::span<const double> (f.junctionVoltages)
                                                                      : f.ports.lastVoltages());
}

const ReducedForm& NonlinearCircuit::activeLinearForm() const noexcept
{
    return activeForm == 0 ? linearForm : partialForm (activeForm).form;
}

std::int64_t NonlinearCircuit::formCounts (bool evaluations) const noexcept
{
    std::int64_t sum = 0;
    for (const auto& f : partialForms)
        sum += evaluations ? f.ports.getEvaluationCount() : f.ports.getFactorisationCount();
    return sum;
}

} // namespace nq::dsp::circuit
