#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace nq::drums
{
/** A point in metres, in kit or room coordinates. */
struct Position
{
    double x = 0.0, y = 0.0, z = 0.0;
};

/** One of the five rooms: a box with band absorption (low, mid, high) per surface. */
struct RoomDefinition
{
    const char* name;
    double length, width, height; ///< m
    std::array<double, 3> floor, ceiling, walls;
    double scattering; ///< share of each reflection that is scattered
};

std::span<const RoomDefinition> roomDefinitions() noexcept;

/** The chosen room scaled by the user's size and damping factors. A pure value. */
struct RoomShape : RoomDefinition
{
    RoomShape() : RoomDefinition (roomDefinitions()[0]) {}
    explicit RoomShape (const RoomDefinition& row, double sizeFactor = 1.0, double dampingFactor = 1.0)
        : RoomDefinition (row), size (sizeFactor), damping (dampingFactor)
    {
    }

    double size = 1.0;
    double damping = 1.0;

    double scaledLength() const noexcept { return length * size; }
    double scaledWidth() const noexcept { return width * size; }
    double scaledHeight() const noexcept { return height * size; }
    double volume() const noexcept;
    double surface() const noexcept;
    double absorption (const std::array<double, 3>& coefficients, std::size_t band) const noexcept;
    double meanAbsorption (std::size_t band) const noexcept;
    /** Equivalent absorption area, m^2. */
    double absorptionArea (std::size_t band) const noexcept;
    /** Eyring's reverberation time with air absorption, 0.08 to 8 s. */
    double reverbTime (std::size_t band) const noexcept;
    /** Where the kit's origin stands in the room. */
    Position kitOrigin() const noexcept;
};

/** Energy attenuation of air per metre, per band. */
inline constexpr std::array<double, 3> airAttenuation { 0.0001, 0.001, 0.007 };
} // namespace nq::drums
