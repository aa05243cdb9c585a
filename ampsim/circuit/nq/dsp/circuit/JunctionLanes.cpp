#include "nq/dsp/circuit/JunctionLanes.h"

#include "nq/dsp/circuit/JunctionEquations.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::circuit
{
namespace
{
using junctionlaw::Quad;
using junctionlaw::QuadBits;

// Set when the program loads.
const bool junctionLanesRunAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();

[[gnu::always_inline]] inline Quad loadLanes (const double* p) noexcept
{
    Quad q;
    __builtin_memcpy (&q, p, sizeof (q));
    return q;
}

[[gnu::always_inline]] inline void storeLanes (double* p, Quad q) noexcept { __builtin_memcpy (p, &q, sizeof (q)); }
} // namespace

void JunctionLanes::prepare (std::span<const Device> list) noexcept
{
    devices = 0;
    pass = nullptr;
    // An even count: the devices' own pass then takes every two of them in the four lanes of one
    // exponential, as this pass takes them, so that both give the same values to the bit.
    if (!junctionLanesRunAvx2 || list.empty() || list.size() > maxDevices || list.size() % 2 != 0)
        return;
    std::fill_n (inverseThermal, lanes, 0.0);
    std::fill_n (saturation, lanes, 0.0);
    std::fill_n (slopeScale, lanes, 0.0);
    for (std::size_t k = 0; k < list.size(); ++k)
    {
        const Device& d = list[k];
        const bool transistor = d.type == DeviceType::bjt && !(d.p[2] > 0.0);
        if (!(transistor || d.type == DeviceType::diodePair) || d.ports != 2 ||
            d.firstPort != static_cast<std::int32_t> (2 * k) || d.sideBySide != Device::SideBySide::none)
            return;
        for (std::size_t j = 2 * k; j < 2 * k + 2; ++j)
        {
            inverseThermal[j] = d.inverseThermal;
            saturation[j] = d.p[0];
            slopeScale[j] = d.p[0] * d.inverseThermal; // as the devices' pass works it out
        }
        slopeOffset[k] = static_cast<std::size_t> (d.slopeOffset);
        pair[k] = d.type == DeviceType::diodePair;
    }
    devices = list.size();
    switch (devices)
    {
        case 2: pass = &evaluateSized<2>; break;
        case 4: pass = &evaluateSized<4>; break;
        case 6: pass = &evaluateSized<6>; break;
        default: pass = &evaluateSized<8>; break;
    }
}

template <std::size_t count>
NQ_AVX2_ONLY void JunctionLanes::evaluateSized (const JunctionLanes& j, std::span<const Device> list, const double* v,
                                                double* i, double* s) noexcept
{
    using junctionlaw::maxExponent;
    using junctionlaw::minExponent;
    constexpr std::size_t ports = 2 * count, vectors = (ports + 3) / 4;
    // The ports in whole vectors; a last half vector (an odd number of pairs of devices) padded with 0.
    Quad at[vectors];
#pragma GCC unroll 4
    for (std::size_t q = 0; q < vectors; ++q)
        if (4 * q + 4 <= ports)
            at[q] = loadLanes (v + 4 * q);
        else
            at[q] = Quad { v[4 * q], v[4 * q + 1], 0.0, 0.0 };
    bool within = true;
#pragma GCC unroll 8
    for (std::size_t k = 0; k < count; ++k)
        within = within && (!j.pair[k] || v[2 * k + 1] == -v[2 * k]);
    Quad exponent[vectors];
    QuadBits past {};
#pragma GCC unroll 4
    for (std::size_t q = 0; q < vectors; ++q)
    {
        exponent[q] = at[q] * loadLanes (j.inverseThermal + 4 * q);
        past |= reinterpret_cast<QuadBits> (exponent[q] > maxExponent);
    }
    if (!within || (past[0] | past[1] | past[2] | past[3]) != 0) [[unlikely]]
    {
        evaluateDevices (list, v, i, s);
        return;
    }
    Quad slope[vectors];
#pragma GCC unroll 4
    for (std::size_t q = 0; q < vectors; ++q)
    {
        const Quad e = junctionlaw::expOfFour (exponent[q] < minExponent ? Quad {} + minExponent : exponent[q]);
        const Quad current = loadLanes (j.saturation + 4 * q) * (e - 1.0);
        slope[q] = loadLanes (j.slopeScale + 4 * q) * e;
        if (4 * q + 4 <= ports)
            storeLanes (i + 4 * q, current);
        else
        {
            i[4 * q] = current[0];
            i[4 * q + 1] = current[1];
        }
    }
    // Each device's block: its junctions' own slopes, none across (no leakage, no shared voltage).
#pragma GCC unroll 8
    for (std::size_t k = 0; k < count; ++k)
    {
        double* block = s + j.slopeOffset[k];
        block[0] = slope[k / 2][2 * (k % 2)];
        block[1] = block[2] = 0.0;
        block[3] = slope[k / 2][2 * (k % 2) + 1];
    }
}

} // namespace nq::dsp::circuit
