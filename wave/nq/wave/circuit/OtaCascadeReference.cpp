/*
 * Turns a cutoff and a resonance amount into bias values through OtaCascadeCalibration and sets
 * them on the netlist's external bias inputs 0 to 4.
 */
#include "nq/wave/circuit/OtaCascadeReference.h"

#include "nq/dsp/circuit/NonlinearCircuit.h"
#include "nq/wave/circuit/OtaCascadeComponents.h"

namespace nq::wave::circuit
{
void setNetlistControls (dsp::circuit::NonlinearCircuit& netlist, double cutoffHz, double resonance) noexcept
{
    for (int i = 0; i < 4; ++i)
        netlist.setExternalBias (i, OtaCascadeCalibration::biasForCutoff (cutoffHz));
    netlist.setExternalBias (4, OtaCascadeCalibration::biasForResonance (resonance));
}
} // namespace nq::wave::circuit
