/*
 * Builds each preset from one helper that sets base colour, metallic and roughness on a default
 * Material, after which a preset overrides just the further fields it needs.
 */
#include "nq/plugins/ui3d/Materials.h"

namespace nq::plugins::ui3d::materials
{
namespace
{
Material make (Vec3 colour, float metallic, float roughness)
{
    Material m;
    m.baseColour = colour;
    m.metallic = metallic;
    m.roughness = roughness;
    return m;
}
} // namespace

Material chrome() { return make ({ 0.93f, 0.93f, 0.95f }, 1.0f, 0.07f); }
Material nickel() { return make ({ 0.78f, 0.76f, 0.72f }, 1.0f, 0.24f); }
Material metal (Vec3 colour, float roughness) { return make (colour, 1.0f, roughness); }
Material plastic (Vec3 colour, float roughness) { return make (colour, 0.0f, roughness); }

Material paint (Vec3 colour, float roughness)
{
    auto m = make (colour, 0.0f, roughness);
    m.surface = Surface::powder;
    m.bump = 0.5f;
    return m;
}

Material rubber() { return make ({ 0.015f, 0.015f, 0.015f }, 0.0f, 0.9f); }

Material tolex (Vec3 colour)
{
    auto m = make (colour, 0.0f, 0.5f);
    m.surface = Surface::tolex;
    return m;
}

Material tweed (Vec3 colour)
{
    // The given colour is darkened before it is stored: white (1, 1, 1) becomes 0.46 in each
    // channel.
    auto m = make (0.46f * colour, 0.0f, 0.4f);
    m.surface = Surface::tweed;
    m.bump = 1.4f;
    return m;
}

Material light (Vec3 colour, float intensity)
{
    auto m = make (0.6f * colour, 0.0f, 0.12f);
    // Colour (1, 0.5, 0) at intensity 2 gives a base colour of (0.6, 0.3, 0) and an emission of
    // (2, 1, 0).
    m.emissive = colour * intensity;
    m.castsShadow = false;
    return m;
}
} // namespace nq::plugins::ui3d::materials
