#include "RoomSceneProbe.h"
#include "RoomTestSupport.h"

#include "nq/ampsim/cab/CabRecords.h"

using nq::ampsim::ui3d::RoomSceneProbe;

namespace roomlayouttest
{
using namespace nq::ampsim::roomtest;

constexpr float slot = 0.0889f;

/** Where the layout puts rack slot i of a rack with its origin, yaw and height. */
Vec3 rackSlot (const RoomScene& room, int i, const RoomScene::Item& unit)
{
    const auto r =
        Mat4::translation (RoomSceneProbe (room).rackOrigin()) * Mat4::rotationY (RoomSceneProbe (room).rackYaw());
    return r.transformPoint ({ 0.0f,
                               RoomSceneProbe (room).rackHeight() - 0.02f - slot * ((float)i + 0.5f) +
                                   (unit.boundsMin.z + unit.boundsMax.z) / 2,
                               0.0f });
}

using RoomLayout = RoomFixture;

TEST_F (RoomLayout, ASimpleChainPutsPedalsInColumnsOnTheBoardAndTheOutputInTheRacksTopSlot)
{
    const auto ids = simpleChain();
    auto& first = item (ids[1]);
    auto& second = item (ids[2]);
    EXPECT_EQ (first.depth, 1);
    EXPECT_EQ (second.depth, 2);
    EXPECT_FLOAT_EQ (first.position.z, 1.12f);
    EXPECT_FLOAT_EQ (second.position.z, 1.12f);
    EXPECT_FLOAT_EQ (first.position.y, 0.022f);
    const auto column = first.boundsMax.x - first.boundsMin.x + 0.035f;
    EXPECT_NEAR (RoomSceneProbe (room).boardWidth(), 2 * column, 1e-5);
    EXPECT_NEAR (first.position.x, -column / 2, 1e-5);
    EXPECT_NEAR (second.position.x, column / 2, 1e-5);
    EXPECT_NEAR (item (ids[0]).position.x, -RoomSceneProbe (room).boardWidth() / 2 - 0.26f, 1e-5)
        << "the input box beside the board";

    auto& output = item (ids[5]);
    EXPECT_TRUE (output.inRack);
    EXPECT_TRUE (output.builtPost) << "the output is built as a rack panel";
    EXPECT_NEAR (output.boundsMax.x - output.boundsMin.x, 0.4826f, 1e-5);
    EXPECT_FLOAT_EQ (output.tilt, juce::MathConstants<float>::halfPi);
    EXPECT_FLOAT_EQ (output.yaw, -0.32f);
    expectNear (output.position, rackSlot (room, 0, output));
    EXPECT_NEAR (RoomSceneProbe (room).rackHeight(), 6 * slot + 0.16f, 1e-5) << "six slots";
    EXPECT_NEAR (RoomSceneProbe (room).rackUsedBottom(), RoomSceneProbe (room).rackHeight() - 0.02f - 3 * slot, 1e-5);
    const auto& head = item (ids[3]);
    const auto lineStart = -(head.boundsMax.x - head.boundsMin.x) / 2;
    expectNear (RoomSceneProbe (room).rackOrigin(),
                { lineStart > -0.35f ? 0.9783f : 0.36f - lineStart + 0.2683f, 0.0f, 0.42f });
    for (const auto& i : room.getItems())
        EXPECT_EQ (i->lane, -1) << i->nodeId;

    auto& amp = item (ids[3]);
    EXPECT_NEAR (amp.position.z, -0.28f - amp.boundsMax.z, 1e-5) << "the amp's front at z -0.28";
    auto& cab = item (ids[4]);
    EXPECT_NEAR (cab.position.z + cab.cabRoomMax.z, -1.05f, 1e-5) << "the cabinet's room ends inside the back wall";
    EXPECT_NEAR (cab.position.x + cab.cabRoomMin.x, -(cab.cabRoomMax.x - cab.cabRoomMin.x) / 2, 1e-5);
}

TEST_F (RoomLayout, TwoAmpsAfterASplitGiveTwoBoardRowsAndOneAmpWithTwoCabsOnlyCabinetLanes)
{
    const auto ids = route ({ "input", "fx:overdrive", "split", "fx:fuzz", "fx:muff", "amp", "amp", "mix", "output" },
                            { { 0, "out", 1, "in" },
                              { 1, "out", 2, "in" },
                              { 2, "a", 3, "in" },
                              { 2, "b", 4, "in" },
                              { 3, "out", 5, "in" },
                              { 4, "out", 6, "in" },
                              { 5, "out", 7, "a" },
                              { 6, "out", 7, "b" },
                              { 7, "out", 8, "in" } });
    struct Expect
    {
        int node, lane;
        float z;
    };
    for (const auto& e : { Expect { 1, -1, 1.12f }, { 2, -1, 1.12f }, { 3, 0, 1.02f }, { 4, 1, 1.22f } })
    {
        SCOPED_TRACE (e.node);
        EXPECT_EQ (item (ids[(size_t)e.node]).lane, e.lane);
        EXPECT_FLOAT_EQ (item (ids[(size_t)e.node]).position.z, e.z);
    }
    EXPECT_EQ (item (ids[5]).lane, 0);
    EXPECT_EQ (item (ids[6]).lane, 1);
    const auto& lanePedal = item (ids[3]);
    EXPECT_NEAR (RoomSceneProbe (room).boardHalfDepth(),
                 (lanePedal.boundsMax.z - lanePedal.boundsMin.z) / 2 + 0.1f + 0.03f, 1e-5);
    EXPECT_TRUE (item (ids[7]).post) << "the mixer behind both amps goes to the rack";

    const auto cabs =
        route ({ "input", "fx:overdrive", "amp", "split", "cab", "cab", "mix", "output" }, { { 0, "out", 1, "in" },
                                                                                             { 1, "out", 2, "in" },
                                                                                             { 2, "out", 3, "in" },
                                                                                             { 3, "a", 4, "in" },
                                                                                             { 3, "b", 5, "in" },
                                                                                             { 4, "out", 6, "a" },
                                                                                             { 5, "out", 6, "b" },
                                                                                             { 6, "out", 7, "in" } });
    EXPECT_EQ (item (cabs[4]).lane, 0);
    EXPECT_EQ (item (cabs[5]).lane, 1);
    EXPECT_EQ (item (cabs[1]).lane, -1);
    EXPECT_FLOAT_EQ (item (cabs[1]).position.z, 1.12f);
    EXPECT_LT (item (cabs[4]).position.x, item (cabs[5]).position.x) << "\"cab\" before \"cab2\", left to right";
}

TEST_F (RoomLayout, EffectsBehindTheAmpsGoToTheRack)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> types;
        std::vector<Link> links;
        int effect;
        bool post;
    };
    const std::vector<Case> cases {
        { "after the cabinet",
          { "input", "amp", "cab", "fx:reverb", "output" },
          { { 0, "out", 1, "in" }, { 1, "out", 2, "in" }, { 2, "out", 3, "in" }, { 3, "out", 4, "in" } },
          3,
          true },
        { "after an amp without cabinet",
          { "input", "amp", "fx:reverb", "output" },
          { { 0, "out", 1, "in" }, { 1, "out", 2, "in" }, { 2, "out", 3, "in" } },
          2,
          true },
        { "on a branch around the amp",
          { "input", "split", "amp", "fx:reverb", "mix", "output" },
          { { 0, "out", 1, "in" },
            { 1, "a", 2, "in" },
            { 1, "b", 3, "in" },
            { 2, "out", 4, "a" },
            { 3, "out", 4, "b" },
            { 4, "out", 5, "in" } },
          3,
          true },
        { "before the amp",
          { "input", "fx:reverb", "amp", "output" },
          { { 0, "out", 1, "in" }, { 1, "out", 2, "in" }, { 2, "out", 3, "in" } },
          1,
          false },
        { "with no amp at all",
          { "input", "fx:reverb", "output" },
          { { 0, "out", 1, "in" }, { 1, "out", 2, "in" } },
          1,
          false },
        { "behind the amp, not reaching the output",
          { "input", "amp", "fx:reverb", "output" },
          { { 0, "out", 1, "in" }, { 1, "out", 2, "in" }, { 1, "out", 3, "in" } },
          2,
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto ids = route (c.types, c.links);
        const auto& effect = item (ids[(size_t)c.effect]);
        EXPECT_EQ (effect.post, c.post);
        EXPECT_EQ (effect.inRack, c.post);
        EXPECT_EQ (effect.builtPost, c.post) << "rack units are built as rack panels";
        ASSERT_NE (effect.device, nullptr);
        EXPECT_EQ (effect.device->isRack(), c.post);
    }
}

TEST_F (RoomLayout, TheRackGrowsPastSixSlotsAndItsUsedBottomCountsAtLeastThree)
{
    struct Case
    {
        int units; // post effects besides the output
        int slots;
    };
    for (const auto& c : { Case { 4, 6 }, Case { 6, 8 } })
    {
        SCOPED_TRACE (c.units);
        std::vector<const char*> types { "input", "amp", "cab" };
        const char* post[] = { "fx:reverb", "fx:delay", "fx:chorus", "fx:phaser", "fx:eq", "fx:reverb" };
        for (int i = 0; i < c.units; ++i)
            types.push_back (post[i]);
        types.push_back ("output");
        std::vector<Link> links;
        for (int i = 0; i + 1 < (int)types.size(); ++i)
            links.push_back ({ i, "out", i + 1, "in" });
        const auto ids = route (types, links);
        const auto rackItems = c.units + 1;
        EXPECT_NEAR (RoomSceneProbe (room).rackHeight(), (float)c.slots * slot + 0.16f, 1e-5);
        EXPECT_NEAR (RoomSceneProbe (room).rackUsedBottom(),
                     RoomSceneProbe (room).rackHeight() - 0.02f - slot * (float)rackItems, 1e-5);
        for (int i = 0; i < rackItems; ++i)
            expectNear (item (ids[(size_t)(3 + i)]).position, rackSlot (room, i, item (ids[(size_t)(3 + i)])));
    }
}

TEST_F (RoomLayout, WithoutPedalsOrItemsTheBoardAndBoundsAreEmpty)
{
    const auto ids = route ({ "input", "output" }, { { 0, "out", 1, "in" } });
    EXPECT_FLOAT_EQ (RoomSceneProbe (room).boardWidth(), 0.0f);
    EXPECT_FLOAT_EQ (RoomSceneProbe (room).boardHalfDepth(), 0.14f);
    EXPECT_FLOAT_EQ (item (ids[0]).position.x, -0.36f);
    EXPECT_FLOAT_EQ (item (ids[0]).position.z, 1.12f);
    const auto nodes = RoomSceneProbe (room).layoutNodes().size();
    EXPECT_GT (nodes, 0u) << "the walls, the rack and the recorder are always built";

    route ({}, {});
    expectNear (RoomSceneProbe (room).rigMin(), { 1e9f, 0.0f, 1e9f }, 1.0f);
    expectNear (RoomSceneProbe (room).rigMax(), { -1e9f, 0.0f, -1e9f }, 1.0f);
    EXPECT_TRUE (RoomSceneProbe (room).rackBuilt());
    EXPECT_EQ (RoomSceneProbe (room).layoutNodes().size(), nodes + 1) << "the output's slot is a blank panel now";
}

TEST_F (RoomLayout, TheCabinetsRoomSetsTheBackWallsOpeningAndNoBuiltInRoomLeavesAWallAboveIt)
{
    const auto ids = simpleChain();
    struct Case
    {
        const char* room;
        float width, height; // of the cabinet's little room
    };
    for (const auto& c :
         { Case { "Vocal booth", 2.0f, 2.4f }, Case { "Hall", 4.6f, 3.3f }, Case { "No room", 2.6f, 2.4f } })
    {
        SCOPED_TRACE (c.room);
        const auto& rooms = nq::ampsim::RoomModel::all();
        auto* choice =
            dynamic_cast<juce::AudioParameterChoice*> (processor.getParameterState().getParameter ("cab.room"));
        for (size_t i = 0; i < rooms.size(); ++i)
            if (rooms[i].name == c.room)
                *choice = (int)i;
        room.refresh();
        const auto& cab = item (ids[4]);
        EXPECT_NEAR (cab.cabRoomMax.x - cab.cabRoomMin.x, c.width, 1e-5);
        EXPECT_NEAR (cab.cabRoomMax.y, c.height, 1e-5);

        // Each wall section is slats, a backing and a light strip; the backing sits 2 cm off the wall.
        std::vector<float> backings;
        for (const auto& node : RoomSceneProbe (room).layoutNodes())
            if (std::abs (node.world.m[14] - (-0.98f)) < 1e-5f)
                backings.push_back (node.world.m[12]);
        const auto c0 = -c.width / 2;
        ASSERT_EQ (backings.size(), 2u) << "left and right of the cabinets; the gap above is under 10 cm";
        EXPECT_NEAR (backings[0], (-4.45f + c0) / 2, 1e-4);
        EXPECT_NEAR (backings[1], (-c0 + 4.45f) / 2, 1e-4);
        expectNear (RoomSceneProbe (room).signPosition(), { c0 - 0.42f, 1.32f, -0.932f });
    }
}

TEST_F (RoomLayout, LayingOutTwiceGivesTheSameRoomAndTheBoundsCoverTheRig)
{
    simpleChain();
    std::vector<Vec3> positions;
    for (const auto& i : room.getItems())
        positions.push_back (i->position);
    const auto nodes = RoomSceneProbe (room).layoutNodes().size();
    const auto min = RoomSceneProbe (room).rigMin(), max = RoomSceneProbe (room).rigMax();
    RoomSceneProbe (room).layout();
    for (size_t i = 0; i < room.getItems().size(); ++i)
        expectNear (room.getItems()[i]->position, positions[i], 0.0f);
    EXPECT_EQ (RoomSceneProbe (room).layoutNodes().size(), nodes);
    expectNear (RoomSceneProbe (room).rigMin(), min, 0.0f);
    expectNear (RoomSceneProbe (room).rigMax(), max, 0.0f);
    for (const auto& i : room.getItems())
    {
        const auto top = i->placement().transformPoint (i->boundsMax);
        EXPECT_LE (top.x, RoomSceneProbe (room).rigMax().x + 1e-5f);
        EXPECT_LE (top.y, RoomSceneProbe (room).rigMax().y + 1e-5f);
        EXPECT_GE (top.z, RoomSceneProbe (room).rigMin().z - 1e-5f);
    }

    room.setDrinksAllowed (false, "No drinks");
    EXPECT_LE (RoomSceneProbe (room).rigMin().x, RoomSceneProbe (room).signPosition().x - 0.3f + 1e-5f)
        << "the sign counts once it hangs";
    EXPECT_GE (RoomSceneProbe (room).rigMax().y, RoomSceneProbe (room).signPosition().y + 0.2f - 1e-5f);
}
} // namespace roomlayouttest
