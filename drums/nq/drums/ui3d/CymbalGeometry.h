#pragma once

#include "nq/drums/kit/Catalogs.h"

#include "nq/plugins/ui3d/MeshData.h"

namespace nq::drums::ui3d
{
/** A cymbal plate's dimensions in metres, derived from its catalog model. */
struct CymbalShape
{
    float radius = 0.0f;
    float bellRadius = 0.0f;
    float bellHeight = 0.0f; ///< drop from the bell's top to its edge
    float rise = 0.0f; ///< further drop of the bow to the rim
    float thickness = 0.0f;
    bool china = false; ///< the rim turns up
};

CymbalShape cymbalShape (const CymbalModel& model, float scale);
/** Height of the plate's upper surface at a radius; the bell's top is at 0. */
float cymbalSurfaceHeight (const CymbalShape& shape, float radius) noexcept;
/** The lathed plate in the cymbal frame (axis Y, bell top at y = 0); each vertex's extra is its radius over the
    plate's, from which the view weighs its flex. */
plugins::ui3d::MeshData cymbalMesh (const CymbalShape& shape);
} // namespace nq::drums::ui3d
