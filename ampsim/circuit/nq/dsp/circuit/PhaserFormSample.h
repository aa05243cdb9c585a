#pragma once

#include "nq/dsp/circuit/CircuitStamps.h"
#include "nq/dsp/circuit/OtaFormSample.h"
#include "nq/dsp/circuit/PortSolver.h"
#include "nq/dsp/circuit/ReducedForm.h"

#include <cstddef>

namespace nq::dsp::circuit
{
/** A whole sample of a phaser's linear form (its op-amps linear) whose devices are its four stages'
    OTAs taking their bias from outside (held at control rate), each input its own port, or its four
    stages' JFETs sharing one gate voltage, in one function: the form's sources' products (through its
    own kernels), the ports' usual sample under loose stops with the four devices' law in four lanes
    inline, the currents' products, the finite check, every op-amp held to the form's linear bounds, the
    solver's accept and the states moved on. The same values as the form's begin, the ports' solve,
    complete, the bounds' check and advance, to the bit; a sample that does not end there is handed
    back as OtaFormSample hands it back (its End and goOn). Only where the processor has AVX2 and the
    form and ports are plain (see kernelFor). Allocates nothing. Part of the simulator's inside. */
class PhaserFormSample
{
public:
    using End = OtaFormSample::End;
    using Kernel = OtaFormSample::Kernel;

    /** The kernel for this prepared linear form, watching `pairs` pairs of values, and its ports, or
        null where another sample must serve. */
    static Kernel kernelFor (const CircuitStamps& stamps, const ReducedForm& form, std::size_t pairs,
                             const PortSolver& ports) noexcept;

private:
    // The solver's evaluation and slopes for the four devices, inline.
    struct HeldOtas;
    struct SharedGateJfets;

    template <std::size_t n, bool idle, typename Devices>
    static End sampleAvx2 (ReducedForm& form, PortSolver& ports, const CircuitStamps& stamps,
                           std::span<const double> inputs, const ReducedForm::WatchedBounds* bounds,
                           std::int64_t& iterations, double& merit, double& output) noexcept;

    /** Whether the form and the solver take the one pass with n unknowns (the devices apart). */
    static bool plainFor (const CircuitStamps& stamps, const ReducedForm& form, std::size_t pairs,
                          const PortSolver& ports, std::size_t n, std::size_t portCount) noexcept;
};

} // namespace nq::dsp::circuit
