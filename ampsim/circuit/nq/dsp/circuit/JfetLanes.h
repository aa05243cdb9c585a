#pragma once

#include "nq/dsp/circuit/DeviceEquations.h"

#include <cstddef>
#include <utility>

namespace nq::dsp::circuit
{
/** JFETs side by side, one a lane of `Lanes` (two of them, or four: a phaser's stages), each lane's
    direction and region chosen in it as the device's own evaluation chooses them: each value as that
    evaluation gives it. Part of DeviceEquations.cpp only. */
template <typename Lanes, std::size_t count, typename Value, std::size_t... k>
[[gnu::always_inline]] inline Lanes jfetLanesOf (const Device* const (&devices)[count], Value value,
                                                 std::index_sequence<k...>) noexcept
{
    return Lanes { value (*devices[k])... };
}

template <typename Lanes, std::size_t count>
[[gnu::always_inline]] inline void jfetLanes (const Device* const (&devices)[count], const double* v, double* i,
                                              double* s) noexcept
{
    static_assert (sizeof (Lanes) == count * sizeof (double));
    // Each value's lanes built in one initialiser: kept in registers, where lane by lane they went through memory.
    const auto lanes = [&devices] (auto value) noexcept
    { return jfetLanesOf<Lanes> (devices, value, std::make_index_sequence<count> {}); };
    const Lanes sign = lanes ([] (const Device& x) noexcept { return x.p[3]; });
    const Lanes beta = lanes ([] (const Device& x) noexcept { return x.p[0]; });
    const Lanes pinch = lanes ([] (const Device& x) noexcept { return x.p[1]; });
    const Lanes lambda = lanes ([] (const Device& x) noexcept { return x.p[2]; });
    const Lanes g = sign * lanes ([v] (const Device& x) noexcept { return v[static_cast<std::size_t> (x.firstPort)]; });
    const Lanes d =
        sign * lanes ([v] (const Device& x) noexcept { return v[static_cast<std::size_t> (x.firstPort) + 1]; });
    // For a negative drain-source voltage the drain and source swap roles.
    const auto forward = d >= 0.0;
    const Lanes gate = forward ? g : g - d;
    const Lanes drain = forward ? d : -d;
    const Lanes overdrive = gate + pinch;
    const Lanes modulation = 1.0 + lambda * drain;
    const auto triode = drain < overdrive;
    const Lanes triodeCore = beta * (2.0 * overdrive * drain - drain * drain);
    const Lanes saturatedCore = beta * overdrive * overdrive;
    const Lanes core = triode ? triodeCore : saturatedCore;
    const auto off = overdrive <= 0.0;
    const Lanes none {};
    const Lanes channel = off ? none : core * modulation;
    const Lanes byGate = off ? none : (triode ? 2.0 * beta * drain * modulation : 2.0 * beta * overdrive * modulation);
    const Lanes byDrain =
        off ? none : (triode ? 2.0 * beta * (overdrive - drain) * modulation + lambda * core : lambda * core);
    const Lanes current = sign * (forward ? channel : -channel);
    const Lanes slopeGate = forward ? byGate : -byGate;
    const Lanes slopeDrain = forward ? byDrain : byGate + byDrain;
    for (std::size_t k = 0; k < count; ++k)
    {
        const Device& device = *devices[k];
        double* currents = i + static_cast<std::size_t> (device.firstPort);
        double* slopes = s + static_cast<std::size_t> (device.slopeOffset);
        currents[0] = 0.0;
        slopes[0] = slopes[1] = 0.0;
        currents[1] = current[k];
        slopes[2] = slopeGate[k];
        slopes[3] = slopeDrain[k];
    }
}
} // namespace nq::dsp::circuit
