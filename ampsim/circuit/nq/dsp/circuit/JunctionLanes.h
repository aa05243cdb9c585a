#pragma once

#include "nq/dsp/circuit/DeviceEquations.h"
#include "nq/dsp/core/Avx2Clones.h"

#include <cstddef>
#include <span>

namespace nq::dsp::circuit
{
/** The devices' pass for a circuit whose devices are transistors without leakage and diode pairs
    alone (a sustain fuzz's four stages and its two clippers), each on the two ports after the one
    before it: every junction's exponent laid out once at prepare, so that a pass is its exponentials
    in the lanes of a few vectors and two products a lane, with no look at each device's kind. The
    same values as evaluateDevices, to the bit; that pass serves any this one does not take (a
    junction past the straight-line continuation, a pair whose two voltages are not opposite).
    Only where the processor has AVX2. Allocates nothing. Part of the simulator's inside. */
class JunctionLanes
{
public:
    static constexpr std::size_t maxDevices = 8;

    /** Takes these devices (prepared by prepareDevice) where they are all of that kind; else the
        pass is not taken (isReady false). */
    void prepare (std::span<const Device> devices) noexcept;

    bool isReady() const noexcept { return pass != nullptr; }

    /** The ports' currents and the devices' slope blocks at the port voltages `v`, as
        evaluateDevices gives them for the same devices. */
    void evaluate (std::span<const Device> list, const double* v, double* i, double* s) const noexcept
    {
        pass (*this, list, v, i, s);
    }

private:
    static constexpr std::size_t lanes = 2 * maxDevices;
    using Pass = void (*) (const JunctionLanes&, std::span<const Device>, const double*, double*, double*) noexcept;
    /** The pass sized for `count` devices when compiling. */
    template <std::size_t count>
    NQ_AVX2_ONLY static void evaluateSized (const JunctionLanes& j, std::span<const Device> list, const double* v,
                                            double* i, double* s) noexcept;
    Pass pass = nullptr; // null: not taken
    std::size_t devices = 0;
    // Per junction (two a device, the padding 0): the reciprocal thermal voltage, the saturation
    // current and their product; per device its slope block.
    alignas (32) double inverseThermal[lanes] {};
    alignas (32) double saturation[lanes] {};
    alignas (32) double slopeScale[lanes] {};
    std::size_t slopeOffset[maxDevices] {};
    bool pair[maxDevices] {};
};
} // namespace nq::dsp::circuit
