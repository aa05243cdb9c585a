#pragma once

#include "nq/dsp/circuit/CircuitStamps.h"
#include "nq/dsp/circuit/PortSolver.h"
#include "nq/dsp/circuit/ReducedForm.h"

#include <cstdint>
#include <span>

namespace nq::dsp::circuit
{
/** A whole sample of a compressor's linear form (its op-amps linear; left on the ports a self-biased
    OTA, the clamp at its rails and the detector's diode): the form's sources' products, the ports'
    usual sample under loose stops with those devices' law inline, the currents' products, the finite
    check, every op-amp held to its linear bounds, the solver's accept and the states moved on, in one
    function sized for the rows. The same values as the form's begin, the ports' solve, complete, the
    bounds' check and advance, to the bit; what it leaves in the form and the solver is what those
    leave. A sample that does not end there is handed back where the general path goes on. Only where
    the processor has AVX2 and the form and ports are plain (see kernelFor). Allocates nothing. Part
    of the simulator's inside. */
class OtaFormSample
{
public:
    /** How a sample ended. */
    enum class End
    {
        done, // the sample is complete: the states moved on, the output set
        notTaken, // nothing moved: the general sample serves (the solver has no held sample to start from)
        longStep, // begun (the rows gathered, the solver's open voltages set): Newton goes on (see goOn)
        refused, // the solve failed or a value is not finite: nothing moved on
        outside // complete, but an op-amp left its linear bounds: nothing moved on
    };

    /** One sample with the sources' `inputs`, each pair of the form's watched values (an op-amp's
        input drive and inner voltage) held to its `bounds` as ReducedForm::watchedPairsInside holds
        them; each Newton step adds one to `iterations`. `merit` is what goOn takes after a long step.
        For a form whose ports' last sample converged. */
    using Kernel = End (*) (ReducedForm& form, PortSolver& ports, const CircuitStamps& stamps,
                            std::span<const double> inputs, const ReducedForm::WatchedBounds* bounds,
                            std::int64_t& iterations, double& merit, double& output) noexcept;

    /** The kernel for this prepared linear form, watching `pairs` pairs of values, and its ports (a
        phaser's four stages: PhaserFormSample's), or null where the general sample must serve. */
    static Kernel kernelFor (const CircuitStamps& stamps, const ReducedForm& form, std::size_t pairs,
                             const PortSolver& ports) noexcept;

    /** After End::longStep: the ports' solve from there as PortSolver::solve goes on. */
    static SolveOutcome goOn (PortSolver& ports, const CircuitStamps& stamps, double merit, int maxIterations,
                              std::int64_t& iterations) noexcept;

    static constexpr std::size_t largestStride = 16;

private:
    struct Devices; // the solver's evaluation and slopes for the OTA, its clamp and the diode, inline

    template <bool idle, std::size_t padded>
    static End sampleAvx2 (ReducedForm& form, PortSolver& ports, const CircuitStamps& stamps,
                           std::span<const double> inputs, const ReducedForm::WatchedBounds* bounds,
                           std::int64_t& iterations, double& merit, double& output) noexcept;

    template <bool idle, std::size_t padded>
    static constexpr Kernel kernelOf() noexcept
    {
        if constexpr (padded >= 4)
            return &sampleAvx2<idle, padded>;
        else
            return nullptr;
    }
};

} // namespace nq::dsp::circuit
