/*
 * Builds rooms with addRoom from a type and a size and checks the resulting scene: its bounds,
 * lights, materials and merged meshes. The geometry of one material is gathered in one node, so
 * the tests look nodes up by material name and count boxes by dividing vertex counts.
 */
#include "nq/drums/ui3d/StudioRoom.h"

#include "nq/plugins/ui3d/MeshGenerators.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::drums::ui3d;

// Builds a scene holding just the room, with the other look settings left at their defaults.
Scene roomScene (int type, float size)
{
    KitLook look;
    look.roomType = type;
    look.roomSize = size;
    Scene scene;
    addRoom (scene, look);
    return scene;
}

// Returns the first node whose material has this name, or null. The pointer leads into the scene,
// which must outlive it; a temporary scene will do only within a single expression.
const Node* nodeNamed (const Scene& scene, const char* name)
{
    for (const auto& node : scene.nodes)
        if (std::string_view (node.material.name) == name)
            return &node;
    return nullptr;
}

void expectNear (Vec3 a, Vec3 b, float tolerance)
{
    EXPECT_NEAR (a.x, b.x, tolerance);
    EXPECT_NEAR (a.y, b.y, tolerance);
    EXPECT_NEAR (a.z, b.z, tolerance);
}

TEST (StudioRoom, SmallStudioIsRaisedToTheMinimumAndDressed)
{
    const auto scene = roomScene (0, 1.0f);
    // The bounds make a room 5 m wide, 5.2 m deep and 2.7 m high.
    expectNear (scene.roomLow, { -2.5f, 0.0f, -1.52f }, 1e-5f);
    expectNear (scene.roomHigh, { 2.5f, 2.7f, 3.68f }, 1e-5f);
    EXPECT_EQ (scene.rug, (std::array<float, 4> { -0.08f, 0.22f, 1.45f, 1.2f }));

    // One node per material, in order of first use; no back-wall panels fit beside the slats.
    std::vector<std::string> names;
    for (const auto& node : scene.nodes)
    {
        names.emplace_back (node.material.name);
        EXPECT_EQ (node.piece, -1);
        EXPECT_EQ (node.role, 0);
        EXPECT_FALSE (node.castsShadow);
    }
    // The comparison covers the order too, so adding a part to the room earlier or later in the
    // build can fail here.
    EXPECT_EQ (names, (std::vector<std::string> { "floor", "wall", "ceiling", "rug", "slats", "frame", "fabricWarm",
                                                  "fabricDark", "fabricGrey", "light0", "light1", "light2" }));
    // Two side panels per wall and two on the front: six fabric boxes.
    const auto boxVertices = nq::plugins::ui3d::mesh::box (1, 1, 1).vertices.size();
    // The panels of one fabric share a mesh, so the boxes are counted over all three fabrics
    // together, by their vertices.
    const auto fabricBoxes = (nodeNamed (scene, "fabricWarm")->mesh->vertices.size() +
                              nodeNamed (scene, "fabricDark")->mesh->vertices.size() +
                              nodeNamed (scene, "fabricGrey")->mesh->vertices.size()) /
                             boxVertices;
    EXPECT_EQ (fabricBoxes, 6u);

    // The key light at 2.58 m: f = 1.78^2 / 2.28^2.
    const float f = 1.78f * 1.78f / 5.1984f;
    EXPECT_NEAR (f, 0.6095f, 1e-4f);
    expectNear (scene.lights[0].position, { -1.7f, 2.58f, 1.6f }, 1e-5f);
    // f dims all three channels alike, which brings the light to about (20.7, 18.9, 16.5).
    expectNear (scene.lights[0].colour, { 34.0f * f, 31.0f * f, 27.0f * f }, 1e-3f);
    expectNear (scene.lights[2].position, { 0.3f, 2.58f, -0.92f }, 1e-5f);
    // The lamp's visible glow has to match the light it casts.
    expectNear (nodeNamed (scene, "light0")->material.emissive, scene.lights[0].colour, 1e-6f);
}

TEST (StudioRoom, WarehouseAtTwiceTheSizeHangsItsLightsInSteelBays)
{
    const auto scene = roomScene (4, 2.0f);
    expectNear (scene.roomLow, { -18.0f, 0.0f, -17.72f }, 1e-3f);
    expectNear (scene.roomHigh, { 18.0f, 20.0f, 42.28f }, 1e-3f);
    // The lights hang at 7 m under a 20 m ceiling, which leaves 13 m for the hanger rods checked
    // below.
    EXPECT_FLOAT_EQ (scene.lights[0].position.y, 7.0f);
    const auto* steel = nodeNamed (scene, "steel");
    ASSERT_NE (steel, nullptr);
    // The steelwork is 24 boxes merged into a single mesh.
    EXPECT_EQ (steel->mesh->vertices.size(), 8 * 3 * nq::plugins::ui3d::mesh::box (1, 1, 1).vertices.size());
    EXPECT_EQ (nodeNamed (scene, "fabricDark"), nullptr);

    // The hanger rods reach the ceiling.
    const auto* frame = nodeNamed (scene, "frame");
    ASSERT_NE (frame, nullptr);
    float top = 0.0f;
    for (const auto& v : frame->mesh->vertices)
        top = std::max (top, v.position.y);
    EXPECT_NEAR (top, 20.0f, 1e-3f);
}

TEST (StudioRoom, SizeAndTypeAreClamped)
{
    // Each entry holds a request and the request within range that it must equal: sizes end at 0.5
    // and 2, types at 0 and 4. Comparing two scenes avoids writing out the dimensions again.
    const std::pair<std::pair<int, float>, std::pair<int, float>> same[] = { { { 0, 0.3f }, { 0, 0.5f } },
                                                                             { { 4, 3.0f }, { 4, 2.0f } },
                                                                             { { -2, 1.0f }, { 0, 1.0f } },
                                                                             { { 9, 1.0f }, { 4, 1.0f } } };
    for (const auto& [asked, clamped] : same)
    {
        const auto a = roomScene (asked.first, asked.second);
        const auto b = roomScene (clamped.first, clamped.second);
        expectNear (a.roomHigh, b.roomHigh, 1e-6f);
        expectNear (a.roomLow, b.roomLow, 1e-6f);
        EXPECT_EQ (a.nodes.size(), b.nodes.size());
    }
    // Large Ambience stands on stone columns.
    EXPECT_NE (nodeNamed (roomScene (3, 1.0f), "stone"), nullptr);
}
} // namespace
