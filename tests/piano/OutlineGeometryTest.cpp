/*
 * Checks the functions that turn flat outlines into meshes: offsetting, tidying and curving the
 * points, then building caps, walls, rings, blocks and a rod from them. Most expected results are
 * worked out by hand on a unit square or a regular polygon. Meshes are checked by their vertex and
 * index counts, normals, covered area or bounds.
 */
#include "nq/piano/ui3d/OutlineGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nq::piano::ui3d;

namespace
{
// Counter-clockwise with y up. The direction matters: a positive offset grows an outline that runs
// this way.
const Outline unitSquare { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f } };

Outline polygon (int n)
{
    Outline o;
    for (int i = 0; i < n; ++i)
    {
        // Corners lie on the unit circle, counter-clockwise from (1, 0).
        const float a = 6.2831853f * (float)i / (float)n;
        o.push_back ({ std::cos (a), std::sin (a) });
    }
    return o;
}

void expectPoints (const Outline& got, const Outline& expected)
{
    // Stops this helper on a mismatch, before the loop could index past the shorter outline.
    ASSERT_EQ (got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_NEAR (got[i].x, expected[i].x, 1e-5f) << "point " << i;
        EXPECT_NEAR (got[i].y, expected[i].y, 1e-5f) << "point " << i;
    }
}
} // namespace

TEST (OutlineGeometry, OffsetMitresCornersAndLimitsSharpOnes)
{
    // Each edge moves by 0.1, so a right-angled corner moves 0.1 along both axes, about 0.141
    // along the diagonal.
    expectPoints (offset (unitSquare, 0.1f), { { -0.1f, -0.1f }, { 1.1f, -0.1f }, { 1.1f, 1.1f }, { -0.1f, 1.1f } });
    expectPoints (offset (unitSquare, -0.1f), { { 0.1f, 0.1f }, { 0.9f, 0.1f }, { 0.9f, 0.9f }, { 0.1f, 0.9f } });
    EXPECT_TRUE (offset ({}, 0.1f).empty());

    // A hairpin: the tip would fly off along its bisector; it moves distance / 0.35 instead.
    const Outline hairpin { { 0.0f, 0.0f }, { 1.0f, 0.001f }, { 0.0f, 0.002f } };
    const auto grown = offset (hairpin, 0.1f);
    // The limit here is 0.1 / 0.35, about 0.286. Without it the nearly parallel edges would meet
    // some 100 units away.
    EXPECT_NEAR (std::hypot (grown[1].x - 1.0f, grown[1].y - 0.001f), 0.1f / 0.35f, 1e-3f);

    // A point whose neighbours sit on it stays where it is, and the count and order are kept.
    const Outline stacked { { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.5f, 0.5f } };
    expectPoints (offset (stacked, 0.1f), stacked);
}

TEST (OutlineGeometry, TidyDropsNearDuplicatesAndTurnsCounterClockwise)
{
    // The second point is 0.00005 from the first and the last repeats the first, so six points
    // become the four of the square.
    expectPoints (
        tidy ({ { 0.0f, 0.0f }, { 0.00005f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f }, { 0.0f, 0.0f } }),
        unitSquare);
    // Clockwise input comes back reversed, starting from what was its last point.
    expectPoints (tidy ({ { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 0.0f }, { 0.0f, 0.0f } }),
                  { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f } });
    // Three points are the least an outline keeps, even if the last closes onto the first.
    EXPECT_EQ (tidy ({ { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 0.00005f, 0.00005f } }).size(), 3u);
    EXPECT_TRUE (tidy ({}).empty());
}

TEST (OutlineGeometry, SplinePassesThroughEveryInputPoint)
{
    const Outline points { { 0.0f, 0.0f }, { 1.0f, 0.5f }, { 2.0f, -0.5f }, { 3.0f, 0.0f } };
    const auto curve = spline (points, 6);
    // Three spans of six steps plus the final point make 3 * 6 + 1 = 19, which puts input point i
    // at index 6 * i.
    ASSERT_EQ (curve.size(), 19u);
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_NEAR (curve[6 * i].x, points[i].x, 1e-5f);
        EXPECT_NEAR (curve[6 * i].y, points[i].y, 1e-5f);
    }
    // A straight line from (0, 0) to (1, 0.5) would pass through y = 0.25 halfway, at index 3.
    EXPECT_NE (curve[3].y, 0.25f) << "between the points it bends rather than running straight";
    // Two points are too few to bend, and come back without being subdivided.
    EXPECT_EQ (spline ({ { 0.0f, 0.0f }, { 1.0f, 1.0f } }, 6).size(), 2u);
}

TEST (OutlineGeometry, CapsFillConvexAndConcaveOutlinesFacingTheirSide)
{
    const struct
    {
        Outline outline;
        // A simple outline of n corners fills with n - 2 triangles, 12 giving 10. The collinear
        // point takes one away, so those five corners need 2 and not 3.
        std::size_t triangles;
    } cases[] {
        { unitSquare, 2 },
        { polygon (12), 10 },
        { { { 0.5f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f }, { 0.0f, 0.0f } },
          2 }, // a collinear point adds nothing
        { { { 0.0f, 0.0f }, { 2.0f, 0.0f }, { 2.0f, 2.0f }, { 1.0f, 0.5f }, { 0.0f, 2.0f } }, 3 }, // a notch
    };
    for (const auto& c : cases)
    {
        MeshData up, down;
        up.vertices.resize (5); // triangles index only what the call adds
        addCap (up, c.outline, 0.3f, true);
        addCap (down, c.outline, 0.3f, false);
        EXPECT_EQ (up.vertices.size(), 5 + c.outline.size());
        ASSERT_EQ (up.indices.size(), 3 * c.triangles);
        float area = 0.0f;
        for (std::size_t t = 0; t < up.indices.size(); t += 3)
        {
            EXPECT_GE (up.indices[t], 5u);
            const auto& a = up.vertices[up.indices[t]].position;
            const auto& b = up.vertices[up.indices[t + 1]].position;
            const auto& d = up.vertices[up.indices[t + 2]].position;
            // The normal of (b - a) x (d - a) points up for a face seen from above.
            const float ny = (b.z - a.z) * (d.x - a.x) - (b.x - a.x) * (d.z - a.z);
            // No triangle may face down. With all areas counted positive, an overlap or a spill
            // into the notch would push the sum above the outline's area.
            EXPECT_GE (ny, 0.0f);
            area += 0.5f * ny;
            // The top mesh began with five vertices and the bottom one empty, hence the shift of
            // 5. The first corner matches and the other two are swapped, which reverses the face.
            EXPECT_EQ (down.indices[t] + 5, up.indices[t]);
            EXPECT_EQ (down.indices[t + 1] + 5, up.indices[t + 2]) << "a bottom face turns the other way";
        }
        float expected = 0.0f;
        for (std::size_t i = 0; i < c.outline.size(); ++i)
        {
            const auto& p = c.outline[i];
            const auto& q = c.outline[(i + 1) % c.outline.size()];
            // The shoelace sum, positive because the outlines run counter-clockwise.
            expected += 0.5f * (p.x * q.y - q.x * p.y);
        }
        EXPECT_NEAR (area, expected, 1e-4f) << "the triangles cover the outline once";
    }
}

TEST (OutlineGeometry, WallsCreaseSharpCornersAndSmoothGentleOnes)
{
    // The square turns 90 degrees at each corner and must crease; the 36-gon turns 10 degrees and
    // must look round.
    for (const int n : { 4, 36 })
    {
        MeshData mesh;
        const auto outline = n == 4 ? unitSquare : polygon (n);
        addWalls (mesh, outline, 0.0f, 0.5f, true);
        // Each edge has four vertices of its own, so neighbours can have different normals at a
        // shared corner. Vertex 4n - 3 is the second of the last edge, at its end.
        ASSERT_EQ (mesh.vertices.size(), 4u * (std::size_t)n);
        EXPECT_EQ (mesh.indices.size(), 6u * (std::size_t)n);
        // The first edge's normal at its start against the last edge's at its end: equal when shaded smooth.
        const auto here = mesh.vertices[0].normal, there = mesh.vertices[4 * (std::size_t)n - 3].normal;
        const bool smooth = std::abs (here.x - there.x) < 1e-5f && std::abs (here.z - there.z) < 1e-5f;
        EXPECT_EQ (smooth, n == 36) << n << " corners";
        const auto& v = mesh.vertices[0];
        // Compares the normal with the direction from the centre of the outline. Outline y becomes
        // -z in the mesh, so the square's centre is at x 0.5, z -0.5, and the polygon's at the
        // origin.
        EXPECT_GT (v.normal.x * (v.position.x - 0.5f * (n == 4)) + v.normal.z * (v.position.z + 0.5f * (n == 4)), 0.0f)
            << "outward walls face out";
        // Texture coordinates are in outline units: v is the height on the wall and u the length
        // along it.
        EXPECT_EQ (mesh.vertices[2].v, 0.5f);
        EXPECT_NEAR (mesh.vertices[1].u, std::hypot (outline[1].x - outline[0].x, outline[1].y - outline[0].y), 1e-6f);
    }
    MeshData none;
    addWalls (none, {}, 0.0f, 1.0f, true);
    EXPECT_TRUE (none.vertices.empty());
}

TEST (OutlineGeometry, RingsJoinAnOutlineAndItsInsetAndTheRodIsShared)
{
    const auto mesh = ring (unitSquare, offset (unitSquare, -0.1f), 0.0f, 0.2f);
    // Four outer and four inner walls of four vertices make 32, followed by 16 for the top and 16
    // for the bottom. The top therefore starts at vertex 32 and the bottom at 48.
    EXPECT_EQ (mesh.vertices.size(), 32u + 16u + 16u);
    EXPECT_EQ (mesh.indices.size(), 3u * (16u + 8u + 8u)) << "two triangles per wall, top and bottom quad";
    EXPECT_EQ (mesh.vertices[32].normal.y, 1.0f);
    EXPECT_EQ (mesh.vertices[48].normal.y, -1.0f);

    Vec3 lo, hi;
    block ({ 1.0f, 2.0f, 3.0f }, { 2.0f, 4.0f, 7.0f }, 0.05f).bounds (lo, hi);
    EXPECT_NEAR (lo.x, 1.0f, 1e-4f);
    EXPECT_NEAR (hi.y, 4.0f, 1e-4f);
    EXPECT_NEAR (hi.z, 7.0f, 1e-4f);

    const auto rod = unitRod();
    // Compares the handles and not the contents: both calls must return the same mesh object.
    EXPECT_EQ (rod, unitRod());
    rod->bounds (lo, hi);
    // The rod stands from height 0 to 1 with radius 1, so scaling it gives its length and
    // thickness directly.
    EXPECT_NEAR (lo.y, 0.0f, 1e-5f);
    EXPECT_NEAR (hi.y, 1.0f, 1e-5f);
    EXPECT_NEAR (hi.x, 1.0f, 1e-3f);
}
