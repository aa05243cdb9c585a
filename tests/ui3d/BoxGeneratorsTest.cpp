/*
 * Builds boxes, rounded boxes, cabinets and holed plates with known sizes and compares the meshes
 * with values worked out by hand. Vertex and index counts pin the grid layout, so several checks
 * reach a face or ring by its offset in the vertex list. Changing the order in which a generator
 * emits its faces breaks those offsets even when the shape stays right.
 */
#include "nq/plugins/ui3d/MeshGenerators.h"

#include "Expectations.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nq::plugins::ui3d
{
using test::expectNear;

namespace
{
// Clamping moves p to the nearest point of a cube reaching half along each axis, so a point inside
// gives 0. half must not be negative, since std::clamp needs ordered limits.
float distanceToInnerBox (Vec3 p, float half)
{
    const Vec3 inner { std::clamp (p.x, -half, half), std::clamp (p.y, -half, half), std::clamp (p.z, -half, half) };
    return length (p - inner);
}
} // namespace

TEST (BoxGenerators, SharpBoxCornersAndWinding)
{
    const auto b = mesh::box (2, 2, 2);
    ASSERT_EQ (b.vertices.size(), 24u);
    ASSERT_EQ (b.indices.size(), 36u);
    const Vec3 expected[4] = { { 1, -1, -1 }, { 1, 1, -1 }, { 1, -1, 1 }, { 1, 1, 1 } };
    for (int i = 0; i < 4; ++i)
    {
        expectNear (b.vertices[std::size_t (i)].position, expected[i]);
        expectNear (b.vertices[std::size_t (i)].normal, { 1, 0, 0 });
    }
    EXPECT_FLOAT_EQ (b.vertices[0].u, 1);
    EXPECT_FLOAT_EQ (b.vertices[0].v, -1);
    // Corner 3 lies diagonally opposite corner 0, so both triangles share that edge. The first has
    // edges (0, 2, 0) and (0, 2, 2), whose cross product (4, 0, 0) points along the +X normal.
    EXPECT_EQ (std::vector<std::uint32_t> (b.indices.begin(), b.indices.begin() + 6),
               (std::vector<std::uint32_t> { 0, 1, 3, 0, 3, 2 }));
    for (std::size_t t = 0; t < 12; ++t)
    {
        const auto& v0 = b.vertices[b.indices[3 * t]];
        const auto f = cross (b.vertices[b.indices[3 * t + 1]].position - v0.position,
                              b.vertices[b.indices[3 * t + 2]].position - v0.position);
        EXPECT_GT (dot (f, v0.normal), 0.0f);
    }
}

TEST (BoxGenerators, RoundedBoxVerticesLieOnTheRoundedShell)
{
    const auto b = mesh::roundedBox (2, 2, 2, 0.5f, 2);
    // Two bevel steps at each end plus the flat centre make 5 cells a side, hence 6 x 6 = 36
    // vertices and 25 cells of 6 indices per face.
    EXPECT_EQ (b.vertices.size(), std::size_t (6 * 36));
    EXPECT_EQ (b.indices.size(), std::size_t (6 * 6 * 25));
    for (const auto& v : b.vertices)
    {
        EXPECT_NEAR (distanceToInnerBox (v.position, 0.5f), 0.5f, 1e-5f);
        const Vec3 inner { std::clamp (v.position.x, -0.5f, 0.5f), std::clamp (v.position.y, -0.5f, 0.5f),
                           std::clamp (v.position.z, -0.5f, 0.5f) };
        expectNear (v.normal, normalise (v.position - inner));
    }

    // The radius is clamped to half the smallest side.
    Vec3 lo, hi;
    // The 0.2 side limits the radius to 0.1; with the requested 0.5 the inner half height would be
    // 0.1 - 0.5 = -0.4.
    const auto thin = mesh::roundedBox (1, 0.2f, 1, 0.5f, 3);
    thin.bounds (lo, hi);
    EXPECT_NEAR (hi.y, 0.1f, 1e-6f);
    EXPECT_NEAR (hi.x, 0.5f, 1e-6f);
    EXPECT_NEAR (hi.z, 0.5f, 1e-6f);
}

TEST (BoxGenerators, CabinetOpeningReplacesTheFrontCentre)
{
    const mesh::Opening front { -0.3f, 0.3f, -0.2f, 0.2f, 0.4f };
    const auto plain = mesh::roundedBox (2, 2, 2, 0.5f, 2);
    const auto cab = mesh::cabinet (2, 2, 2, 0.5f, &front, nullptr, 2);
    EXPECT_EQ (cab.vertices.size(), plain.vertices.size() + 32);
    // The centre cell loses its two triangles but its vertices stay; eight separate quads add 32
    // vertices and 48 indices.
    EXPECT_EQ (cab.indices.size(), plain.indices.size() - 6 + 48);
    Vec3 lo, hi;
    cab.bounds (lo, hi);
    EXPECT_NEAR (lo.z, -1.0f, 1e-6f);
    // The recess floor reaches the opening depth into the box.
    // The opening's quads follow the front face's grid, before the back face.
    const auto opening = cab.vertices.begin() + 5 * 36;
    // The search covers just the opening's vertices, because the back face at z = -1 would
    // otherwise win. The front lies at 1, so depth 0.4 gives 0.6.
    const auto deepest = std::min_element (
        opening, opening + 32, [] (const Vertex& a, const Vertex& b) { return a.position.z < b.position.z; });
    EXPECT_NEAR (deepest->position.z, 0.6f, 1e-6f);

    // A sharp cabinet still gets its opening; an opening wider than the centre is clamped.
    const mesh::Opening wide { -2, 2, -0.2f, 0.2f, 0.3f };
    const auto sharp = mesh::cabinet (1, 1, 1, 0, &wide, &wide, 2);
    EXPECT_EQ (sharp.vertices.size(), std::size_t (6 * 36 + 2 * 32));
    for (auto it = sharp.vertices.begin() + 5 * 36; it != sharp.vertices.begin() + 5 * 36 + 32; ++it)
        EXPECT_LE (std::abs (it->position.x), 0.5f - 0.0005f + 1e-6f);
}

TEST (BoxGenerators, PlateWithHolesCellsAndRefusals)
{
    const auto empty = mesh::plateWithHoles (1, 1, {});
    ASSERT_EQ (empty.vertices.size(), 4u);
    EXPECT_FLOAT_EQ (empty.vertices[0].u, -0.5f);

    const auto one = mesh::plateWithHoles (1, 1, { { 0, 0, 0.1f } });
    // One hole divides the plate into 3 x 3 cells: eight plain quads, and a ring of 48 steps whose
    // 49 vertex pairs repeat the first at the seam.
    EXPECT_EQ (one.vertices.size(), std::size_t (32 + 98));
    EXPECT_EQ (one.indices.size(), std::size_t (48 + 288));
    Vec3 lo, hi;
    one.bounds (lo, hi);
    expectNear (lo, { -0.5f, -0.5f, 0 });
    // The ring is the middle cell, after four plain ones; its inner edge lies on the hole.
    for (std::size_t k = 0; k < 49; ++k)
    {
        const auto& inner = one.vertices[16 + 2 * k].position;
        EXPECT_NEAR (length (inner), 0.1f, 1e-5f);
    }

    struct Case
    {
        std::vector<mesh::Hole> holes;
        std::size_t vertices;
    };
    const Case cases[] = {
        { { { -0.1f, -0.2f, 0.05f }, { 0, 0.2f, 0.05f } }, 4 }, // a line of one cuts the other's square
        { { { -0.2f, 0, 0.05f }, { 0.2f, 0, 0.05f } }, 2 * 98 + 13 * 4 },
        { { { 0.44f, 0, 0.05f } }, 4 }, // reaches the rim
        { { { 0, 0, 0.1f }, { 0.05f, 0, 0.1f } }, 4 }, // overlapping holes leave no margin
    };
    // A refused layout yields the plain four-vertex plate. The accepted pair shares its rows,
    // giving 5 x 3 = 15 cells, two of them rings.
    for (const auto& c : cases)
        EXPECT_EQ (mesh::plateWithHoles (1, 1, c.holes).vertices.size(), c.vertices);
}
} // namespace nq::plugins::ui3d
