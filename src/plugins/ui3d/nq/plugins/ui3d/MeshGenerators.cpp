/*
 * Generates flat, revolved and swept meshes and reworks finished ones. Cylinder, cone, sphere and
 * torus only compute a profile and hand it to lathe, which does the revolving, the normals and the
 * texture coordinates; rod is a two-point tube. Profiles run anticlockwise, with the radius to the
 * right and Y up, because lathe derives the outward side from that direction. Vertices are shared
 * within a smooth strip and duplicated wherever the normal or the texture coordinate has to jump.
 */
#include "nq/plugins/ui3d/MeshGenerators.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::plugins::ui3d::mesh
{
namespace
{
constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;

// The corners must run counter-clockwise as seen from the side the normal points to, since the
// index order is fixed; the normal itself is not checked against them.
MeshData quad (const Vec3 (&corners)[4], Vec3 normal, const float (&uv)[4][2])
{
    MeshData m;
    for (int i = 0; i < 4; ++i)
        m.vertices.push_back ({ corners[i], normal, uv[i][0], uv[i][1], 0.0f });
    m.indices = { 0, 1, 2, 0, 2, 3 };
    return m;
}

// One straight piece of a lathe profile, with its unit normal split into a part away from the axis
// and a part along Y. It stays invalid when its two points coincide and so give no direction.
struct ProfileSegment
{
    bool valid = false;
    float normalRadial = 0.0f, normalVertical = 0.0f, length = 0.0f;
};

// The sum of two segment normals, when it does not cancel out.
bool blend (const ProfileSegment& a, const ProfileSegment& b, float& radial, float& vertical)
{
    const auto r = a.normalRadial + b.normalRadial, y = a.normalVertical + b.normalVertical;
    const auto len = std::sqrt (r * r + y * y);
    // Opposite normals, as where a profile folds back on itself, have no usable mean. The outputs
    // are left alone, so the caller keeps the segment's own normal it stored there first.
    if (len <= 1e-6f)
        return false;
    radial = r / len;
    vertical = y / len;
    return true;
}

Vec3 revolvedNormal (float radial, float vertical, float angle)
{
    return normalise ({ radial * std::cos (angle), vertical, radial * std::sin (angle) });
}
} // namespace

MeshData plane (float width, float height)
{
    const auto a = width / 2, b = height / 2;
    return quad ({ { -a, -b, 0 }, { a, -b, 0 }, { a, b, 0 }, { -a, b, 0 } }, { 0, 0, 1 },
                 { { -a, -b }, { a, -b }, { a, b }, { -a, b } });
}

MeshData decalQuad (float width, float height)
{
    const auto a = width / 2, b = height / 2;
    return quad ({ { -a, -b, 0 }, { a, -b, 0 }, { a, b, 0 }, { -a, b, 0 } }, { 0, 0, 1 },
                 { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } });
}

MeshData floorPlane (float width, float depth)
{
    const auto a = width / 2, b = depth / 2;
    // The order starts at the +Z edge, because +X followed by -Z turns counter-clockwise when seen
    // from above.
    return quad ({ { -a, 0, b }, { a, 0, b }, { a, 0, -b }, { -a, 0, -b } }, { 0, 1, 0 },
                 { { -a, b }, { a, b }, { a, -b }, { -a, -b } });
}

MeshData lathe (const std::vector<ProfilePoint>& profile, int segments, bool faceted)
{
    MeshData m;
    if (profile.size() < 2 || segments < 3)
        return m;

    const auto count = profile.size() - 1;
    std::vector<ProfileSegment> seg (count);
    for (std::size_t j = 0; j < count; ++j)
    {
        const auto dr = profile[j + 1].radius - profile[j].radius, dy = profile[j + 1].y - profile[j].y;
        const auto len = std::sqrt (dr * dr + dy * dy);
        // The normal is the direction turned by a quarter: a wall going up (dr 0, dy 1) gets (1,
        // 0), facing outward, and a base going out from the axis (dr 1, dy 0) gets (0, -1), facing
        // down.
        if (len > 1e-9f)
            seg[j] = { true, dy / len, -dr / len, len };
    }

    // All rings take u from the widest radius, so a given angle has the same u at every height and
    // the texture columns stay vertical; u equals the true arc length only at the widest ring.
    float maxR = 0.0f;
    for (const auto& p : profile)
        maxR = std::max (maxR, p.radius);

    const auto step = twoPi / float (segments);
    float running = 0.0f;
    for (std::size_t s = 0; s < count; ++s)
    {
        // A zero-length segment adds no triangles and no texture length. It also stops smoothing
        // across it, since the neighbours blend only with a valid segment.
        const auto& g = seg[s];
        if (!g.valid)
            continue;
        const auto& p0 = profile[s];
        const auto& p1 = profile[s + 1];

        // Both ends begin with the segment's own normal, which makes a crease; a smooth point
        // replaces it with the blend. The segments on either side compute the same blend, so their
        // separate vertices shade without a visible edge.
        float nsR = g.normalRadial, nsY = g.normalVertical, neR = nsR, neY = nsY;
        if (p0.smooth && s > 0 && seg[s - 1].valid)
            blend (seg[s - 1], g, nsR, nsY);
        if (p1.smooth && s + 1 < count && seg[s + 1].valid)
            blend (g, seg[s + 1], neR, neY);

        if (!faceted)
        {
            const auto base0 = static_cast<std::uint32_t> (m.vertices.size());
            // Runs to k = segments inclusive: the last column repeats the first position with u a
            // full turn further on, so the texture does not run backwards across the seam. Eight
            // segments give 9 columns and 18 vertices per strip.
            for (int k = 0; k <= segments; ++k)
            {
                const auto theta = float (k) * step, c = std::cos (theta), sn = std::sin (theta);
                m.vertices.push_back ({ { p0.radius * c, p0.y, p0.radius * sn },
                                        revolvedNormal (nsR, nsY, theta),
                                        theta * maxR,
                                        running,
                                        p0.radius });
                m.vertices.push_back ({ { p1.radius * c, p1.y, p1.radius * sn },
                                        revolvedNormal (neR, neY, theta),
                                        theta * maxR,
                                        running + g.length,
                                        p1.radius });
            }
            for (int k = 0; k < segments; ++k)
            {
                // Each column holds a lower and an upper vertex, so column k starts at base0 + 2k:
                // b and b + 1 lie at this angle, b + 2 and b + 3 at the next.
                const auto b = base0 + std::uint32_t (2 * k);
                m.indices.insert (m.indices.end(), { b, b + 1, b + 3, b, b + 3, b + 2 });
            }
        }
        else
        {
            for (int k = 0; k < segments; ++k)
            {
                // Every facet owns four vertices with the normal at its middle angle, which keeps
                // it flat; the smooth flags of the profile have no effect here.
                const auto ta = float (k) * step, tb = float (k + 1) * step, tm = (ta + tb) / 2;
                const auto n = revolvedNormal (g.normalRadial, g.normalVertical, tm);
                const auto a = static_cast<std::uint32_t> (m.vertices.size());
                auto at = [] (const ProfilePoint& p, float t) {
                    return Vec3 { p.radius * std::cos (t), p.y, p.radius * std::sin (t) };
                };
                m.vertices.push_back ({ at (p0, ta), n, ta * maxR, running, p0.radius });
                m.vertices.push_back ({ at (p0, tb), n, tb * maxR, running, p0.radius });
                m.vertices.push_back ({ at (p1, tb), n, tb * maxR, running + g.length, p1.radius });
                m.vertices.push_back ({ at (p1, ta), n, ta * maxR, running + g.length, p1.radius });
                // A, B, C, D = a, a+1, a+2, a+3: triangles (A, D, C) and (A, C, B).
                m.indices.insert (m.indices.end(), { a, a + 3, a + 2, a, a + 2, a + 1 });
            }
        }
        running += g.length;
    }
    return m;
}

MeshData cylinder (float radius, float bottomY, float topY, int segments, float bevel)
{
    // Limits the bevel to the radius and half the height, so its rings cannot pass each other.
    // Radius 1, height 0.5 and bevel 0.3 give c = 0.25; the side wall then has no length and lathe
    // skips it.
    const auto c = std::min ({ std::abs (topY - bottomY) / 2, radius, bevel });
    if (c <= 0.0f)
        return lathe ({ { 0, bottomY }, { radius, bottomY }, { radius, topY }, { 0, topY } }, segments, false);
    return lathe ({ { 0, bottomY },
                    { radius - c, bottomY },
                    { radius, bottomY + c },
                    { radius, topY - c, true },
                    { radius - c, topY, true },
                    { 0, topY } },
                  segments, false);
}

MeshData cone (float bottomRadius, float topRadius, float bottomY, float topY, int segments)
{
    // A radius of 0 turns that end into a point: its cap segment has no length and lathe leaves it
    // out.
    return lathe ({ { 0, bottomY }, { bottomRadius, bottomY }, { topRadius, topY }, { 0, topY } }, segments, false);
}

MeshData sphere (float radius, int segments)
{
    const auto rings = segments > 9 ? segments / 2 : 4;
    std::vector<ProfilePoint> profile;
    for (int j = 0; j <= rings; ++j)
    {
        // Goes from the bottom pole at -90 degrees to the top pole at +90, the direction lathe
        // needs for outward normals. With 16 segments there are 8 rings, 22.5 degrees apart.
        const auto phi = float (j) * std::numbers::pi_v<float> / float (rings) - std::numbers::pi_v<float> / 2;
        profile.push_back ({ radius * std::cos (phi), radius * std::sin (phi), true });
    }
    return lathe (profile, segments, false);
}

MeshData torus (float ringRadius, float tubeRadius, int segmentsAroundY, int segmentsAroundTube)
{
    // Guards the division below; too few segments around Y are caught by lathe.
    if (segmentsAroundTube <= 0)
        return {};
    std::vector<ProfilePoint> profile;
    for (int j = 0; j <= segmentsAroundTube; ++j)
    {
        // Starts at the underside and goes round by the outer side first, so the normals point out
        // of the tube. The last point returns to the first, which closes the surface.
        const auto phi = float (j) * twoPi / float (segmentsAroundTube) - std::numbers::pi_v<float> / 2;
        profile.push_back ({ ringRadius + tubeRadius * std::cos (phi), tubeRadius * std::sin (phi), true });
    }
    return lathe (profile, segmentsAroundY, false);
}

MeshData tube (const std::vector<Vec3>& path, float radius, int segments)
{
    MeshData m;
    const auto count = path.size();
    if (segments <= 2 || count < 2)
        return m;

    // The starting direction of the ring frame. The helper axis is Y unless the path begins nearly
    // along Y, where that cross product would shrink towards zero; X is used then.
    Vec3 n { 0, 0, -1 };
    const auto d = path[1] - path[0];
    if (length (d) > 1e-12f)
    {
        const auto t = d / length (d);
        n = normalise (std::abs (t.y) < 0.9f ? cross (t, { 0, 1, 0 }) : cross (t, { 1, 0, 0 }));
    }

    const auto ringSize = std::uint32_t (segments + 1);
    float travelled = 0.0f;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (i > 0)
            travelled += length (path[i] - path[i - 1]);
        // An inner point takes the direction from its previous to its next neighbour, so its ring
        // halves the bend; the end points use their single segment.
        const auto t = normalise (path[std::min (i + 1, count - 1)] - path[i > 0 ? i - 1 : 0]);
        // Carries the previous ring's direction on, less its part along the new tangent. Choosing
        // a fresh direction for each ring could turn neighbouring rings against each other and
        // twist the surface.
        n = normalise (n - dot (n, t) * t);
        const auto b = cross (t, n);
        for (int k = 0; k <= segments; ++k)
        {
            const auto theta = float (k) * twoPi / float (segments);
            const auto w = std::cos (theta) * n + std::sin (theta) * b;
            m.vertices.push_back ({ path[i] + radius * w, w, theta * radius, travelled, 0.0f });
        }
    }
    for (std::uint32_t i = 0; i + 1 < count; ++i)
        for (std::uint32_t k = 0; k < std::uint32_t (segments); ++k)
        {
            // The rings lie one after another from vertex 0, ringSize apart, so this arithmetic
            // holds only while nothing else is stored before them.
            const auto a = i * ringSize + k, b = a + 1, c = (i + 1) * ringSize + k + 1, dd = (i + 1) * ringSize + k;
            m.indices.insert (m.indices.end(), { a, b, c, a, c, dd });
        }

    // Copies the ring's positions into new vertices, because a cap needs the flat end normal while
    // the wall keeps its radial ones. The start cap reverses the winding, as it faces against the
    // path. A rod with 8 segments has 18 wall and 20 cap vertices.
    auto cap = [&] (std::size_t ring, Vec3 centre, Vec3 normal, bool start)
    {
        const auto c = static_cast<std::uint32_t> (m.vertices.size());
        m.vertices.push_back ({ centre, normal, 0, 0, 0 });
        for (std::uint32_t k = 0; k < ringSize; ++k)
            m.vertices.push_back ({ m.vertices[ring * ringSize + k].position, normal, 0, 0, 0 });
        for (std::uint32_t j = 0; j < std::uint32_t (segments); ++j)
        {
            if (start)
                m.indices.insert (m.indices.end(), { c, c + 1 + j + 1, c + 1 + j });
            else
                m.indices.insert (m.indices.end(), { c, c + 1 + j, c + 1 + j + 1 });
        }
    };
    cap (0, path[0], normalise (path[0] - path[1]), true);
    cap (count - 1, path[count - 1], normalise (path[count - 1] - path[count - 2]), false);
    return m;
}

MeshData rod (Vec3 start, Vec3 end, float radius, int segments) { return tube ({ start, end }, radius, segments); }

MeshData splitAtY (const MeshData& mesh, float height)
{
    MeshData out;
    // All the original vertices stay in front, so uncut triangles keep their indices and cut
    // vertices are added behind them.
    out.vertices = mesh.vertices;
    if (mesh.indices.size() < 3)
        return out;

    auto cut = [&] (std::uint32_t from, std::uint32_t to)
    {
        const auto& a = out.vertices[from];
        const auto& b = out.vertices[to];
        // The divisor cannot be zero, as cut is called only for two ends on different sides of the
        // plane. From y = 0 to y = 4 with height 1, t is 0.25.
        const auto t = (height - a.position.y) / (b.position.y - a.position.y);
        auto lerp = [t] (float x, float y) { return x + (y - x) * t; };
        Vertex v;
        v.position = { lerp (a.position.x, b.position.x), height, lerp (a.position.z, b.position.z) };
        v.normal = normalise (a.normal + (b.normal - a.normal) * t);
        v.u = lerp (a.u, b.u);
        v.v = lerp (a.v, b.v);
        v.extra = lerp (a.extra, b.extra);
        // The new vertex must be complete by now: adding it may move the array and end the
        // references a and b.
        out.vertices.push_back (v);
        return static_cast<std::uint32_t> (out.vertices.size() - 1);
    };

    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
    {
        std::uint32_t tri[3] = { mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2] };
        bool above[3];
        int aboveCount = 0;
        // A vertex exactly on the plane counts as above. A triangle that touches the plane with
        // one corner from below is therefore cut at t = 0, which adds a piece without area.
        for (int k = 0; k < 3; ++k)
            aboveCount += (above[k] = out.vertices[tri[k]].position.y >= height) ? 1 : 0;
        if (aboveCount == 0 || aboveCount == 3)
        {
            out.indices.insert (out.indices.end(), tri, tri + 3);
            continue;
        }
        // The vertex alone on its side comes first, keeping the cyclic order.
        int lone = 0;
        // One vertex above means the lone one is above; two above mean it is the one below. For
        // above, below, above the lone index is 1.
        for (int k = 0; k < 3; ++k)
            if ((aboveCount == 1) == above[k])
                lone = k;
        const auto a = tri[lone], b = tri[(lone + 1) % 3], c = tri[(lone + 2) % 3];
        const auto p1 = cut (a, b);
        const auto p2 = cut (a, c);
        // The tip a, p1, p2 lies on one side, and the remaining four-sided part p1, b, c, p2 is
        // split into two triangles with the same winding.
        out.indices.insert (out.indices.end(), { a, p1, p2, p1, b, c, p1, c, p2 });
    }
    return out;
}

MeshData scaleExtra (MeshData mesh, float factor)
{
    // With lathe's radii in `extra`, dividing by the outer radius gives 1 at the rim and 0 at the
    // axis: the flex weight 1 - extra^2 then holds the rim still and moves the centre fully.
    if (factor > 0.0f)
        for (auto& v : mesh.vertices)
            v.extra /= factor;
    return mesh;
}
} // namespace nq::plugins::ui3d::mesh
