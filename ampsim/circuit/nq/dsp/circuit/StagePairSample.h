#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace nq::dsp::circuit
{
struct OpAmpForm;
class ReducedForm;

/** Where the solve of an op-amp's output stage beside a lone pair of diodes ends: the ports' own
    Newton stop (absolute volts and relative), the pair's stop in volts, and the most Newton steps. */
struct StagePairStops
{
    double absolute = 0.0, relative = 0.0, junction = 0.0;
    int maxSteps = 0;
};

/** A whole sample of a form whose devices are one op-amp's output stage and its clamp beside a lone
    pair of diodes (OpAmpForm::stageJunction: a distortion's op-amp against its rail, its clipping pair
    behind it): the sources' products, the stage's voltage solved with the pair inside it
    (solveStagePair), the currents' products, the finite check, every op-amp's bounds and the states
    moved on, in one pass with the rows in registers. The same values as the form's begin, solve,
    complete, the circuit's judgement and advance, to the bit. Only where the processor has AVX2 and
    the form is plain: no folded cells, lamps or inductors, every port's current entering in order,
    rows that fit a kernel. Allocates nothing. Part of the simulator's inside. */
class StagePairSample
{
public:
    /** How a sample ended: done (the states moved on, `output` set, `lower` the key's fall as the
        judgement has it), refused (the solve did not converge or a value is not finite), or outside
        (an op-amp left what its mode solves: `raise` the key's rise, the rows complete); in those two
        nothing moved on. */
    enum class End
    {
        done,
        refused,
        outside
    };
    using Kernel = End (*) (OpAmpForm& form, std::span<const double> inputs, const StagePairStops& stops,
                            std::int64_t& iterations, std::uint32_t& raise, std::uint32_t& lower,
                            double& output) noexcept;

    /** The kernel for this prepared form, or null where its general sample must serve. */
    static Kernel kernelFor (const ReducedForm& form) noexcept;

    static constexpr std::size_t largestStride = 16;

private:
    template <std::size_t padded, std::size_t fixedSources>
    static End sampleAvx2 (OpAmpForm& form, std::span<const double> inputs, const StagePairStops& stops,
                           std::int64_t& iterations, std::uint32_t& raise, std::uint32_t& lower,
                           double& output) noexcept;
};

} // namespace nq::dsp::circuit
