/*
 * Builds triangle meshes for boxes, cabinets with recessed openings and plates with round holes.
 * The box shapes share one builder that lays a grid on six faces, pulls it onto the rounded edges
 * and, where an opening is wanted, replaces the middle cell with a frame and walls. The plate
 * works differently: it puts grid lines around the holes and turns the cells that hold one into
 * rings, or gives up on holes and returns a plain plane. No state is kept between calls.
 */
#include "nq/plugins/ui3d/MeshGenerators.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::plugins::ui3d::mesh
{
namespace
{
float& axis (Vec3& v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); }
float axis (const Vec3& v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); }

// Grid lines along one axis, ascending: segments + 1 across each rounded end, with the flat middle
// between them. The tangent spacing becomes equal angles once the points are pulled onto the arc.
// With half 1, radius 0.2 and 2 segments the lines are -1, -0.883, -0.8, 0.8, 0.883 and 1.
std::vector<float> roundedAxis (float half, float radius, int segments)
{
    if (radius <= 0.0f)
        return { -half, half };
    if (segments < 0)
        return {};
    const auto a = half - radius;
    const auto quarter = std::numbers::pi_v<float> / 4.0f;
    std::vector<float> values;
    for (int i = segments; i >= 0; --i)
        values.push_back (-a - radius * std::tan (float (i) * quarter / float (segments)));
    for (int i = 0; i <= segments; ++i)
        values.push_back (a + radius * std::tan (float (i) * quarter / float (segments)));
    return values;
}

// Adds four vertices of its own, so the normal stays flat and is not shared with neighbours. The
// corners must go round the quad in order, in either direction: the cross product test picks the
// winding that is counter-clockwise seen from the normal's side.
void addFlatQuad (MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal, int uAxis, int vAxis)
{
    const auto base = static_cast<std::uint32_t> (m.vertices.size());
    for (const auto& p : { a, b, c, d })
        m.vertices.push_back ({ p, normal, axis (p, uAxis), axis (p, vAxis), 0.0f });
    if (dot (cross (b - a, c - a), normal) >= 0.0f)
        m.indices.insert (m.indices.end(), { base, base + 1, base + 2, base, base + 2, base + 3 });
    else
        m.indices.insert (m.indices.end(), { base, base + 3, base + 2, base, base + 2, base + 1 });
}

// Fills the cell the box builder left out: four quads frame the opening on the flat face, then
// four walls run inwards, their normals facing into the opening. The inner end stays open. With
// half.z 0.1 and depth 0.03 the walls run from 0.1 to 0.07 in front, or from -0.1 to -0.07 at the
// back.
void addOpening (MeshData& m, const Opening& o, float sign, Vec3 half, float r)
{
    const auto ix = half.x - r, iy = half.y - r;
    // Clamping to the flat part keeps the opening out of the rounded edges, whatever its size.
    const auto x0 = std::clamp (o.left, -ix, ix), x1 = std::clamp (o.right, -ix, ix);
    const auto y0 = std::clamp (o.bottom, -iy, iy), y1 = std::clamp (o.top, -iy, iy);
    const auto zf = sign * half.z, zb = sign * (half.z - o.depth);
    const Vec3 face { 0, 0, sign };
    addFlatQuad (m, { -ix, -iy, zf }, { ix, -iy, zf }, { x1, y0, zf }, { x0, y0, zf }, face, 0, 1);
    addFlatQuad (m, { ix, -iy, zf }, { ix, iy, zf }, { x1, y1, zf }, { x1, y0, zf }, face, 0, 1);
    addFlatQuad (m, { ix, iy, zf }, { -ix, iy, zf }, { x0, y1, zf }, { x1, y1, zf }, face, 0, 1);
    addFlatQuad (m, { -ix, iy, zf }, { -ix, -iy, zf }, { x0, y0, zf }, { x0, y1, zf }, face, 0, 1);
    addFlatQuad (m, { x0, y0, zf }, { x1, y0, zf }, { x1, y0, zb }, { x0, y0, zb }, { 0, 1, 0 }, 0, 2);
    addFlatQuad (m, { x0, y1, zf }, { x1, y1, zf }, { x1, y1, zb }, { x0, y1, zb }, { 0, -1, 0 }, 0, 2);
    addFlatQuad (m, { x0, y0, zf }, { x0, y1, zf }, { x0, y1, zb }, { x0, y0, zb }, { 1, 0, 0 }, 1, 2);
    addFlatQuad (m, { x1, y0, zf }, { x1, y1, zf }, { x1, y1, zb }, { x1, y0, zb }, { -1, 0, 0 }, 1, 2);
}

MeshData roundedBoxWithOpenings (float width, float height, float depth, float radius, int segments,
                                 const Opening* front, const Opening* back)
{
    const Vec3 half { width / 2, height / 2, depth / 2 };
    // A radius above half the smallest side would turn the flat part inside out, and the clamps
    // below need low <= high.
    const auto r = std::max (0.0f, std::min ({ radius, half.x, half.y, half.z }));

    struct Face
    {
        int u, v, normal;
        float sign;
    };
    // The u and v axes are ordered so that u cross v points out of the box, which makes the fixed
    // index order below counter-clockwise from outside on all six faces. Entries 4 and 5 are front
    // (+z) and back (-z); the opening choice relies on that.
    const Face faces[6] = { { 1, 2, 0, 1 },  { 2, 1, 0, -1 }, { 2, 0, 1, 1 },
                            { 0, 2, 1, -1 }, { 0, 1, 2, 1 },  { 1, 0, 2, -1 } };

    MeshData m;
    for (int f = 0; f < 6; ++f)
    {
        const auto& face = faces[f];
        const auto us = roundedAxis (axis (half, face.u), r, segments);
        const auto vs = roundedAxis (axis (half, face.v), r, segments);
        const auto base = static_cast<std::uint32_t> (m.vertices.size());
        for (auto vValue : vs)
            for (auto uValue : us)
            {
                Vec3 p;
                axis (p, face.u) = uValue;
                axis (p, face.v) = vValue;
                axis (p, face.normal) = face.sign * axis (half, face.normal);
                Vertex vertex;
                if (r > 0.0f)
                {
                    // The nearest point of a core box shrunk by r. On the flat part the offset
                    // from it is straight out; at a face's border it is (r, 0, r), a 45 degree
                    // normal, so neighbouring faces meet halfway round the edge.
                    const Vec3 inner { std::clamp (p.x, -(half.x - r), half.x - r),
                                       std::clamp (p.y, -(half.y - r), half.y - r),
                                       std::clamp (p.z, -(half.z - r), half.z - r) };
                    vertex.normal = normalise (p - inner);
                    vertex.position = inner + r * vertex.normal;
                }
                else
                {
                    vertex.position = p;
                    vertex.normal = {};
                    axis (vertex.normal, face.normal) = face.sign;
                }
                // Texture coordinates are in model units, taken before rounding. The signs make u
                // run to the right seen from outside, so the back face uses -x and its texture is
                // not mirrored.
                if (face.normal == 0)
                    vertex.u = -face.sign * p.z, vertex.v = p.y;
                else if (face.normal == 1)
                    vertex.u = p.x, vertex.v = -face.sign * p.z;
                else
                    vertex.u = face.sign * p.x, vertex.v = p.y;
                m.vertices.push_back (vertex);
            }

        const auto* opening = r > 0.0f ? (f == 4 ? front : (f == 5 ? back : nullptr)) : nullptr;
        const auto columns = static_cast<std::uint32_t> (us.size());
        for (std::size_t j = 0; j + 1 < vs.size(); ++j)
            for (std::size_t i = 0; i + 1 < us.size(); ++i)
            {
                // Line number segments is the start of the flat part on both axes: with 3 segments
                // there are 7 strips and strip 3 is the middle one.
                if (opening != nullptr && j == std::size_t (segments) && i == std::size_t (segments))
                    continue;
                const auto a = base + std::uint32_t (j) * columns + std::uint32_t (i);
                const auto b = a + 1, c = a + columns + 1, d = a + columns;
                m.indices.insert (m.indices.end(), { a, b, c, a, c, d });
            }
        if (opening != nullptr)
            addOpening (m, *opening, face.sign, half, r);
    }
    return m;
}
} // namespace

MeshData roundedBox (float width, float height, float depth, float edgeRadius, int segments)
{
    return roundedBoxWithOpenings (width, height, depth, edgeRadius, segments, nullptr, nullptr);
}

MeshData box (float width, float height, float depth)
{
    return roundedBoxWithOpenings (width, height, depth, 0.0f, 0, nullptr, nullptr);
}

MeshData cabinet (float width, float height, float depth, float edgeRadius, const Opening* front, const Opening* back,
                  int segments)
{
    // Openings are only cut when the radius is above zero, hence the small minimum.
    return roundedBoxWithOpenings (width, height, depth, std::max (edgeRadius, 0.0005f), segments, front, back);
}

// All holes are cut or none: if their surrounding squares are too tight, leave the plate or are
// crossed by another hole's grid line, the result is a plain plane.
MeshData plateWithHoles (float width, float height, const std::vector<Hole>& holes)
{
    const auto hw = width / 2, hh = height / 2;
    std::vector<float> xs { -hw, hw }, ys { -hh, hh };

    float margin = 0.012f;
    for (std::size_t i = 0; i < holes.size(); ++i)
        for (std::size_t j = 0; j < holes.size(); ++j)
            if (i != j)
            {
                const auto& a = holes[i];
                const auto& b = holes[j];
                // Takes 45 percent of the gap, so two neighbouring squares leave a tenth of it
                // between them. Radii of 0.01 at a distance of 0.04 leave a gap of 0.02 and a
                // margin of 0.009.
                margin = std::min (
                    margin, 0.45f * (std::max (std::abs (a.x - b.x), std::abs (a.y - b.y)) - a.radius - b.radius));
            }
    bool accepted = margin > 0.0005f;

    auto addLine = [] (std::vector<float>& lines, float value)
    {
        // Holes in one row or column share lines; near-duplicates would make sliver cells.
        for (auto existing : lines)
            if (std::abs (existing - value) <= 1e-4f)
                return;
        lines.push_back (value);
    };
    for (const auto& h : holes)
    {
        const auto t = margin + h.radius;
        accepted = accepted && h.x - t > -hw && h.x + t < hw && h.y - t > -hh && h.y + t < hh;
        addLine (xs, h.x - t);
        addLine (xs, h.x + t);
        addLine (ys, h.y - t);
        addLine (ys, h.y + t);
    }
    std::sort (xs.begin(), xs.end());
    std::sort (ys.begin(), ys.end());

    for (const auto& h : holes)
    {
        // Slightly smaller than the square, so its own lines do not count as cuts. Holes of radius
        // 0.01 and 0.008 in one row with margin 0.012 fail: the line at 0.020 cuts the square
        // reaching 0.022.
        const auto o = margin + h.radius - 1e-4f;
        auto cuts = [] (const std::vector<float>& lines, float lo, float hi)
        { return std::any_of (lines.begin(), lines.end(), [&] (float value) { return value > lo && value < hi; }); };
        if (cuts (xs, h.x - o, h.x + o) || cuts (ys, h.y - o, h.y + o))
            accepted = false;
    }
    if (!accepted)
        return plane (width, height);

    MeshData m;
    for (std::size_t row = 0; row + 1 < ys.size(); ++row)
        for (std::size_t column = 0; column + 1 < xs.size(); ++column)
        {
            const auto w = xs[column], x = xs[column + 1], y = ys[row], z = ys[row + 1];
            const Hole* hole = nullptr;
            for (const auto& h : holes)
                if (std::abs (h.x - (w + x) / 2) < 0.001f && std::abs (h.y - (y + z) / 2) < 0.001f)
                    hole = &h;
            if (hole == nullptr)
            {
                addFlatQuad (m, { w, y, 0 }, { x, y, 0 }, { x, z, 0 }, { w, z, 0 }, { 0, 0, 1 }, 0, 1);
                continue;
            }
            const auto s = (x - w) / 2;
            const auto base = static_cast<std::uint32_t> (m.vertices.size());
            // The 49th pair repeats the first, so the index loop needs no wrap-around.
            for (int k = 0; k <= 48; ++k)
            {
                const auto phi = float (k) * 2.0f * std::numbers::pi_v<float> / 48.0f;
                const auto c = std::cos (phi), sn = std::sin (phi);
                // Distance along the ray to the square's edge: s at 0 degrees, 1.414 s at 45.
                // Steps of 7.5 degrees hit the corners exactly.
                const auto e = s / std::max (std::abs (c), std::abs (sn));
                const Vec3 inner { hole->x + hole->radius * c, hole->y + hole->radius * sn, 0 };
                const Vec3 outer { hole->x + c * e, hole->y + sn * e, 0 };
                m.vertices.push_back ({ inner, { 0, 0, 1 }, inner.x, inner.y, 0 });
                m.vertices.push_back ({ outer, { 0, 0, 1 }, outer.x, outer.y, 0 });
            }
            for (std::uint32_t k = 0; k < 48; ++k)
            {
                const auto i0 = base + 2 * k, o0 = i0 + 1, i1 = i0 + 2, o1 = i0 + 3;
                m.indices.insert (m.indices.end(), { i0, o0, o1, i0, o1, i1 });
            }
        }
    return m;
}
} // namespace nq::plugins::ui3d::mesh
