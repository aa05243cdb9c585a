/*
 * Runs a room scene from the shared fixture and checks both the nodes it composes and what it
 * answers about rays and cables. The usual path is to build a chain, change one piece of scene
 * state, then pick the resulting nodes out of the composed list by their mesh and compare position
 * and glow. RoomSceneProbe supplies scene values such as the desk's placement and the rack's yaw,
 * so expected points follow the layout and are not fixed in the world. Node pointers and marker
 * lists are fetched again after a state change.
 */
#include "RoomSceneProbe.h"
#include "RoomTestSupport.h"

#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"

#include <map>

using nq::ampsim::ui3d::RoomSceneProbe;

namespace roommarkerstest
{
using namespace nq::ampsim::roomtest;
using nq::plugins::ui3d::Node;

using RoomMarkers = RoomFixture;

// Asks the cache for the mesh stored under this key, with an empty mesh as the builder. The tests
// compare the pointer it returns, not the geometry.
std::shared_ptr<const nq::plugins::ui3d::MeshData> cached (const char* key)
{
    return nq::plugins::ui3d::cachedMesh (key, [] { return nq::plugins::ui3d::MeshData {}; });
}

// A node counts when its mesh is the very object the cache returns for the key. The pointers refer
// to elements of the room's own composed list, so call this again after the room changes.
std::vector<const Node*> nodesWith (const RoomScene& room, const char* key)
{
    const auto mesh = cached (key);
    std::vector<const Node*> found;
    // The search starts after the base nodes, so a base node sharing the mesh is not counted.
    for (size_t i = (size_t)RoomSceneProbe (room).baseNodeCount(); i < room.getComposed().nodes.size(); ++i)
        if (room.getComposed().nodes[i].mesh == mesh)
            found.push_back (&room.getComposed().nodes[i]);
    return found;
}

TEST_F (RoomMarkers, AFreshRoomHasTwelveEnvironmentNodesInOrder)
{
    ASSERT_EQ (RoomSceneProbe (room).environmentNodes().size(), 12u);
    // The list is compared index by index, so order matters as much as position. The checks on
    // nodes 3, 4 and 5 below also rely on it.
    const std::vector<std::pair<const char*, Vec3>> expected {
        { "room-floor", { 0, 0, 2.5f } },
        { "room-rug-border", { 0, 0.002f, 0.85f } },
        { "room-rug", { 0, 0.004f, 0.85f } },
        { "room-wall-side", { -4.6f, 1.65f, 2.5f } },
        { "room-wall-side", { 4.6f, 1.65f, 2.5f } },
        { "room-wall-front", { 0, 1.65f, 6.0f } },
        { "room-absorber", { -4.56f, 1.45f, 0.1f } },
        { "room-absorber", { -4.56f, 1.45f, 1.35f } },
        { "room-absorber", { -4.56f, 1.45f, 2.6f } },
        { "room-absorber", { 4.56f, 1.45f, 0.1f } },
        { "room-absorber", { 4.56f, 1.45f, 1.35f } },
        { "room-absorber", { 4.56f, 1.45f, 2.6f } },
    };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].first);
        const auto& node = RoomSceneProbe (room).environmentNodes()[i];
        EXPECT_EQ (node.mesh, cached (expected[i].first));
        expectNear (node.world.translationPart(), expected[i].second);
        EXPECT_FALSE (node.material.castsShadow);
    }
    // The side walls face into the room.
    EXPECT_GT (RoomSceneProbe (room).environmentNodes()[3].world.transformDirection ({ 0, 0, 1 }).x, 0.99f);
    EXPECT_LT (RoomSceneProbe (room).environmentNodes()[4].world.transformDirection ({ 0, 0, 1 }).x, -0.99f);
    // The front wall stands at z = 6, so its face has to point towards negative z to be seen from
    // inside.
    EXPECT_LT (RoomSceneProbe (room).environmentNodes()[5].world.transformDirection ({ 0, 0, 1 }).z, -0.99f);
}

TEST_F (RoomMarkers, TheDeskLightsItsKeysAndLampForEachRecorderState)
{
    simpleChain();
    struct Case
    {
        int state, track;
        bool loop;
        std::vector<std::pair<int, Vec3>> keys; // key and its light colour
        std::optional<Vec3> lamp;
    };
    const Vec3 red { 1.0f, 0.06f, 0.04f }, amber { 1.0f, 0.55f, 0.05f }, green { 0.1f, 1.0f, 0.25f },
        blue { 0.15f, 0.45f, 1.0f };
    const std::vector<Case> cases {
        { 2, 1, false, { { 1, red } }, Vec3 { 1.0f, 0.08f, 0.05f } },
        { 3, 0, true, { { 0, amber }, { 4, blue } }, amber },
        { 1, -1, false, { { 2, green } }, green },
        { 0, -1, true, { { 4, blue } }, std::nullopt },
        { 0, -1, false, {}, std::nullopt },
    };
    // The cases share one room with no reset between them, so each also shows that the lights of
    // the one before have gone out. The last case expects no lit key and no lamp.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.state) + " " + juce::String (c.track) + " " + juce::String ((int)c.loop));
        room.setRecorderState (c.state, c.track, c.loop);
        const auto keys = nodesWith (room, "recorder-key-lit");
        ASSERT_EQ (keys.size(), c.keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
        {
            // Keys lie 0.035 apart along the desk's x axis with key 2 in the middle: key 0 is at
            // -0.07, key 2 at 0 and key 4 at 0.07. The desk's placement then carries the point
            // into the room.
            const auto at = RoomSceneProbe (room).recorderPlacement().transformPoint (
                { -0.07f + 0.035f * (float)c.keys[i].first, 0.0562f, 0.092f });
            expectNear (keys[i]->world.translationPart(), at);
            expectNear (keys[i]->material.emissive, c.keys[i].second * 3.0f);
        }
        const auto lamps = nodesWith (room, "recorder-lamp");
        ASSERT_EQ (lamps.size(), c.lamp ? 1u : 0u);
        if (c.lamp)
            expectNear (lamps[0]->material.emissive, *c.lamp * 6.0f);
    }
}

TEST_F (RoomMarkers, TheRecorderStateNotifiesOncePerChange)
{
    simpleChain();
    // Building the chain may have counted changes already, so the count starts again here.
    markerChanges = 0;
    room.setRecorderState (0, -1, false);
    EXPECT_EQ (markerChanges, 0) << "the state it started in";
    room.setRecorderState (1, -1, false);
    room.setRecorderState (1, -1, false);
    EXPECT_EQ (markerChanges, 1);
    room.setRecorderState (1, -1, true);
    EXPECT_EQ (markerChanges, 2);
}

TEST_F (RoomMarkers, TheLooseCableSagsAQuarterOfItsLengthAndNeverGoesUnderTheFloor)
{
    const auto path = RoomSceneProbe::looseCablePath ({ 0, 0.1f, 0 }, { 1, 0.1f, 0 });
    ASSERT_EQ (path.size(), 21u);
    expectNear (path.front(), { 0, 0.1f, 0 });
    // The ends are 1 apart, so the sag is 0.25 and the middle would hang at 0.1 - 0.25 = -0.15. It
    // is held at 0.0036 instead, just above the floor.
    expectNear (path[10], { 0.5f, 0.0036f, 0 });
    expectNear (path.back(), { 1, 0.1f, 0 });
    for (const auto& p : path)
        EXPECT_GE (p.y, 0.0036f);
    const auto high = RoomSceneProbe::looseCablePath ({ 0, 1.0f, 0 }, { 0.4f, 1.2f, 0 });
    // The span is sqrt(0.16 + 0.04) = 0.447 and a quarter of it is 0.112. The sag is taken from
    // the lower end at 1.0, not from the mean height of 1.1, which puts the middle at about 0.888.
    EXPECT_NEAR (high[10].y, 1.0f - 0.25f * std::sqrt (0.4f * 0.4f + 0.2f * 0.2f), 1e-5);
}

TEST_F (RoomMarkers, PortMarkersGlowBrighterWhenADirectionIsShown)
{
    const auto ids = simpleChain();
    const auto pedal = room.findItem (ids[1]);
    // With no direction given, the pedal's input and output are both marked, the input first.
    room.setPortsShown (pedal, std::nullopt);
    auto markers = nodesWith (room, "room-port-marker");
    ASSERT_EQ (markers.size(), 2u);
    expectNear (markers[0]->material.emissive, Vec3 { 0.15f, 0.55f, 1.0f } * 2.5f);
    expectNear (markers[1]->material.emissive, Vec3 { 1.0f, 0.6f, 0.1f } * 2.5f);
    const auto& in = room.getPorts()[(size_t)room.findPort (pedal, "in", true)];
    expectNear (markers[0]->world.translationPart(), in.position + in.facing * 0.012f);

    room.setPortsShown (pedal, true);
    markers = nodesWith (room, "room-port-marker");
    const auto inputs =
        std::count_if (room.getPorts().begin(), room.getPorts().end(), [] (const auto& p) { return p.isInput; });
    EXPECT_EQ ((long)markers.size(), inputs + 1) << "every input and the pedal's output";
    // The input and output colours both have 1.0 as their largest component, so the largest
    // emissive component is the glow factor itself: 2.5 above, 5 here.
    for (const auto* marker : markers)
        EXPECT_NEAR (
            std::max ({ marker->material.emissive.x, marker->material.emissive.y, marker->material.emissive.z }), 5.0f,
            1e-4);

    room.setPortsShown (-1, std::nullopt);
    EXPECT_TRUE (nodesWith (room, "room-port-marker").empty());
}

TEST_F (RoomMarkers, TheDeskTakesRaysFromTheFrontWithinItsMarginOnly)
{
    EXPECT_FALSE (room.isOverDesk ({ { 0, 0.5f, 5 }, { 0, 0, -1 } })) << "no rack before the first layout";
    EXPECT_EQ (room.recorderKeyAt ({ { 0, 0.5f, 5 }, { 0, 0, -1 } }), -1);
    simpleChain();
    const Vec3 across { std::cos (RoomSceneProbe (room).rackYaw()), 0, -std::sin (RoomSceneProbe (room).rackYaw()) };
    const Vec3 out { std::sin (RoomSceneProbe (room).rackYaw()), 0, std::cos (RoomSceneProbe (room).rackYaw()) };
    // Builds a ray that starts 2 in front of the rack and looks straight back at it. The two
    // arguments shift the target along the rack's width and up from its origin, whatever the
    // rack's yaw.
    const auto front = [&] (float sideways, float height)
    {
        const auto target =
            RoomSceneProbe (room).rackOrigin() + across * sideways + out * 0.03f + Vec3 { 0, height, 0 };
        return Ray { target + out * 2.0f, -out };
    };
    const auto half = 0.5f * RoomSceneProbe (room).rackWidth();
    EXPECT_TRUE (room.isOverDesk (front (0.0f, 0.3f)));
    EXPECT_TRUE (room.isOverDesk (front (half + 0.1f, 0.3f))) << "0.1 m beside the rack's edge";
    EXPECT_FALSE (room.isOverDesk (front (half + 0.13f, 0.3f)));
    EXPECT_FALSE (room.isOverDesk (front (0.0f, RoomSceneProbe (room).rackHeight() + 0.16f)));
    const auto behind = front (0.0f, 0.3f);
    // Moving the origin back by 4 from 2 in front puts it 2 behind the same target, and the
    // direction is turned round to match.
    EXPECT_FALSE (room.isOverDesk ({ behind.origin - out * 4.0f, out })) << "from behind the rack";

    // x = 0 is the middle key, number 2, and the height is slightly above that of the lit key
    // markers.
    const auto key = RoomSceneProbe (room).recorderPlacement().transformPoint ({ 0.0f, 0.058f, 0.092f });
    const Ray fromAbove { key + Vec3 { 0.0f, 1.0f, 0.0f }, { 0.0f, -1.0f, 0.0f } };
    EXPECT_EQ (room.recorderKeyAt (fromAbove), 2);
    EXPECT_TRUE (room.recorderAt (fromAbove));
}
} // namespace roommarkerstest
