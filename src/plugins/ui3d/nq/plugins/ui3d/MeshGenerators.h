#pragma once

#include "nq/plugins/ui3d/MeshData.h"

#include <vector>

namespace nq::plugins::ui3d
{
/** One point of a lathe profile; `smooth` blends its normal with the neighbouring segment,
    false makes a crease. */
struct ProfilePoint
{
    float radius = 0.0f;
    float y = 0.0f;
    bool smooth = false;
};
} // namespace nq::plugins::ui3d

/** Mesh generators: new meshes by value, no state, callable from any thread. Y up, outward
    normals, counter-clockwise front faces; texture coordinates in scene units unless said. */
namespace nq::plugins::ui3d::mesh
{
/** A rectangle in the XY plane facing +Z; u, v are the corner's x and y. */
MeshData plane (float width, float height);
/** As `plane`, with u, v from 0 to 1 (v 0 at the top edge). */
MeshData decalQuad (float width, float height);
/** A rectangle in the XZ plane facing +Y; u, v are the corner's x and z. */
MeshData floorPlane (float width, float depth);

/** The profile revolved about Y, from the axis at the bottom, up the outside, back to the axis.
    `extra` of each vertex is its profile point's radius. Empty below 2 points or 3 segments. */
MeshData lathe (const std::vector<ProfilePoint>& profile, int segments, bool faceted);
/** Closed cylinder; its top rim is bevelled smoothly, its bottom rim with creases. */
MeshData cylinder (float radius, float bottomY, float topY, int segments, float bevel);
MeshData cone (float bottomRadius, float topRadius, float bottomY, float topY, int segments);
/** n/2 rings when n > 9, else 4. */
MeshData sphere (float radius, int segments);
MeshData torus (float ringRadius, float tubeRadius, int segmentsAroundY, int segmentsAroundTube);

/** A capped circle swept along the path without twisting. */
MeshData tube (const std::vector<Vec3>& path, float radius, int segments);
MeshData rod (Vec3 start, Vec3 end, float radius, int segments);

/** A copy whose triangles crossing y = height are cut along that plane (cut vertices not welded). */
MeshData splitAtY (const MeshData& mesh, float height);
/** Every `extra` divided by factor when it is above 0; otherwise unchanged. */
MeshData scaleExtra (MeshData mesh, float factor);

/** A recessed rectangular opening in a face parallel to XY, in the box's own x and y. */
struct Opening
{
    float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
    /** How far the recess walls reach into the box. */
    float depth = 0.0f;
};

struct Hole
{
    float x = 0.0f, y = 0.0f, radius = 0.0f;
};

/** A box centred at the origin with edges and corners rounded by `edgeRadius` (clamped to the
    half extents). */
MeshData roundedBox (float width, float height, float depth, float edgeRadius, int segments);
/** Sharp box: 24 vertices, 36 indices. */
MeshData box (float width, float height, float depth);
/** A rounded box (radius at least 0.0005) with recessed openings in its +Z and -Z faces. */
MeshData cabinet (float width, float height, float depth, float edgeRadius, const Opening* front, const Opening* back,
                  int segments);
/** A plate at z = 0 facing +Z with open round holes; a layout that does not fit gives `plane`. */
MeshData plateWithHoles (float width, float height, const std::vector<Hole>& holes);
} // namespace nq::plugins::ui3d::mesh
