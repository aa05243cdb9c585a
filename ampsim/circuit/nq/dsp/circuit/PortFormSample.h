#pragma once

#include "nq/dsp/circuit/CircuitStamps.h"
#include "nq/dsp/circuit/PortSolver.h"

#include <cstdint>
#include <span>

namespace nq::dsp::circuit
{
class ReducedForm;

/** A whole sample of a circuit whose only nonlinear devices are transistors and that has no op-amp
    (a booster, a fuzz): the form's sources' products, the ports' usual sample under loose stops
    (the tangent start, the evaluation, the held step, or Newton's first step through a fresh
    Jacobian), the currents' products, the finite check, the solver's accept and the states moved on,
    in one function sized for its unknowns and rows when compiling, the rows in registers. The same
    values as the form's begin, complete and advance around PortSolver::solve, to the bit; what it
    leaves in the form and the solver is what those leave. A sample that does not end there is handed
    back where the general path goes on. Only where the processor has AVX2 and the circuit is plain:
    each junction its own unknown, no folded cells, lamps or inductors, rows that fit a kernel.
    Allocates nothing. Part of the simulator's inside. */
class PortFormSample
{
public:
    /** How a sample ended. */
    enum class End
    {
        done, // the sample is complete: the states moved on, the output set
        notTaken, // nothing moved: the general sample serves (the solver has no held sample to start from)
        longStep, // begun (the rows gathered, the solver's open voltages set): Newton goes on (see goOn)
        refused // the solve failed or a value is not finite: nothing moved on
    };

    /** One sample with the sources' `inputs`; each Newton step adds one to `iterations`. `merit` is
        what goOn takes after a long step. For a circuit whose last sample converged. */
    using Kernel = End (*) (ReducedForm& form, PortSolver& ports, const CircuitStamps& stamps,
                            std::span<const double> inputs, std::int64_t& iterations, double& merit,
                            double& output) noexcept;

    /** The kernel for this prepared circuit, or null where its general sample must serve. */
    static Kernel kernelFor (const CircuitStamps& stamps, const ReducedForm& form, const PortSolver& ports) noexcept;

    /** After End::longStep: the ports' solve from there as PortSolver::solve goes on. */
    static SolveOutcome goOn (PortSolver& ports, const CircuitStamps& stamps, double merit, int maxIterations,
                              std::int64_t& iterations) noexcept;

    static constexpr std::size_t largestStride = 16;

private:
    friend class OtaFormSample; // a compressor's one pass, around its form's rows as these are
    friend class StagedJunctions; // a fuzz's ports solved in stages, around the form's rows likewise
    template <std::size_t n>
    struct Transistors; // the slopes of n / 2 transistors followed along a last short step, inline
    template <std::size_t padded>
    struct Rows; // the form's rows of a sample in registers, and its begin, complete and advance

    /** The sample of two or three transistors (n of four or six), its unknowns in registers from the
        rows to the currents (its own file). */
    template <std::size_t n, std::size_t padded>
    static End transistorsAvx2 (ReducedForm& form, PortSolver& ports, const CircuitStamps& stamps,
                                std::span<const double> inputs, std::int64_t& iterations, double& merit,
                                double& output) noexcept;

    /** The sample of one transistor, likewise (its own file). */
    template <std::size_t padded>
    static End loneTransistorAvx2 (ReducedForm& form, PortSolver& ports, const CircuitStamps& stamps,
                                   std::span<const double> inputs, std::int64_t& iterations, double& merit,
                                   double& output) noexcept;

    template <std::size_t n, std::size_t padded>
    static constexpr Kernel kernelOf() noexcept
    {
        if constexpr (padded < n)
            return nullptr;
        else if constexpr (n == 2)
            return &loneTransistorAvx2<padded>;
        else
            return &transistorsAvx2<n, padded>;
    }
};

} // namespace nq::dsp::circuit
