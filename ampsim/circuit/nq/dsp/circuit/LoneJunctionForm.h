#pragma once

#include "nq/dsp/circuit/CircuitStamps.h"

#include <cstdint>

namespace nq::dsp::circuit
{
class LoneJunction;
class ReducedForm;

/** A whole sample of a linear form whose one nonlinear device is a lone junction and whose op-amps
    are checked against their bounds (a drive's clipping stage): the sources' products, the
    junction, its currents' products, the finite check, the op-amps' bounds and the states moved on,
    in one pass with the rows in registers. The same values as ReducedForm's begin, complete and
    advance around LoneJunction::solve, to the bit; what it leaves in the form is what those leave.
    Only where the processor has AVX2 and the form is plain: one input, no folded cells, no lamps or
    inductors, rows that fit a kernel. Allocates nothing. */
class LoneJunctionForm
{
public:
    /** The junction's stop and the op-amp's bounds, as the circuit's own check has them. */
    struct Limits
    {
        double tolerance = 0.0;
        int maxSteps = 0;
        double transconductance = 0.0, driveLimit = 0.0, outputLimit = 0.0;
        // Every op-amp held to the form's own pair bounds (ReducedForm::fewPairsInside) instead of the
        // one op-amp to those above: a form of several op-amps.
        bool everyPair = false;
    };

    /** How a sample ended: done (`output` is the form's output), or refused (the junction did not
        converge or a value is not finite) or outside (an op-amp left its bounds), the states not
        moved on; the rows are those the form's complete leaves, but for a junction not converged. */
    enum class End
    {
        done,
        refused,
        outside
    };
    using Kernel = End (*) (ReducedForm& form, const CircuitStamps& stamps, LoneJunction& junction,
                            const Limits& limits, double input, std::int64_t& steps, double& output) noexcept;

    /** The kernel for this prepared form, or null where its general sample must serve. */
    static Kernel kernelFor (const ReducedForm& form) noexcept;

    static constexpr std::size_t largestStride = 16;

private:
    static constexpr std::size_t fixedCounts = 5; // kernels with the sources' count fixed, per stride
    template <std::size_t padded, std::size_t fixedSources>
    static End sampleAvx2 (ReducedForm& form, const CircuitStamps& stamps, LoneJunction& junction, const Limits& limits,
                           double input, std::int64_t& steps, double& output) noexcept;
};

} // namespace nq::dsp::circuit
