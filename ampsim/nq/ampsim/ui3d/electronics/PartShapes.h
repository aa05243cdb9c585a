/*
 * Supplies the shared building blocks of the part models: a lathe over compact profile tables, a
 * wrapper that pairs a cached mesh with material and placement, and a few common materials. Part
 * code lists P points, passes the resulting mesh maker to piece() and positions it with at().
 */
#pragma once

#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"

#include <initializer_list>
#include <string>

namespace nq::ampsim::ui3d::electronics
{
using plugins::ui3d::Mat4;
using plugins::ui3d::Material;
using plugins::ui3d::MeshData;
using plugins::ui3d::Piece;
using plugins::ui3d::Vec3;

/** A profile point: radius, height and whether its normal is shared (smooth) or creased. */
struct P
{
    float radius, height;
    bool smooth;
};
// The third column of a profile table: s shares the normal across the point, c leaves a hard edge.
inline constexpr bool s = true, c = false;

/** A lathe about +y; `onZ` turns it a quarter turn about x so that its heights run along +z. */
inline MeshData lathe (std::initializer_list<P> points, int segments, bool onZ, bool faceted = false)
{
    std::vector<plugins::ui3d::ProfilePoint> profile;
    for (const auto& p : points)
        profile.push_back ({ p.radius, p.height, p.smooth });
    auto mesh = plugins::ui3d::mesh::lathe (profile, segments, faceted);
    if (onZ)
        mesh.transform (Mat4::rotationX (1.5707963f));
    return mesh;
}

inline Piece piece (const std::string& key, const std::function<MeshData()>& make, Material material,
                    Mat4 placement = {})
{
    // The mesh is looked up by key, so a key must stand for one shape only, with every varying
    // dimension reflected in it. Material and placement are outside the cache and may differ per
    // piece.
    return { plugins::ui3d::cachedMesh (key, make), std::move (material), placement };
}

inline Material noShadow (Material m)
{
    m.castsShadow = false;
    return m;
}

inline Material blackPlastic (float roughness)
{
    return plugins::ui3d::materials::plastic ({ 0.012f, 0.012f, 0.012f }, roughness);
}
inline Material pinMetal() { return plugins::ui3d::materials::metal ({ 0.75f, 0.76f, 0.78f }, 0.3f); }
inline Material steel() { return plugins::ui3d::materials::metal ({ 0.2f, 0.2f, 0.21f }, 0.5f); }

inline Material glass()
{
    Material m;
    m.baseColour = { 0.85f, 0.92f, 0.95f };
    // Low roughness and an opacity of 0.1 leave the parts inside a tube visible through the glass.
    m.roughness = 0.03f;
    m.opacity = 0.1f;
    m.castsShadow = false;
    return m;
}

inline Mat4 at (float x, float y, float z) { return Mat4::translation (x, y, z); }
} // namespace nq::ampsim::ui3d::electronics
