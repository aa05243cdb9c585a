#pragma once

#include "nq/plugins/ui3d/Textures.h"

#include <juce_graphics/juce_graphics.h>

// Small helpers shared by the scene's source files.
namespace nq::wave::ui3d
{
/** The plate surface plus the plates: where control bases stand and picking meets the panel. */
constexpr float baseHeight = 0.0616f;
constexpr float halfPi = 1.57079633f;

inline plugins::ui3d::Vec3 srgb (std::uint32_t rgb) { return plugins::ui3d::linearFromSrgb (rgb); }

inline plugins::ui3d::Vec3 linear (juce::Colour colour)
{
    return plugins::ui3d::linearFromSrgb (colour.getARGB() & 0xffffffu);
}
} // namespace nq::wave::ui3d
