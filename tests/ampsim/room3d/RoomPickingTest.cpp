/*
 * Checks how the room turns rays into items and points, and how it chooses framings and camera
 * limits. The tests share a fixture whose room starts empty; route and simpleChain fill it and
 * return ids, which findItem turns into item indexes. RoomSceneProbe reads, and in places
 * overwrites, the rig, rack and board measures so that edge cases can be set up directly.
 * Distances are in metres.
 */
#include "RoomSceneProbe.h"
#include "RoomTestSupport.h"

using nq::ampsim::ui3d::RoomSceneProbe;

namespace roompickingtest
{
using namespace nq::ampsim::roomtest;

using RoomPicking = RoomFixture;

TEST_F (RoomPicking, RaysHitBoxesWithSlackOnEverySideButTheBottom)
{
    float distance = 0.0f;
    // A miss returns -1 and still writes the distance, as the huge value 1e9.
    EXPECT_EQ (room.itemAt ({ {}, { 0, 0, -1 } }, &distance), -1);
    EXPECT_FLOAT_EQ (distance, 1e9f) << "an empty room";

    // A link reads: item 0's "out" goes to item 1's "in", counted by place in the list of names.
    const auto ids = route ({ "input", "output" }, { { 0, "out", 1, "in" } });
    const auto index = room.findItem (ids[0]);
    const auto& box = *room.getItems()[(size_t)index];
    const auto side = box.position + Vec3 { box.boundsMax.x + 0.003f, box.boundsMax.y / 2, 0.0f };
    EXPECT_EQ (room.itemAt ({ side + Vec3 { 0, 0, 1 }, { 0, 0, -1 } }), index) << "3 mm beside";
    // The same 3 mm that still hits at the side misses here, as the bottom has no slack.
    const auto below = box.position + Vec3 { 0.0f, box.boundsMin.y - 0.003f, 0.0f };
    EXPECT_EQ (room.itemAt ({ below + Vec3 { 0, 0, 1 }, { 0, 0, -1 } }), -1) << "3 mm below";
    EXPECT_EQ (room.itemAt ({ box.position + Vec3 { 0, 0.02f, 0 }, { 0, 0, -1 } }, &distance), index);
    EXPECT_FLOAT_EQ (distance, 0.0f) << "from inside";

    // Two boxes at the same distance: the earlier item wins.
    room.getItems()[1]->position = box.position;
    room.getItems()[1]->boundsMin = box.boundsMin;
    room.getItems()[1]->boundsMax = box.boundsMax;
    // Position and bounds alone would not make the boxes coincide; with their turns cleared too,
    // the ray meets both at the same distance and only the order decides.
    room.getItems()[1]->yaw = room.getItems()[1]->tilt = 0.0f;
    room.getItems()[0]->tilt = room.getItems()[0]->yaw = 0.0f;
    EXPECT_EQ (room.itemAt ({ box.position + Vec3 { 0, 0.02f, 1 }, { 0, 0, -1 } }), 0);
}

TEST_F (RoomPicking, HeightsAreMetWithinTwentyMetresOrThreeMetresAlong)
{
    struct Case
    {
        Ray ray;
        float height;
        Vec3 expected;
    };
    // In order: a level ray never meets the height and ends 3 m along; a ray leading away from it
    // does the same, 1 + 3 = 4; a meeting 50 m off is cut to 20 m, 50 - 20 = 30; a meeting 1.5 m
    // off is used as it is.
    const Case cases[] = {
        { { { 0, 1, 0 }, { 0, 0, -1 } }, 0.5f, { 0, 1, -3 } },
        { { { 0, 1, 0 }, { 0, 1, 0 } }, 0.5f, { 0, 4, 0 } },
        { { { 0, 50, 0 }, { 0, -1, 0 } }, 0.0f, { 0, 30, 0 } },
        { { { 0, 2, 0 }, { 0, -1, 0 } }, 0.5f, { 0, 0.5f, 0 } },
    };
    for (const auto& c : cases)
        expectNear (RoomScene::pointAtHeight (c.ray, c.height), c.expected);

    const auto ids = simpleChain();
    const auto unit = room.findItem (ids[5]); // the output, lying in the rack
    const auto& output = *room.getItems()[(size_t)unit];
    // The point is turned and moved by the placement, the direction only turned. Heights on a
    // surface therefore run along the unit's own up, not the room's.
    const auto top = output.placement().transformPoint ({ 0.0f, output.boundsMax.y + 0.01f, 0.0f });
    const auto face = output.placement().transformDirection ({ 0.0f, 1.0f, 0.0f });
    expectNear (room.pointOnSurface (unit, { top + face * 0.5f, -face }, 0.01f), top); // on its face, 1 cm out
    const auto along = output.placement().transformDirection ({ 1.0f, 0.0f, 0.0f });
    expectNear (room.pointOnSurface (unit, { top, along }, 0.01f), top + along * 3.0f); // parallel: 3 m along
    EXPECT_TRUE (room.isOverBoard ({ { 0, 1.0f, 1.12f }, { 0, -1, 0 } }));
    // Half the board's width plus half a metre from the middle lies past its edge.
    EXPECT_FALSE (room.isOverBoard ({ { 0.5f + RoomSceneProbe (room).boardWidth() / 2, 1.0f, 1.12f }, { 0, -1, 0 } }));
    // From z 1.12 the tested point is at 1.12 - 3 = -1.88, off the board, although the ray starts
    // above it.
    EXPECT_FALSE (room.isOverBoard ({ { 0, 0.5f, 1.12f }, { 0, 0, -1 } })) << "a level ray tests the point 3 m along";
}

TEST_F (RoomPicking, RackUnitsRunDownTheRackAndControlsAreReachableFromNearby)
{
    const auto ids =
        route ({ "input", "amp", "cab", "fx:reverb", "output" },
               { { 0, "out", 1, "in" }, { 1, "out", 2, "in" }, { 2, "out", 3, "in" }, { 3, "out", 4, "in" } });
    const auto unit = room.findItem (ids[3]);
    ASSERT_TRUE (room.getItems()[(size_t)unit]->inRack);
    Vec3 along, across, up;
    room.getRowAxes (unit, along, across, up);
    const auto m = room.getItems()[(size_t)unit]->placement();
    // A row runs along the unit's own z and across its own x, so the axes follow however the unit
    // is mounted.
    expectNear (along, m.transformDirection ({ 0, 0, 1 }));
    expectNear (across, m.transformDirection ({ 1, 0, 0 }));
    // Below -0.99 means within about 8 degrees of straight down.
    EXPECT_LT (along.y, -0.99f) << "down the rack";

    const auto centreOf = [&] (int index)
    {
        const auto& i = *room.getItems()[(size_t)index];
        // The middle is taken in the item's own space and then placed, which stays right for a
        // turned item.
        return i.placement().transformPoint ((i.boundsMin + i.boundsMax) * 0.5f);
    };
    const auto cameraAt = [] (Vec3 target, float distance)
    {
        nq::plugins::ui3d::OrbitCamera camera;
        camera.target = target;
        // With no pitch or yaw, distance is all that varies between the checks below.
        camera.pitch = 0.0f;
        camera.yaw = 0.0f;
        camera.distance = distance;
        return camera;
    };
    const auto amp = room.findItem (ids[1]);
    // Reach depends on the kind of item: an amp's limit lies between 2.0 and 2.2 m, a rack unit's
    // between 0.9 and 1.0 m.
    EXPECT_TRUE (room.controlsReachable (amp, cameraAt (centreOf (amp), 2.0f)));
    EXPECT_FALSE (room.controlsReachable (amp, cameraAt (centreOf (amp), 2.2f)));
    EXPECT_FALSE (room.controlsReachable (unit, cameraAt (centreOf (unit), 1.0f)));
    EXPECT_TRUE (room.controlsReachable (unit, cameraAt (centreOf (unit), 0.9f)));
    EXPECT_FALSE (room.controlsReachable (room.findItem (ids[0]), cameraAt (centreOf (room.findItem (ids[0])), 0.1f)))
        << "a box has no controls";
}

TEST_F (RoomPicking, FramingsKeepTheirMinimaAndTheCameraStaysInTheRoom)
{
    // Asked once with no items in the room, to show that an empty room can be framed; the value is
    // then replaced.
    auto home = room.getHomeFraming();
    simpleChain();
    home = room.getHomeFraming();
    EXPECT_GE (home.width, 0.6f);
    EXPECT_GE (home.height, 0.4f);
    EXPECT_FLOAT_EQ (home.yaw, 0.24f);
    EXPECT_FLOAT_EQ (home.margin, 1.05f);
    EXPECT_NEAR (home.centre.x, (RoomSceneProbe (room).rigMin().x + RoomSceneProbe (room).rigMax().x) / 2, 1e-5);

    route ({ "input", "output" }, { { 0, "out", 1, "in" } });
    // Shrinking the rig to a single point leaves nothing to frame, so the minima 0.6 and 0.4 must
    // come out exactly.
    RoomSceneProbe (room).rigMin() = RoomSceneProbe (room).rigMax() = {};
    home = room.getHomeFraming();
    EXPECT_FLOAT_EQ (home.width, 0.6f);
    EXPECT_FLOAT_EQ (home.height, 0.4f);
    expectNear (room.getItemFraming (99).centre, home.centre); // an unknown item frames the room

    EXPECT_FLOAT_EQ (room.getCameraLimits().minTarget.z, -4.6f);
    // Moving the rig's back from z 0 to -2 takes the rear limit from -4.6 to -5.6, while the front
    // limit stays put.
    RoomSceneProbe (room).rigMin().z = -2.0f;
    EXPECT_FLOAT_EQ (room.getCameraLimits().minTarget.z, -5.6f);
    EXPECT_FLOAT_EQ (room.getCameraLimits().maxTarget.z, 4.6f);

    const auto rack = room.getRackFraming();
    // Only the used part of the rack is framed, with a quarter added plus 4 cm: a used span of 0.4
    // m would give 0.54 m. The centre is halfway up that span.
    EXPECT_NEAR (rack.height,
                 1.25f * (RoomSceneProbe (room).rackHeight() - RoomSceneProbe (room).rackUsedBottom()) + 0.04f, 1e-5);
    EXPECT_NEAR (rack.centre.y, (RoomSceneProbe (room).rackHeight() + RoomSceneProbe (room).rackUsedBottom()) / 2,
                 1e-5);
}
} // namespace roompickingtest
