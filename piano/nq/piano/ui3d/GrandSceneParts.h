#pragma once

#include "nq/piano/ui3d/GrandScene.h"

#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Textures.h"

/** Small helpers shared by the builders of the piano scene; not part of its interface. */
namespace nq::piano::ui3d::parts
{
using plugins::ui3d::cachedMesh;
using plugins::ui3d::linearFromSrgb;
using plugins::ui3d::Surface;
namespace mesh = plugins::ui3d::mesh;
namespace materials = plugins::ui3d::materials;

inline Mat4 fromColumns (Vec3 c0, Vec3 c1, Vec3 c2, Vec3 translation) noexcept
{
    Mat4 m;
    const Vec3 columns[] { c0, c1, c2, translation };
    for (int c = 0; c < 4; ++c)
    {
        m.m[4 * c + 0] = columns[c].x;
        m.m[4 * c + 1] = columns[c].y;
        m.m[4 * c + 2] = columns[c].z;
    }
    return m;
}

/** A material with the fields the builders set; everything else keeps the kit's defaults. */
inline Material surface (Vec3 base, float metallic, float roughness, bool castsShadow)
{
    Material m;
    m.baseColour = base;
    m.metallic = metallic;
    m.roughness = roughness;
    m.castsShadow = castsShadow;
    return m;
}

inline std::shared_ptr<const MeshData> shared (MeshData mesh)
{
    return std::make_shared<const MeshData> (std::move (mesh));
}

/** Swaps the second and third index of every triangle, for meshes placed by a mirroring matrix. */
inline void flipWinding (MeshData& mesh)
{
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        std::swap (mesh.indices[t + 1], mesh.indices[t + 2]);
}

inline Outline planOf (const std::vector<BoardData::ViewPoint>& points)
{
    Outline outline;
    outline.reserve (points.size());
    for (const auto& p : points)
        outline.push_back ({ p.x, p.y });
    return outline;
}
} // namespace nq::piano::ui3d::parts
