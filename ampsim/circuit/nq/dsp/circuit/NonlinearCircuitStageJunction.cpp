// An op-amp's output stage beside a lone pair of diodes, where a form has that stage full and the rest
// of the circuit linear (a distortion's op-amp against its rail, its clipping pair behind it).
#include "nq/dsp/circuit/NonlinearCircuit.h"
#include "nq/dsp/circuit/PortSolverStops.h"
#include "nq/dsp/circuit/StagePairSolve.h"

#include <algorithm>

namespace nq::dsp::circuit
{
void OpAmpForm::prepareStageBesidePair (bool oneOutputStage)
{
    const auto devices = stamps.deviceList();
    // A diode and a chain of two like it, the other way: an asymmetric clipper in the pair's place.
    chainClipper = devices.size() == 4 && devices[2].type == DeviceType::diode &&
                   devices[3].type == DeviceType::diodeChain && devices[3].firstPort == 3 &&
                   devices[3].chain != nullptr;
    stageJunction = oneOutputStage && stamps.portCount() == 4 && (devices.size() == 3 || chainClipper) &&
                    devices[0].type == DeviceType::opampOutput && devices[1].type == DeviceType::railClamp &&
                    (chainClipper || devices[2].type == DeviceType::diodePair) && devices[2].firstPort == 2;
    if (stageJunction)
    {
        const auto p0 = stamps.port (0), p1 = stamps.port (1), p2 = stamps.port (2), p3 = stamps.port (3);
        stageJunction = p0.plus == p1.plus && p0.minus == p1.minus && p2.plus == p3.minus && p2.minus == p3.plus;
    }
    chainClipper = chainClipper && stageJunction;
    if (chainClipper)
        clipper.setLaw (devices[2].p[0], devices[2].p[1], devices[3].chain);
    if (stageJunction)
    {
        junction.setLaw (devices[2].p[0], devices[2].p[1], true);
        stageTable.build (devices.subspan (0, 2));
    }
    stagePairKernel = stageJunction ? StagePairSample::kernelFor (form) : nullptr;
    junctionVoltages = junctionCurrents = {};
    junctionOpen = stagePerJunctionOpen = 0.0;
}

StagePairStops NonlinearCircuit::stagePairStops() const noexcept
{
    return { loneToleranceScale * dsp::circuit::newtonAbsoluteTolerance,
             loneToleranceScale * dsp::circuit::newtonRelativeTolerance, loneTolerance * loneToleranceScale,
             maxIterations };
}

bool NonlinearCircuit::solveStageAndJunction (OpAmpForm& f) noexcept
{
    return solveStagePair (f, f.open[0], f.open[2], stagePairStops(), iterations);
}

bool NonlinearCircuit::takesStagePairSamples() const noexcept
{
    return formSamplesWanted && std::any_of (partialForms.begin(), partialForms.end(),
                                             [] (const OpAmpForm& f) { return f.stagePairKernel != nullptr; });
}

double NonlinearCircuit::stagePairSample (std::span<const double> inputs) noexcept
{
    // Where processSample would reach this form's solve with nothing to do before it: a valid circuit
    // on its forms (no full solve, watched or alone pass, fold or hand-over due).
    const bool reached = isValid() && !aloneNow && !fullSolve && linearReady && linearActive && !watchedNow &&
                         !loneOpAmp && activeForm != 0 && entryForm == activeForm && stagePairWanted &&
                         formSamplesWanted && stamps.foldedCellCount() == 0;
    auto* f = reached ? &partialForm (activeForm) : nullptr;
    if (f == nullptr || f->stagePairKernel == nullptr ||
        f->checks.devices != OpAmpFormChecks::Devices::stageAndJunction)
        return processSampleOutOfLine (inputs);
    std::uint32_t raise = 0, lower = 0;
    double output = 0.0;
    const auto end = f->stagePairKernel (*f, inputs, stagePairStops(), iterations, raise, lower, output);
    if (end == StagePairSample::End::done) [[likely]]
    {
        // As the judgement of a form's sample leaves the circuit.
        lastConverged = true;
        lastLinear = linearMoved = formMoved = true;
        if (formSamplesHeld > 0)
            --formSamplesHeld;
        else
            entryForm = activeForm - lower;
        return output;
    }
    return afterStagePairSample (inputs, end == StagePairSample::End::outside ? activeForm + raise : activeForm);
}

// Out of line, so that the usual sample keeps its registers.
[[gnu::noinline]] double NonlinearCircuit::afterStagePairSample (std::span<const double> inputs,
                                                                 std::uint32_t next) noexcept
{
    // On as processSample goes on from a form that did not take the sample.
    double output = 0.0;
    if (solveInNextForms (inputs, output, next))
        return output;
    switchModel (false);
    return processOnFullModel (inputs);
}

// Out of line likewise: a sample this form's one pass does not reach.
[[gnu::noinline]] double NonlinearCircuit::processSampleOutOfLine (std::span<const double> inputs) noexcept
{
    return processSample (inputs);
}

} // namespace nq::dsp::circuit
