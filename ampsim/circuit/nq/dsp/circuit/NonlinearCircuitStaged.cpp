// A chain of transistor stages, its ports solved in stages (see StagedJunctions): the whole sample in
// one pass. A sample the staged solve does not end goes to the general solve, handed the same history.
#include "nq/dsp/circuit/NonlinearCircuit.h"

namespace nq::dsp::circuit
{
void NonlinearCircuit::prepareStaged()
{
    stagedReady = false;
    if (stamps.isLinear() || !staged.prepare (stamps, form))
        return;
    stagedNewest.assign (stamps.portCount(), 0.0);
    stagedBefore.assign (stamps.portCount(), 0.0);
    stagedReady = loneToleranceScale > 1.0;
}

double NonlinearCircuit::stagedSample (std::span<const double> inputs) noexcept
{
    // As portFormSample: from a converged sample of the reduced solve only.
    if (!(stagedReady && isValid() && lastConverged && !fullSolve && !linearReady)) [[unlikely]]
        return processSample (inputs);
    // Another solve moved the circuit on since this one's last sample: start from its newest.
    if (staged.mark != iterations) [[unlikely]]
        staged.seed (ports.lastVoltages());
    double output = 0.0;
    if (staged.sampleWhole (form, stamps, inputs, iterations, output)) [[likely]]
    {
        formSolved = true;
        staged.mark = iterations;
        return output;
    }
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
