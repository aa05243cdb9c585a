#include "RoomSceneProbe.h"
#include "RoomTestSupport.h"

#include "nq/ampsim/cab/CabRecords.h"

using nq::ampsim::ui3d::RoomSceneProbe;

namespace roomboxestest
{
using namespace nq::ampsim::roomtest;
using nq::plugins::ui3d::Scene;
using nq::plugins::ui3d::Surface;

/** Nodes facing sideways at half the box's height: the pieces of the jacks. */
int jackPieces (const Scene& scene, float halfHeight)
{
    return (int)std::count_if (scene.nodes.begin(), scene.nodes.end(),
                               [&] (const auto& node)
                               {
                                   return std::abs (node.world.m[13] - halfHeight) < 1e-5f &&
                                          std::abs (node.world.transformDirection ({ 0, 0, 1 }).x) > 0.99f;
                               });
}

TEST (RoomBoxes, ASplitBoxIsGreyWithANearBlackLabelAnAmberLedAndThreeJacks)
{
    Vec3 min, max;
    const auto scene = RoomScene::makeBoxScene (Kind::split, "split", min, max, false);
    expectNear (min, { -0.046f, 0.0f, -0.059f });
    expectNear (max, { 0.046f, 0.036f, 0.059f });
    ASSERT_GE (scene.nodes.size(), 4u);
    expectNear (scene.nodes[0].world.translationPart(), { 0, 0.018f, 0 });

    const auto& label = scene.nodes[1].material.image;
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->width, 256);
    EXPECT_EQ (label->height, juce::roundToInt (256.0f * 0.36f * 0.118f / (0.88f * 0.092f)));
    bool dark = false;
    for (size_t i = 0; i + 3 < label->pixels.size(); i += 4)
        dark = dark || (label->pixels[i + 3] > 200 && label->pixels[i] < 40);
    EXPECT_TRUE (dark) << "the text is drawn in near-black";
    expectNear (scene.nodes[1].world.translationPart(), { 0, 0.036f + 0.0004f, -0.16f * 0.118f });

    const auto jacks = jackPieces (scene, 0.018f);
    EXPECT_GT (jacks, 0);
    EXPECT_EQ (jacks % 3, 0) << "three jacks of equal pieces";
    std::vector<float> jackZ;
    for (const auto& node : scene.nodes)
        if (std::abs (node.world.m[13] - 0.018f) < 1e-5f && node.world.m[12] > 0.0f &&
            std::abs (node.world.transformDirection ({ 0, 0, 1 }).x) > 0.99f)
            jackZ.push_back (node.world.m[14]);
    ASSERT_FALSE (jackZ.empty());
    EXPECT_NEAR (*std::min_element (jackZ.begin(), jackZ.end()), -0.22f * 0.118f, 1e-5);
    EXPECT_NEAR (*std::max_element (jackZ.begin(), jackZ.end()), 0.22f * 0.118f, 1e-5);

    Vec3 rackMin, rackMax;
    const auto rack = RoomScene::makeBoxScene (Kind::split, "split", rackMin, rackMax, true);
    EXPECT_NEAR (rackMax.x - rackMin.x, 0.4826f, 1e-6);
    EXPECT_EQ (jackPieces (rack, 0.017f), 0) << "a rack panel has no jacks";
    EXPECT_EQ (rack.nodes[1].material.image->height, 64);
}

TEST (RoomBoxes, LabelImagesFollowTheLabelsShapeWithAtLeastTwentyFourRows)
{
    Vec3 min, max;
    EXPECT_EQ (RoomScene::makeBoxScene (Kind::output, "output", min, max, false).nodes[1].material.image->height, 59);
    for (auto kind : { Kind::input, Kind::mix, Kind::pan, Kind::effect })
        EXPECT_GE (RoomScene::makeBoxScene (kind, "x", min, max, false).nodes[1].material.image->height, 24);
}

TEST (RoomBoxes, PreviewScenesScaleTheirOcclusionAndShadowWithTheModel)
{
    const auto big = RoomScene::makePreviewScene ({}, { 0, 0, 0 }, { 1, 1, 1 });
    EXPECT_FLOAT_EQ (big.occlusionRadius, 0.05f);
    EXPECT_NEAR (big.shadowRadius, 0.75f * std::sqrt (3.0f), 1e-5);
    EXPECT_NEAR (big.shadowRadius, 1.299f, 1e-3);
    expectNear (big.shadowCentre, { 0.5f, 0.5f, 0.5f });
    EXPECT_EQ (big.nodes.size(), 1u) << "the floor alone";
    EXPECT_FLOAT_EQ (RoomScene::makePreviewScene ({}, {}, { 0.05f, 0.05f, 0.05f }).occlusionRadius, 0.006f);

    Vec3 min, max;
    const auto box = RoomScene::makeBoxScene (Kind::effect, "fx", min, max, true);
    const auto preview = RoomScene::makePreviewScene (box, min, max);
    EXPECT_EQ (preview.nodes.size(), box.nodes.size() + 1);

    Vec3 rackMin = min, rackMax = max;
    const auto rack = RoomScene::makeRackPreview (box, rackMin, rackMax);
    EXPECT_EQ (rack.nodes.size(), box.nodes.size() + 5) << "body, rail, two cheeks and the top";
    const auto rackW = (max.x - min.x) + 0.024f;
    expectNear (rackMin, { -(rackW / 2 + 0.02f), 0.0f, -0.12f });
    expectNear (rackMax, { rackW / 2 + 0.02f, (max.z - min.z) + 0.06f + 0.02f, max.y });
    // The unit's face turns to the viewer: its top (+Y) now points along +Z.
    expectNear (rack.nodes[0].world.transformDirection ({ 0, 1, 0 }), { 0, 0, 1 });
    // The body's centre (0, h / 2, 0) goes to (x - cx, max.z + 0.04 - z, y).
    expectNear (rack.nodes[0].world.translationPart(), { -(min.x + max.x) / 2, max.z + 0.04f, max.y / 2 });
}

RoomScene::Item cabinetIn (const char* roomName, float distance)
{
    RoomScene::Item item;
    item.kind = Kind::cab;
    item.boundsMin = { -0.35f, 0.0f, -0.14f };
    item.boundsMax = { 0.35f, 0.7f, 0.14f };
    for (const auto& room : nq::ampsim::RoomModel::all())
        if (room.name == roomName)
        {
            const auto& r = room.room;
            item.studioState.room = { r.present,
                                      r.width,
                                      r.height,
                                      r.length,
                                      { r.wallLow, r.wallMid, r.wallHigh },
                                      { r.floorLow, r.floorMid, r.floorHigh },
                                      r.cabinetX,
                                      r.rearWallToFront };
        }
    item.studioState.roomDistance = distance;
    return item;
}

using CabRooms = RoomFixture;

TEST_F (CabRooms, ACabinetsRoomFollowsItsRoomModel)
{
    struct Case
    {
        const char* room;
        float distance;
        Vec3 min, max;
        Surface walls, floor;
    };
    const Case cases[] = {
        { "Vocal booth", 0.5f, { -1.0f, 0.0f, -0.5f }, { 1.0f, 2.4f, 1.3f }, Surface::foam, Surface::carpet },
        { "Hall", 2.0f, { -2.3f, 0.0f, -1.3f }, { 2.3f, 3.3f, 3.0f }, Surface::plaster, Surface::woodFloor },
        { "No room", 2.0f, { -1.3f, 0.0f, -0.8f }, { 1.3f, 2.4f, 1.5f }, Surface::foam, Surface::carpet },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.room);
        auto item = cabinetIn (c.room, c.distance);
        RoomSceneProbe (room).addCabRoom (item);
        expectNear (item.cabRoomMin, c.min);
        expectNear (item.cabRoomMax, c.max);
        ASSERT_GE (item.nodes.size(), 4u);
        EXPECT_EQ (item.nodes[0].material.surface, c.floor);
        EXPECT_EQ (item.nodes[1].material.surface, c.walls);
        expectNear (item.nodes[1].world.translationPart(), { (c.min.x + c.max.x) / 2, c.max.y / 2, c.min.z });
        expectNear (item.cabJack, { 0.0f, 0.17f, c.max.z + 0.055f });
        EXPECT_FALSE (item.nodes[1].material.castsShadow);
        if (std::string (c.room) == "Hall")
            expectNear (item.nodes[1].material.baseColour, { 0.31f, 0.98f * 0.31f, 0.94f * 0.31f });
    }
}
} // namespace roomboxestest
