#pragma once

#include "nq/dsp/circuit/CircuitStamps.h"

#include <cstdint>

namespace nq::dsp::circuit
{
class LoneJunction;
class ReducedForm;

/** A whole sample of a linear form whose one nonlinear device is a lone junction and whose one
    op-amp is checked against its bounds (a drive's clipping stage): the sources' products, the
    junction, its currents' products, the finite check, the op-amp's bounds and the states moved on,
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
    };

    /** One sample: false (the states not moved on) when the junction does not converge, a value is
        not finite or the op-amp leaves its bounds; else `output` is the form's output. */
    using Kernel = bool (*) (ReducedForm& form, const CircuitStamps& stamps, LoneJunction& junction, const Limits& limits,
                             double input, std::int64_t& steps, double& output) noexcept;

    /** The kernel for this prepared form, or null where its general sample must serve. */
    static Kernel kernelFor (const ReducedForm& form) noexcept;

    static constexpr std::size_t largestStride = 16;

private:
    static constexpr std::size_t fixedCounts = 5; // kernels with the sources' count fixed, per stride
    template <std::size_t padded, std::size_t fixedSources>
    static bool sampleAvx2 (ReducedForm& form, const CircuitStamps& stamps, LoneJunction& junction, const Limits& limits,
                            double input, std::int64_t& steps, double& output) noexcept;
};

} // namespace nq::dsp::circuit
