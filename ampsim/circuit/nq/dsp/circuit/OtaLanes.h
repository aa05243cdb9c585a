#pragma once

#include "nq/dsp/circuit/DeviceEquations.h"
#include "nq/dsp/circuit/JunctionEquations.h"
#include "nq/dsp/circuit/OtaEquations.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace nq::dsp::circuit
{
/** Four externally biased OTAs side by side (a phaser's stages, their bias held at control rate), one a
    lane: the four inputs' tanh from one pass of four exponentials, each value as the device's own
    evaluation gives it (the series near zero, the exponential form beyond, the sign as copysign puts
    it). Part of DeviceEquations.cpp only. */
[[gnu::always_inline]] inline void otaLanes (const Device* const (&devices)[4], const double* v, double* i,
                                             double* s) noexcept
{
    using namespace nq::dsp::circuit;
    using junctionlaw::Quad, junctionlaw::QuadBits, junctionlaw::expOfFour;
    const auto at = [&devices] (std::size_t k) noexcept { return static_cast<std::size_t> (devices[k]->firstPort); };
    const Quad y = Quad { v[at (0)], v[at (1)], v[at (2)], v[at (3)] } / otaInputScale;
    constexpr std::uint64_t sign = 0x8000000000000000ull;
    const auto bits = std::bit_cast<QuadBits> (y);
    const Quad size = std::bit_cast<Quad> (bits & ~sign);
    // As std::min (size, 20) takes it: a lane not a number stays so.
    const Quad magnitude = 20.0 < size ? Quad {} + 20.0 : size; // tanh 20 is 1 in double
    const Quad e = expOfFour (2.0 * magnitude);
    const Quad full = std::bit_cast<Quad> (std::bit_cast<QuadBits> ((e - 1.0) / (e + 1.0)) | (bits & sign));
    const Quad z = y * y;
    const Quad series =
        y * (1.0 +
             z * (-1.0 / 3.0 +
                  z * (2.0 / 15.0 + z * (-17.0 / 315.0 +
                                         z * (62.0 / 2835.0 + z * (-1382.0 / 155925.0 + z * (21844.0 / 6081075.0)))))));
    const Quad t = size < tanhSeriesEnd ? series : full;
    const Quad bias { devices[0]->p[0], devices[1]->p[0], devices[2]->p[0], devices[3]->p[0] };
    const Quad slope = bias * (1.0 - t * t) / otaInputScale;
    const Quad current = bias * t;
    for (std::size_t k = 0; k < 4; ++k)
    {
        s[static_cast<std::size_t> (devices[k]->slopeOffset)] = slope[k];
        i[at (k)] = current[k];
    }
}
} // namespace nq::dsp::circuit
