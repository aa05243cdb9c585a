#pragma once

#include "nq/plugins/ui3d/Scene.h"

/** The material presets of the kit; fields a preset does not name keep the Material defaults. */
namespace nq::plugins::ui3d::materials
{
Material chrome();
Material nickel();
Material metal (Vec3 colour, float roughness);
Material plastic (Vec3 colour, float roughness);
/** Plastic with the powder-coat surface at half bump. */
Material paint (Vec3 colour, float roughness);
Material rubber();
Material tolex (Vec3 colour);
Material tweed (Vec3 colour);
/** An emitter: dimmed base colour, emission colour x intensity, casts no shadow. */
Material light (Vec3 colour, float intensity);
} // namespace nq::plugins::ui3d::materials
