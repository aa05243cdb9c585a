// A circuit of transistors and diodes alone, its ports solved in stages (see StagedJunctions): the
// form's begin, the staged solve, the form's complete and advance. A sample the staged solve does not
// end goes to the general solve, handed the same history.
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <algorithm>

namespace nq::dsp::circuit
{
void NonlinearCircuit::prepareStaged()
{
    stagedReady = false;
    if (stamps.isLinear() || !staged.prepare (stamps, form.portGain()))
        return;
    const auto n = stamps.portCount();
    stagedCurrents.assign (n, 0.0);
    // Room for whole vectors of four: the staged solve reads the open voltages so, the padding 0.
    stagedOpen.assign (std::max (n, StagedJunctions::maxUnknowns), 0.0);
    stagedNewest.assign (n, 0.0);
    stagedBefore.assign (n, 0.0);
    staged.takeForm (form);
    stagedReady = loneToleranceScale > 1.0;
}

double NonlinearCircuit::processStagedSample (std::span<const double> inputs) noexcept
{
    // As processPortFormSample: from a converged sample of the reduced solve only.
    if (!(stagedReady && isValid() && lastConverged && !fullSolve && !linearReady)) [[unlikely]]
        return processSample (inputs);
    // Another solve moved the circuit on since this one's last sample: start from its newest.
    if (staged.mark != iterations) [[unlikely]]
        staged.seed (ports.lastVoltages());
    if (staged.takesWholeSamples()) [[likely]]
    {
        double output = 0.0;
        if (staged.sampleWhole (form, stamps, inputs, iterations, output)) [[likely]]
        {
            staged.accept();
            formSolved = true;
            staged.mark = iterations;
            return output;
        }
        return handToGeneralSolve (inputs);
    }
    form.begin (stamps, inputs, { stagedOpen.data(), stamps.portCount() });
    if (staged.solve (stagedOpen.data(), stagedCurrents.data(), iterations) && form.complete (stagedCurrents))
        [[likely]]
    {
        staged.accept();
        formSolved = true;
        const double output = form.advance (stamps);
        staged.mark = iterations;
        return output;
    }
    return handToGeneralSolve (inputs);
}

double NonlinearCircuit::handToGeneralSolve (std::span<const double> inputs) noexcept
{
    // The general solve from the same two samples (its begin again: a complete may have run).
    staged.acceptedPortVoltages (true, stagedNewest);
    staged.acceptedPortVoltages (false, stagedBefore);
    ports.restartFromPorts (stagedNewest, stagedBefore);
    staged.mark = -1;
    return processThroughPorts (inputs);
}

bool NonlinearCircuit::stagedClipping() const noexcept
{
    // The staged solve's newest voltages, as the general solve's would read.
    staged.acceptedPortVoltages (true, stagedNewest);
    return stamps.anyClipping (stagedNewest);
}
} // namespace nq::dsp::circuit
