#pragma once

#include <cstdint>

namespace nq::dsp::generators
{
/** Maps of 32 random bits to numbers. Each is exact or rounds once, so a value depends only on the bits, on every
    machine and at every optimisation level. */

/** All 32 bits as a double in [0, 1); exact. */
constexpr double toUnitDouble (std::uint32_t bits) noexcept { return bits * 0x1p-32; }

/** All 32 bits rounded once to a float in [0, 1]: the largest inputs round up to 1. */
constexpr float toUnitFloat (std::uint32_t bits) noexcept { return static_cast<float> (toUnitDouble (bits)); }

/** The bits as a signed 32-bit number, rounded once to a float in [-1, 1]: the largest inputs round up to 1. */
constexpr float toSignedFloat (std::uint32_t bits) noexcept
{
    return static_cast<float> (static_cast<double> (static_cast<std::int32_t> (bits)) * 0x1p-31);
}

/** The top 24 bits in [0, 1), exact in float and double alike; for generators whose low bits are weak. */
constexpr double toUnit24 (std::uint32_t bits) noexcept { return static_cast<double> (bits >> 8) * 0x1p-24; }

/** The top 24 bits in [-1, 1), exact in float and double alike. */
constexpr double toBipolar24 (std::uint32_t bits) noexcept { return static_cast<double> (bits >> 8) * 0x1p-23 - 1.0; }
} // namespace nq::dsp::generators
