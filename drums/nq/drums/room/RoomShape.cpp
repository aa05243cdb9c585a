/*
 * Holds the table of rooms and derives the acoustics of a scaled one: the dimensions give volume
 * and surface, the clamped absorption of the surfaces gives a mean per band, and Eyring's formula
 * turns these into a decay time. Nothing is cached, so a change of size or damping shows in the
 * next call.
 */
#include "nq/drums/room/RoomShape.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
namespace
{
constexpr std::array<RoomDefinition, 5> rooms { {
    { "Small Studio", 5, 4, 2.7, { 0.1, 0.08, 0.08 }, { 0.3, 0.45, 0.5 }, { 0.2, 0.3, 0.35 }, 0.4 },
    { "Large Studio", 12, 9, 4.5, { 0.15, 0.1, 0.07 }, { 0.25, 0.35, 0.4 }, { 0.2, 0.25, 0.3 }, 0.8 },
    { "Wood Room", 8, 6, 4, { 0.2, 0.1, 0.08 }, { 0.15, 0.1, 0.1 }, { 0.25, 0.12, 0.1 }, 0.6 },
    { "Large Ambience", 20, 14, 9, { 0.05, 0.06, 0.1 }, { 0.12, 0.12, 0.14 }, { 0.1, 0.12, 0.15 }, 0.9 },
    { "Warehouse", 30, 18, 10, { 0.02, 0.03, 0.05 }, { 0.2, 0.15, 0.12 }, { 0.06, 0.08, 0.1 }, 0.3 },
} };
} // namespace

std::span<const RoomDefinition> roomDefinitions() noexcept { return rooms; }

double RoomShape::volume() const noexcept { return scaledLength() * scaledWidth() * scaledHeight(); }

double RoomShape::surface() const noexcept
{
    const double l = scaledLength(), w = scaledWidth(), h = scaledHeight();
    return 2.0 * (l * w + l * h + w * h);
}

double RoomShape::absorption (const std::array<double, 3>& coefficients, std::size_t band) const noexcept
{
    // Bands above 2 read the high band. The upper limit keeps 1 - mean above zero for the
    // logarithm in absorptionArea: 0.5 with damping 2 gives 0.95, not 1.
    return std::clamp (coefficients[std::min<std::size_t> (band, 2)] * damping, 0.005, 0.95);
}

double RoomShape::meanAbsorption (std::size_t band) const noexcept
{
    const double l = scaledLength(), w = scaledWidth(), h = scaledHeight();
    return (l * w * absorption (floor, band) + l * w * absorption (ceiling, band) +
            2.0 * (l + w) * h * absorption (walls, band)) /
           surface();
}

double RoomShape::absorptionArea (std::size_t band) const noexcept
{
    return -surface() * std::log (1.0 - meanAbsorption (band));
}

double RoomShape::reverbTime (std::size_t band) const noexcept
{
    const double v = volume();
    // Small Studio unscaled, low band: 54 m^3, 88.6 m^2 and a mean of 0.2 give an area of about
    // 19.8 m^2 and 0.44 s.
    const double t = 0.161 * v / (absorptionArea (band) + 4.0 * airAttenuation[std::min<std::size_t> (band, 2)] * v);
    return std::clamp (t, 0.08, 8.0);
}

// x runs along the width, y along the length.
Position RoomShape::kitOrigin() const noexcept { return { 0.5 * scaledWidth(), 0.3 * scaledLength(), 0.0 }; }
} // namespace nq::drums
