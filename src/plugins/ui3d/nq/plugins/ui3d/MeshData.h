#pragma once

#include "nq/plugins/ui3d/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nq::plugins::ui3d
{
/** One mesh vertex as the GPU reads it (36 bytes). `extra` is the flex weight: a node's flex
    amount f moves the vertex along its normal by f x max(0, 1 - extra^2). */
struct Vertex
{
    Vec3 position;
    Vec3 normal { 0.0f, 1.0f, 0.0f };
    float u = 0.0f;
    float v = 0.0f;
    float extra = 0.0f;
};
static_assert (sizeof (Vertex) == 36, "the GPU vertex layout has a 36-byte stride");

/** A triangle mesh, three indices per triangle, counter-clockwise front faces. Built once, then
    shared as an immutable object; the renderer finds its GPU copy by the object's address. */
struct MeshData
{
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;

    /** Appends `other` transformed by m (normals by the upper 3 x 3, renormalised); its `extra`
        values become 0 and its indices are offset by this mesh's earlier vertex count. */
    void append (const MeshData& other, const Mat4& m);
    /** Positions and normals in place as `append` does; u, v and extra stay. */
    void transform (const Mat4& m);
    /** Axis-aligned box of the positions; an empty mesh leaves (1e9...) and (-1e9...). */
    void bounds (Vec3& lo, Vec3& hi) const;
    /** Wavefront OBJ text: one object, v, vt and vn lines per vertex, f lines per triangle. */
    std::string toObj (const std::string& name) const;
};
} // namespace nq::plugins::ui3d
