#pragma once

#include "nq/plugins/ui3d/MeshData.h"

#include <memory>
#include <vector>

/** Flat outlines in the instrument's plan (x across the keyboard, y along the strings away from the
    player, metres) and the meshes the piano scene grows from them. A plan point (x, y) at height h is
    the world position (x, h, -y). */
namespace nq::piano::ui3d
{
using plugins::ui3d::MeshData;
using plugins::ui3d::Vec3;

struct PlanPoint
{
    float x = 0.0f, y = 0.0f;
};

/** A closed polygon; the last point joins the first, which is not repeated. */
using Outline = std::vector<PlanPoint>;

/** The mitred parallel outline, point for point; a positive distance grows a counter-clockwise outline. */
Outline offset (const Outline& outline, float distance);
/** Drops near duplicates and a closing repeat of the first point, and turns the outline counter-clockwise. */
Outline tidy (Outline outline);
/** An open Catmull-Rom curve through every point, `samples` points per segment plus the last. */
Outline spline (const Outline& outline, int samples);

/** Appends the vertical walls of the outline between the two heights, facing away from its inside when
    outward, into it otherwise. Gentle joints are shaded smooth, sharp ones stay creased. */
void addWalls (MeshData& mesh, const Outline& outline, float bottom, float top, bool outward);
/** Appends the flat face filling the outline at the height, facing up or down. */
void addCap (MeshData& mesh, const Outline& outline, float height, bool up);
/** A closed band between an outline and its inset (made by `offset`, so the points pair by index). */
MeshData ring (const Outline& outer, const Outline& inner, float bottom, float top);
/** A rounded box filling the two corners. */
MeshData block (Vec3 min, Vec3 max, float rounding);
/** The shared closed cylinder of radius 1 from height 0 to 1; callers scale and turn it onto each rod. */
std::shared_ptr<const MeshData> unitRod();
} // namespace nq::piano::ui3d
