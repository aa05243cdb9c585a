#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nq::dsp::reverb
{
/** The shape of one room type: line lengths, early reflections and scaling. */
struct RoomProfile
{
    double lineMinMs;
    double lineMaxMs;
    double earlyMinMs;
    double earlyMaxMs;
    std::size_t earlyTaps;
    float earlyLevel;
    float diffusionScale;
    float modulationScale;
    double diffuserScale;
    std::uint32_t seed;
};

/** Room, Chamber, Hall, Cathedral, Plate, Ambience. */
inline constexpr std::array<RoomProfile, 6> roomProfiles { {
    { 12, 43, 3, 28, 10, 1.0f, 0.85f, 0.6f, 0.7, 11 },
    { 18, 61, 5, 45, 12, 0.9f, 1.0f, 0.7f, 1.0, 23 },
    { 27, 89, 9, 80, 14, 0.8f, 1.0f, 1.0f, 1.3, 37 },
    { 41, 127, 18, 140, 16, 0.6f, 1.0f, 1.2f, 1.8, 53 },
    { 7, 37, 0, 0, 0, 0.0f, 1.15f, 1.4f, 0.5, 71 },
    { 5, 23, 1, 18, 12, 1.3f, 0.75f, 0.3f, 0.4, 89 },
} };
} // namespace nq::dsp::reverb
