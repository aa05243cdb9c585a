#pragma once

#include "nq/drums/ui3d/KitScene.h"

namespace nq::drums::ui3d
{
/** Builds the studio around the kit from the look's room type and size: floor, walls, ceiling, rug,
    wall dressing, skirting and three ceiling lights; fills the scene's lights, room box and rug. */
void addRoom (Scene& scene, const KitLook& look);
} // namespace nq::drums::ui3d
