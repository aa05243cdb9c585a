/*
 * Checks the flat, lathed and swept mesh generators, then the operations that cut, join, measure
 * and export a mesh. Lathe shapes are laid out segment by segment along the profile. Within a
 * segment, each step around the axis stores a start and an end vertex, and the first step is
 * repeated at the seam. Most index arithmetic here rests on that layout: n steps give 2 * (n + 1)
 * vertices per segment. Winding is checked separately by comparing triangle directions with the
 * stored normals.
 */
#include "nq/plugins/ui3d/MeshGenerators.h"

#include "Expectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace nq::plugins::ui3d
{
using test::expectNear;

namespace
{
// Signed area direction of triangle t, for checking that faces point along their normals.
Vec3 faceNormal (const MeshData& m, std::size_t t)
{
    const auto& a = m.vertices[m.indices[3 * t]].position;
    const auto& b = m.vertices[m.indices[3 * t + 1]].position;
    const auto& c = m.vertices[m.indices[3 * t + 2]].position;
    return cross (b - a, c - a);
}

// Sums the three vertex normals, since on smooth surfaces they differ from the face's own.
// Triangles of almost no area are passed over because their direction means nothing, as where a
// cap's quads collapse at the axis. Leftover indices that make no whole triangle are ignored.
bool facesFollowNormals (const MeshData& m)
{
    for (std::size_t t = 0; t < m.indices.size() / 3; ++t)
    {
        const auto n = m.vertices[m.indices[3 * t]].normal + m.vertices[m.indices[3 * t + 1]].normal +
                       m.vertices[m.indices[3 * t + 2]].normal;
        const auto f = faceNormal (m, t);
        if (length (f) > 1e-9f && dot (f, n) < 0.0f)
            return false;
    }
    return true;
}
} // namespace

TEST (MeshGenerators, FlatQuadsHaveTheirCornersAndCoordinates)
{
    const auto p = mesh::plane (2, 1);
    ASSERT_EQ (p.vertices.size(), 4u);
    EXPECT_EQ (p.indices, (std::vector<std::uint32_t> { 0, 1, 2, 0, 2, 3 }));
    expectNear (p.vertices[0].position, { -1, -0.5f, 0 });
    // A plane's coordinates are its positions in mesh units, whereas the decal below runs from 0
    // to 1 with v falling from the first corner to the third.
    EXPECT_FLOAT_EQ (p.vertices[0].u, -1);
    EXPECT_FLOAT_EQ (p.vertices[0].v, -0.5f);

    const auto d = mesh::decalQuad (2, 1);
    EXPECT_FLOAT_EQ (d.vertices[0].u, 0);
    EXPECT_FLOAT_EQ (d.vertices[0].v, 1);
    EXPECT_FLOAT_EQ (d.vertices[2].v, 0);

    const auto f = mesh::floorPlane (2, 4);
    expectNear (f.vertices[0].position, { -1, 0, 2 });
    expectNear (f.vertices[0].normal, { 0, 1, 0 });
    for (const auto* m : { &p, &d, &f })
        EXPECT_TRUE (facesFollowNormals (*m));
}

TEST (MeshGenerators, CylinderHasThreeSegmentsWithCapAndSideNormals)
{
    const auto c = mesh::cylinder (1, 0, 2, 16, 0);
    // Bottom cap, side and top cap each hold 2 * 17 = 34 vertices, so the side starts at 34 and
    // the top cap at 68.
    EXPECT_EQ (c.vertices.size(), 102u);
    EXPECT_EQ (c.indices.size(), std::size_t (3 * 6 * 16));
    for (std::size_t i = 68; i < 102; ++i) // the top cap's column
        expectNear (c.vertices[i].normal, { 0, 1, 0 });
    for (std::size_t i = 34; i < 68; ++i) // the side
        EXPECT_NEAR (c.vertices[i].normal.y, 0.0f, 1e-6f);
    EXPECT_TRUE (facesFollowNormals (c));
    // extra carries the distance from the axis. Without a bevel each vertex sits either on the
    // axis or on the rim, so 0.5 separates the two.
    for (const auto& v : c.vertices)
        EXPECT_FLOAT_EQ (v.extra, std::hypot (v.position.x, v.position.z) < 0.5f ? 0.0f : 1.0f);
}

TEST (MeshGenerators, CylinderBevelIsCappedAndSmoothOnlyAtTheTop)
{
    // A bevel above half the height uses half the height, which leaves no straight side.
    const auto capped = mesh::cylinder (2, 0, 1, 8, 5);
    // With 8 steps a segment has 18 vertices. The four left are bottom cap, bottom bevel, top
    // bevel and top cap; the bevels meet at half the height, 0.5.
    ASSERT_EQ (capped.vertices.size(), std::size_t (4 * 18));
    EXPECT_NEAR (capped.vertices[18 + 1].position.y, 0.5f, 1e-6f);

    const auto c = mesh::cylinder (1, 0, 2, 8, 0.25f);
    ASSERT_EQ (c.vertices.size(), std::size_t (5 * 18));
    // Returns the start of a segment's vertices: index 0 is its first vertex at the seam and index
    // 1 the matching one at its end.
    const auto column = [&] (int segment) { return &c.vertices[std::size_t (segment * 18)]; };
    EXPECT_NEAR (column (1)[1].position.y, 0.25f, 1e-6f);
    // Bottom bevel end and side start meet at a crease; the top bevel blends.
    EXPECT_GT (length (column (1)[1].normal - column (2)[0].normal), 0.1f);
    expectNear (column (2)[1].normal, column (3)[0].normal);
}

TEST (MeshGenerators, SphereRingsAndConeNormals)
{
    struct Case
    {
        int segments, rings;
    };
    for (const auto c : { Case { 8, 4 }, Case { 9, 4 }, Case { 10, 5 }, Case { 24, 12 } })
    {
        const auto s = mesh::sphere (1, c.segments);
        // The ring count is half the segments, rounded down: 9 segments give 4 rings and 4 * 2 *
        // 10 = 80 vertices.
        EXPECT_EQ (s.vertices.size(), std::size_t (c.rings * 2 * (c.segments + 1))) << c.segments;
        for (const auto& v : s.vertices)
            EXPECT_NEAR (length (v.position), 1.0f, 1e-5f);
    }

    const auto cone = mesh::cone (1, 0, 0, 1, 12);
    ASSERT_EQ (cone.vertices.size(), std::size_t (2 * 2 * 13)); // the zero-length top cap is skipped
    for (int k = 0; k <= 12; ++k)
    {
        const auto theta = float (k) * 2.0f * 3.14159265f / 12.0f;
        // The base fills the first 26 vertices, and a stride of 2 follows the lower edge of the
        // side. Radius and height are both 1, so the normal rises at 45 degrees: at k = 0 it is
        // (1, 1, 0) normalised.
        expectNear (cone.vertices[std::size_t (26 + 2 * k)].normal,
                    normalise ({ std::cos (theta), 1, std::sin (theta) }), 1e-5f);
    }
}

TEST (MeshGenerators, LatheDegenerateInputsAndExtra)
{
    const std::vector<ProfilePoint> profile { { 0, 0 }, { 1, 0 }, { 1, 1, true }, { 1, 1, true }, { 0, 2 } };
    // Fewer than three steps around the axis, or fewer than two profile points, cannot enclose a
    // surface and give an empty mesh instead of an error.
    EXPECT_TRUE (mesh::lathe (profile, 2, false).vertices.empty());
    EXPECT_TRUE (mesh::lathe ({ { 1, 0 } }, 8, false).vertices.empty());
    EXPECT_TRUE (mesh::torus (1, 0.2f, 8, 0).vertices.empty());
    EXPECT_TRUE (mesh::torus (1, 0.2f, 8, -3).vertices.empty());

    const auto m = mesh::lathe (profile, 8, false);
    // Five profile points make four segments; dropping the zero-length one leaves three.
    EXPECT_EQ (m.vertices.size(), std::size_t (3 * 18)); // the repeated point's segment is skipped
    // No blending across the skipped segment: the side's top keeps its own normal.
    expectNear (m.vertices[18 + 1].normal, { 1, 0, 0 });
    for (const auto& v : m.vertices)
        EXPECT_NEAR (v.extra, std::hypot (v.position.x, v.position.z), 1e-5f);
    EXPECT_TRUE (facesFollowNormals (m));

    const auto scaled = mesh::scaleExtra (m, 2);
    EXPECT_FLOAT_EQ (scaled.vertices[2].extra, m.vertices[2].extra / 2);
    for (float bad : { 0.0f, -1.0f })
        EXPECT_FLOAT_EQ (mesh::scaleExtra (m, bad).vertices[2].extra, m.vertices[2].extra);

    const auto hexagon = mesh::lathe ({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }, 6, true);
    // Flat shading shares no vertices between sides: 3 segments of 6 quads with 4 vertices each,
    // and no seam copy.
    EXPECT_EQ (hexagon.vertices.size(), std::size_t (3 * 6 * 4));
    EXPECT_TRUE (facesFollowNormals (hexagon));
}

TEST (MeshGenerators, TubeFramesAndRodCounts)
{
    struct Case
    {
        std::vector<Vec3> path;
        Vec3 firstNormal;
    };
    const Case cases[] = {
        { { { 0, 0, 0 }, { 1, 0, 0 } }, { 0, 0, 1 } },
        { { { 0, 0, 0 }, { 0, 1, 0 } }, { 0, 0, -1 } },
        { { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 1, 0 } }, { 0, 0, -1 } },
    };
    for (const auto& c : cases)
    {
        const auto t = mesh::tube (c.path, 0.1f, 8);
        expectNear (t.vertices[0].normal, c.firstNormal);
    }
    const auto alongX = mesh::tube ({ { 0, 0, 0 }, { 1, 0, 0 } }, 0.1f, 4);
    expectNear (alongX.vertices[1].normal, { 0, -1, 0 }); // B = T x N

    const auto r = mesh::rod ({ 0, 0, 0 }, { 0, 0, 1 }, 0.1f, 8);
    // The side has two rings of 9 vertices. Each cap adds its own centre and 9 rim vertices, so
    // that its normals stay flat.
    EXPECT_EQ (r.vertices.size(), std::size_t (2 * 9 + 2 * 10));
    EXPECT_EQ (r.indices.size(), std::size_t (6 * 8 + 2 * 3 * 8));
    EXPECT_TRUE (facesFollowNormals (r));
    EXPECT_TRUE (mesh::tube ({ { 0, 0, 0 } }, 0.1f, 8).vertices.empty());
    EXPECT_TRUE (mesh::tube ({ { 0, 0, 0 }, { 1, 0, 0 } }, 0.1f, 2).vertices.empty());
}

TEST (MeshGenerators, SplitAtYCutsCrossingTrianglesKeepingWinding)
{
    MeshData m;
    m.vertices = { { { 0, 0, 0 }, { 0, 0, 1 }, 0, 0, 0 },
                   { { 1, 1, 0 }, { 0, 0, 1 }, 1, 1, 1 },
                   { { -1, 1, 0 }, { 0, 0, 1 }, 0, 1, 1 },
                   { { 0, 2, 0 }, { 0, 0, 1 }, 0, 0, 0 } };
    // The first triangle crosses the cut and the second lies wholly above it. The seventh index
    // belongs to no triangle and is dropped.
    m.indices = { 0, 1, 2, 2, 1, 3, 0 };
    const auto cut = mesh::splitAtY (m, 0.5f);
    EXPECT_EQ (cut.vertices.size(), 6u);
    // Cutting at 0.5 adds vertices halfway along the two crossing edges, where extra is halfway
    // between 0 and 1. The cut triangle becomes three, and the untouched one follows with its old
    // indices.
    ASSERT_EQ (cut.indices.size(), std::size_t (3 * 3 + 3));
    for (std::size_t t = 0; t < 3; ++t)
        EXPECT_GT (faceNormal (cut, t).z, 0.0f);
    EXPECT_FLOAT_EQ (cut.vertices[4].position.y, 0.5f);
    EXPECT_FLOAT_EQ (cut.vertices[4].extra, 0.5f);
    EXPECT_EQ (std::vector<std::uint32_t> (cut.indices.end() - 3, cut.indices.end()),
               (std::vector<std::uint32_t> { 2, 1, 3 }));

    // Two vertices below and one above: the one above leads.
    const auto flipped = mesh::splitAtY (m, 0.9f);
    for (std::size_t t = 0; t < 3; ++t)
        EXPECT_GT (faceNormal (flipped, t).z, 0.0f);
}

TEST (MeshGenerators, AppendTransformBoundsAndObj)
{
    MeshData a = mesh::plane (1, 1);
    MeshData b;
    b.vertices = { { { 0, 0, 0 }, { 0, 2, 0 }, 0.5f, 0.25f, 0.7f }, { { 1, 0, 0 }, { 0, 0, 0 }, 0, 0, 0.7f } };
    b.indices = { 0, 1, 0 };
    // The product rotates first and then moves, so the normal (0, 2, 0) turns to Z and is rescaled
    // to length 1.
    a.append (b, Mat4::translation (0, 0, 3) * Mat4::rotationX (3.14159265f / 2));
    ASSERT_EQ (a.vertices.size(), 6u);
    // Appending resets extra to 0, while transforming a mesh in place, further down, keeps its
    // 0.7.
    EXPECT_EQ (a.vertices[4].extra, 0.0f);
    expectNear (a.vertices[4].normal, { 0, 0, 1 });
    expectNear (a.vertices[5].normal, { 0, 1, 0 }); // a zero normal falls back
    expectNear (a.vertices[5].position, { 1, 0, 3 });
    EXPECT_EQ (std::vector<std::uint32_t> (a.indices.end() - 3, a.indices.end()),
               (std::vector<std::uint32_t> { 4, 5, 4 }));

    auto moved = b;
    moved.transform (Mat4::translation (1, 0, 0));
    EXPECT_FLOAT_EQ (moved.vertices[0].extra, 0.7f);
    EXPECT_FLOAT_EQ (moved.vertices[0].position.x, 1.0f);

    Vec3 lo, hi;
    MeshData {}.bounds (lo, hi);
    // An empty mesh leaves the limits inverted, lower above upper, so callers must not treat them
    // as a real box. The tolerance is wide because neighbouring floats near 1e9 are 64 apart.
    expectNear (lo, { 1e9f, 1e9f, 1e9f }, 1.0f);
    expectNear (hi, { -1e9f, -1e9f, -1e9f }, 1.0f);
    a.bounds (lo, hi);
    expectNear (lo, { -0.5f, -0.5f, 0 });
    expectNear (hi, { 1, 0.5f, 3 });

    MeshData tri;
    tri.vertices = { { { 0, 0, 0 } }, { { 1, 0, 0 } }, { { 0, 1, 0 } } };
    tri.indices = { 0, 1, 2, 1 };
    std::istringstream lines (tri.toObj ("knob"));
    std::vector<std::string> text;
    for (std::string line; std::getline (lines, line);)
        text.push_back (line);
    // One name line, three lines each for positions, texture coordinates and normals, and one
    // face; the spare fourth index writes nothing. OBJ counts from 1, so vertex 0 appears as
    // 1/1/1.
    ASSERT_EQ (text.size(), 11u);
    EXPECT_EQ (text[0], "o knob");
    EXPECT_EQ (text[2], "v 1.000000 0.000000 0.000000");
    EXPECT_EQ (text[4], "vt 0.00000 0.00000");
    EXPECT_EQ (text[7], "vn 0.00000 1.00000 0.00000");
    EXPECT_EQ (text[10], "f 1/1/1 2/2/2 3/3/3");
}
} // namespace nq::plugins::ui3d
