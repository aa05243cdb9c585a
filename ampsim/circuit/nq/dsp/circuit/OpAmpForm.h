#pragma once

#include "nq/dsp/circuit/CircuitStamps.h"
#include "nq/dsp/circuit/DenseLu.h"
#include "nq/dsp/circuit/PortSolver.h"
#include "nq/dsp/circuit/ReducedForm.h"

#include <cstdint>
#include <vector>

namespace nq::dsp::circuit
{
/** The circuit built with some op-amps on their full model, some linear but for their output stage
    and rail clamp, the others linear: the form a sample takes while those op-amps are near a rail
    or their current limit (a comparator, an op-amp clipping) and the rest well inside. Part of the
    simulator's inside: NonlinearCircuit builds and switches them. */
struct OpAmpForm
{
    CircuitStamps stamps;
    DenseLu lu;
    PortSolver ports;
    ReducedForm form;
    std::vector<double> open;
    bool current = false; // whether `lu` and `form` are of the knobs now
    bool usable = false; // whether its linear part could be factored at the knobs now
    // With one output stage and its clamp its only devices (both on the inner node's voltage), that
    // voltage is solved alone: its last value, the open voltage it solved and the slope there, and
    // the two ports' voltages, currents and slopes.
    bool oneStage = false;
    double stageVolts = 0.0, stageOpen = 0.0, stageDerivative = 1.0e300;
    std::vector<double> stageVoltages, stageCurrents, stageSlopes;
};

} // namespace nq::dsp::circuit
