/*
 * Turns flat plan outlines into triangle meshes. Outlines are first cleaned, smoothed or moved
 * sideways as point lists; the wall and cap builders then append vertices and indices to a mesh
 * the caller owns, so several pieces can share one mesh. Corners are addressed modulo the point
 * count, which closes the polygon without a repeated first point. Counter-clockwise order is what
 * makes edge normals point outwards, a positive offset grow the shape and the cap's corner test
 * work, so raw outlines should go through tidy first.
 */
#include "nq/piano/ui3d/OutlineGeometry.h"

#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"

#include <algorithm>
#include <cmath>

namespace nq::piano::ui3d
{
namespace
{
using plugins::ui3d::Mat4;
using plugins::ui3d::Vertex;

PlanPoint minus (PlanPoint a, PlanPoint b) noexcept { return { a.x - b.x, a.y - b.y }; }
float length (PlanPoint p) noexcept { return std::hypot (p.x, p.y); }
float distanceBetween (PlanPoint a, PlanPoint b) noexcept { return length (minus (a, b)); }

/** The right-hand unit normal of the edge from a to b; outwards on a counter-clockwise outline. */
PlanPoint edgeNormal (PlanPoint a, PlanPoint b) noexcept
{
    const auto d = minus (b, a);
    // The floor keeps two coincident points from dividing by zero; their normal comes out as the
    // zero vector.
    const float l = std::max (length (d), 1e-9f);
    return { d.y / l, -d.x / l };
}

// Shoelace sum, positive for a counter-clockwise outline and 0 for an empty one. The unit square
// (0,0), (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 = 2, halved to 1.
float signedArea (const Outline& o) noexcept
{
    double sum = 0.0;
    for (std::size_t i = 0; i < o.size(); ++i)
    {
        const auto& a = o[i];
        const auto& b = o[(i + 1) % o.size()];
        sum += (double)a.x * b.y - (double)b.x * a.y;
    }
    return (float)(0.5 * sum);
}

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the line from
// o to a.
float crossOf (PlanPoint o, PlanPoint a, PlanPoint b) noexcept
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

/** Joins two edge normals where the outline turns gently, keeps the edge's own where it creases. */
PlanPoint jointNormal (PlanPoint own, PlanPoint neighbour) noexcept
{
    // Both are unit normals, so this is the cosine of the turn, and 0.8 is about 37 degrees. The
    // 30 degree joints of a regular 12-gon (0.87) are blended, the 45 degree joints of an octagon
    // (0.71) stay creased.
    if (own.x * neighbour.x + own.y * neighbour.y <= 0.8f)
        return own;
    const PlanPoint s { own.x + neighbour.x, own.y + neighbour.y };
    const float l = std::max (length (s), 1e-9f);
    return { s.x / l, s.y / l };
}

// The index the next vertex will get. Read it before pushing, as the new indices count from it.
std::uint32_t base (const MeshData& mesh) noexcept { return (std::uint32_t)mesh.vertices.size(); }
} // namespace

Outline offset (const Outline& outline, float distance)
{
    Outline out;
    out.reserve (outline.size());
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping at the first point.
        // A is the corner before C, B the one after.
        const auto A = outline[(i + n - 1) % n], C = outline[i], B = outline[(i + 1) % n];
        const auto in = minus (C, A), on = minus (B, C);
        const float l1 = std::max (length (in), 1e-9f), l2 = std::max (length (on), 1e-9f);
        const PlanPoint d1 { in.x / l1, in.y / l1 }, d2 { on.x / l2, on.y / l2 };
        const PlanPoint N1 { d1.y, -d1.x }, N2 { d2.y, -d2.x };
        // The corner moves along the bisector m of both edge normals, by the distance divided by
        // the cosine between m and N1, so both edges shift by exactly the distance. At a square's
        // corner the cosine is 0.707: a distance of 0.1 moves the point 0.141 diagonally, 0.1
        // along each axis. If the normals cancel to zero, so does m, and the point stays put.
        const PlanPoint s { N1.x + N2.x, N1.y + N2.y };
        const float sl = std::max (length (s), 1e-6f);
        const PlanPoint m { s.x / sl, s.y / sl };
        // Sharp corners would shoot far out along the bisector; the mitre stays within distance / 0.35.
        const float k = distance / std::max (m.x * N1.x + m.y * N1.y, 0.35f);
        out.push_back ({ C.x + k * m.x, C.y + k * m.y });
    }
    return out;
}

Outline tidy (Outline outline)
{
    Outline kept;
    // Each point is measured against the last one kept, not its predecessor, so a chain of tiny
    // steps still leaves points: with steps of 0.00006 the first is dropped and the second, at
    // 0.00012, is kept.
    for (const auto& p : outline)
        if (kept.empty() || distanceBetween (p, kept.back()) > 0.0001f)
            kept.push_back (p);
    while (kept.size() > 3 && distanceBetween (kept.back(), kept.front()) <= 0.0001f)
        kept.pop_back();
    // Reversing also makes the former last point the first, so indices taken before the call no
    // longer hold.
    if (signedArea (kept) < 0.0f)
        std::reverse (kept.begin(), kept.end());
    return kept;
}

Outline spline (const Outline& outline, int samples)
{
    const int n = (int)outline.size();
    if (n <= 2 || samples < 1)
        return outline;
    Outline out;
    out.reserve ((std::size_t) (samples * (n - 1) + 1));
    for (int j = 0; j + 1 < n; ++j)
    {
        // The curve needs a neighbour beyond each end; the end points stand in for the missing
        // ones.
        const auto P0 = outline[(std::size_t)std::max (j - 1, 0)], P1 = outline[(std::size_t)j];
        const auto P2 = outline[(std::size_t) (j + 1)], P3 = outline[(std::size_t)std::min (j + 2, n - 1)];
        for (int k = 0; k < samples; ++k)
        {
            // t stops short of 1, since a segment's end is the next one's start. At t = 0 the
            // formula gives P1 itself. The very last point is added after the loop, so 5 points at
            // 8 samples give 4 * 8 + 1 = 33.
            const float t = (float)k / (float)samples, t2 = t * t, t3 = t2 * t;
            const auto at = [&] (float p0, float p1, float p2, float p3)
            {
                return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                               (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
            };
            out.push_back ({ at (P0.x, P1.x, P2.x, P3.x), at (P0.y, P1.y, P2.y, P3.y) });
        }
    }
    out.push_back (outline.back());
    return out;
}

void addWalls (MeshData& mesh, const Outline& outline, float bottom, float top, bool outward)
{
    const std::size_t n = outline.size();
    if (n == 0)
        return;
    const float e = outward ? 1.0f : -1.0f;
    for (std::size_t j = 0; j < n; ++j)
    {
        const auto P = outline[j], Q = outline[(j + 1) % n];
        const auto before = outline[(j + n - 1) % n], after = outline[(j + 2) % n];
        const auto normal = edgeNormal (P, Q);
        const auto atP = jointNormal (normal, edgeNormal (before, P));
        const auto atQ = jointNormal (normal, edgeNormal (Q, after));
        const float len = distanceBetween (P, Q);
        // Plan y becomes world -z, so the normals flip that component just as the positions do.
        const Vec3 nP { e * atP.x, 0.0f, -e * atP.y }, nQ { e * atQ.x, 0.0f, -e * atQ.y };
        const auto a = base (mesh);
        // Every edge gets four vertices of its own, so a crease can hold two normals at one place.
        // The first texture coordinate restarts at 0 on each edge and runs along its length, the
        // second is the height.
        mesh.vertices.push_back (Vertex { { P.x, bottom, -P.y }, nP, 0.0f, bottom, 0.0f });
        mesh.vertices.push_back (Vertex { { Q.x, bottom, -Q.y }, nQ, len, bottom, 0.0f });
        mesh.vertices.push_back (Vertex { { Q.x, top, -Q.y }, nQ, len, top, 0.0f });
        mesh.vertices.push_back (Vertex { { P.x, top, -P.y }, nP, 0.0f, top, 0.0f });
        // The winding has to follow the normals: triangles run counter-clockwise seen from the
        // side the wall faces.
        if (outward)
            mesh.indices.insert (mesh.indices.end(), { a, a + 1, a + 2, a, a + 2, a + 3 });
        else
            mesh.indices.insert (mesh.indices.end(), { a, a + 2, a + 1, a, a + 3, a + 2 });
    }
}

void addCap (MeshData& mesh, const Outline& outline, float height, bool up)
{
    const auto a = base (mesh);
    const Vec3 normal { 0.0f, up ? 1.0f : -1.0f, 0.0f };
    for (const auto& p : outline)
        mesh.vertices.push_back (Vertex { { p.x, height, -p.y }, normal, p.x, p.y, 0.0f });

    // Corners are clipped off one at a time. The indices here refer to the outline and only get
    // the mesh's base added at the end. A unit square gives 3, 0, 1 first, then 1, 2, 3 from the
    // closing fan.
    std::vector<std::uint32_t> triangles;
    std::vector<std::uint32_t> list ((std::size_t)outline.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i] = (std::uint32_t)i;
    int removals = 0;
    while (list.size() > 3 && removals < 10000)
    {
        bool removed = false;
        const std::size_t m = list.size();
        for (std::size_t j = 0; j < m && !removed; ++j)
        {
            const auto ia = list[(j + m - 1) % m], ic = list[j], ib = list[(j + 1) % m];
            const auto A = outline[ia], C = outline[ic], B = outline[ib];
            const float c = (C.x - A.x) * (B.y - A.y) - (C.y - A.y) * (B.x - A.x);
            // A corner on a straight line spans no area, so it leaves the list without a triangle.
            if (std::abs (c) < 1e-9f)
            {
                list.erase (list.begin() + (std::ptrdiff_t)j);
                removed = true;
                continue;
            }
            // On a counter-clockwise outline a negative area marks an inward corner, which cannot
            // be cut off.
            if (c < 0.0f)
                continue;
            bool blocked = false;
            for (const auto other : list)
            {
                if (other == ia || other == ib || other == ic)
                    continue;
                const auto p = outline[other];
                // Only points strictly inside the triangle block it; one lying on an edge does
                // not.
                if (crossOf (A, C, p) > 0.0f && crossOf (C, B, p) > 0.0f && crossOf (B, A, p) > 0.0f)
                {
                    blocked = true;
                    break;
                }
            }
            if (blocked)
                continue;
            triangles.insert (triangles.end(), { ia, ic, ib });
            list.erase (list.begin() + (std::ptrdiff_t)j);
            removed = true;
        }
        if (!removed)
            break;
        ++removals;
    }
    // Normally three corners remain and make the last triangle. If no corner could be clipped, the
    // fan takes all that are left.
    for (std::size_t i = 2; i < list.size(); ++i)
        triangles.insert (triangles.end(), { list[0], list[i - 1], list[i] });

    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const auto first = a + triangles[t], second = a + triangles[t + 1], third = a + triangles[t + 2];
        if (up)
            mesh.indices.insert (mesh.indices.end(), { first, second, third });
        else
            mesh.indices.insert (mesh.indices.end(), { first, third, second });
    }
}

MeshData ring (const Outline& outer, const Outline& inner, float bottom, float top)
{
    MeshData mesh;
    addWalls (mesh, outer, bottom, top, true);
    addWalls (mesh, inner, bottom, top, false);
    // Unequal outlines are paired only up to the shorter one.
    const std::size_t n = std::min (outer.size(), inner.size());
    for (const bool upper : { true, false })
    {
        const float h = upper ? top : bottom;
        const Vec3 normal { 0.0f, upper ? 1.0f : -1.0f, 0.0f };
        for (std::size_t i = 0; i < n; ++i)
        {
            const std::size_t next = (i + 1) % n;
            const auto a = base (mesh);
            for (const auto& p : { outer[i], outer[next], inner[next], inner[i] })
                mesh.vertices.push_back (Vertex { { p.x, h, -p.y }, normal, p.x, p.y, 0.0f });
            if (upper)
                mesh.indices.insert (mesh.indices.end(), { a, a + 1, a + 2, a, a + 2, a + 3 });
            else
                mesh.indices.insert (mesh.indices.end(), { a, a + 2, a + 1, a, a + 3, a + 2 });
        }
    }
    return mesh;
}

MeshData block (Vec3 min, Vec3 max, float rounding)
{
    auto mesh = plugins::ui3d::mesh::roundedBox (max.x - min.x, max.y - min.y, max.z - min.z, rounding, 3);
    // The box is made from its extents alone, so the midpoint of the corners puts it in place: (0,
    // 0, 0) to (2, 1, 4) moves by (1, 0.5, 2).
    mesh.transform (Mat4::translation ((min + max) * 0.5f));
    return mesh;
}

std::shared_ptr<const MeshData> unitRod()
{
    return plugins::ui3d::cachedMesh ("grand3d/unit-rod",
                                      [] { return plugins::ui3d::mesh::cylinder (1.0f, 0.0f, 1.0f, 10, 0.0f); });
}
} // namespace nq::piano::ui3d
