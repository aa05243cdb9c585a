/*
 * Checks where a room's jacks sit, how cables run between them, how rays pick jacks, cables and
 * microphones, and when highlight setters ask for a redraw. The fixture's route() replaces the
 * routing and rebuilds the room, after which the tests read getPorts() and getCables(). Both lists
 * are addressed by index: findPort() turns an item, a port name and a direction into a port index,
 * and cables stand in the order of the routing's links. RoomSceneProbe opens the private smoothing
 * and the microphone handles. Lengths are in metres and y points up.
 */
#include "RoomSceneProbe.h"
#include "RoomTestSupport.h"

using nq::ampsim::ui3d::RoomSceneProbe;

namespace roomportstest
{
using namespace nq::ampsim::roomtest;

using RoomPorts = RoomFixture;

// An input gets "<" and an output ">", so comparing one list checks names, directions and order
// together.
std::vector<juce::String> portNames (const RoomScene& room, int item)
{
    std::vector<juce::String> names;
    for (const auto& port : room.getPorts())
        if (port.item == item)
            names.push_back (port.name + (port.isInput ? "<" : ">"));
    return names;
}

TEST_F (RoomPorts, JacksSitOnTheSidesOfPedalsAndOnTheBackOfTheRack)
{
    const auto ids = simpleChain();
    const auto pedal = room.findItem (ids[1]);
    const auto& p = *room.getItems()[(size_t)pedal];
    // The height is boundsMax.y alone, because the expected jack height is measured from the
    // item's own origin and not from boundsMin.y.
    const auto w = p.boundsMax.x - p.boundsMin.x, h = p.boundsMax.y, d = p.boundsMax.z - p.boundsMin.z;
    ASSERT_NE (p.device, nullptr);
    const auto in = room.findPort (pedal, "in", true), out = room.findPort (pedal, "out", false);
    ASSERT_GE (in, 0);
    ASSERT_GE (out, 0);
    // The jacks stand 12 mm outside the pedal's sides, at half its height and 18 % of its depth
    // behind its origin. The offset is added without any rotation, so this holds only for a pedal
    // that is not turned.
    expectNear (room.getPorts()[(size_t)in].position, p.position + Vec3 { -w / 2 - 0.012f, h / 2, -0.18f * d });
    expectNear (room.getPorts()[(size_t)out].position, p.position + Vec3 { w / 2 + 0.012f, h / 2, -0.18f * d });
    expectNear (room.getPorts()[(size_t)in].facing, { -1.0f, 0.0f, 0.0f });
    EXPECT_EQ (room.getPorts()[(size_t)in].lead.size(), 2u) << "a low jack leads straight to the floor";
    EXPECT_FLOAT_EQ (room.getPorts()[(size_t)in].lead.back().y, 0.0036f);

    const auto outputItem = room.findItem (ids[5]);
    const auto& output = *room.getItems()[(size_t)outputItem];
    const auto jack = room.findPort (outputItem, "in", true);
    ASSERT_GE (jack, 0);
    const auto ow = output.boundsMax.x - output.boundsMin.x;
    // Unlike the pedal's, this offset goes through placement(), so the check also holds when the
    // rack is turned.
    expectNear (room.getPorts()[(size_t)jack].position,
                output.placement().transformPoint ({ -0.3f * ow, -0.41f, 0.0f }));
    // A limit instead of an exact vector leaves room for a turn of up to about 25 degrees, whose
    // cosine is 0.9.
    EXPECT_LT (room.getPorts()[(size_t)jack].facing.z, -0.9f) << "facing the back of the rack";
    EXPECT_EQ (room.getPorts()[(size_t)jack].lead.size(), 3u);
}

TEST_F (RoomPorts, SplitsAndMixersListTheirJacksInOrderAndFindPortKeepsDirections)
{
    const auto ids = route ({ "input", "split", "mix", "output" },
                            { { 0, "out", 1, "in" }, { 1, "a", 2, "a" }, { 1, "b", 2, "b" }, { 2, "out", 3, "in" } });
    const auto split = room.findItem (ids[1]), mix = room.findItem (ids[2]);
    EXPECT_EQ (portNames (room, split), (std::vector<juce::String> { "in<", "a>", "b>" }));
    EXPECT_EQ (portNames (room, mix), (std::vector<juce::String> { "a<", "b<", "out>" }));
    const auto a = room.findPort (mix, "a", true);
    ASSERT_GE (a, 0);
    EXPECT_EQ (room.getPorts()[(size_t)a].item, mix);
    // The direction is part of the key: the mixer has an input "a", but asking for an output of
    // that name gives -1, as an unknown name does.
    EXPECT_EQ (room.findPort (mix, "a", false), -1);
    EXPECT_EQ (room.findPort (mix, "c", true), -1);
    EXPECT_EQ (room.getCables().size(), 4u) << "one cable per edge with both jacks";
}

TEST_F (RoomPorts, NeighbouringPedalsSagBetweenTheirJacksAndLongerRunsLieOnTheFloor)
{
    const auto ids = simpleChain();
    ASSERT_EQ (room.getCables().size(), 5u);
    const auto& pedals = room.getCables()[1]; // overdrive to fuzz, neighbouring columns
    EXPECT_EQ (pedals.from, ids[1]);
    EXPECT_EQ (pedals.path.size(), 4u * 6u + 1u) << "five points: jack, lead, sag, lead, jack";
    EXPECT_GT (std::min_element (pedals.path.begin(), pedals.path.end(), [] (Vec3 a, Vec3 b) { return a.y < b.y; })->y,
               0.01f)
        << "it does not touch the floor";

    const auto& toRack = room.getCables()[4]; // cabinet to the output in the rack
    EXPECT_GT (toRack.path.size(), 25u);
    // Smoothing lifts its samples to at least 0.0036, so a point under 0.0037 is one that lies on
    // the floor.
    EXPECT_TRUE (std::any_of (toRack.path.begin(), toRack.path.end(), [] (Vec3 p) { return p.y < 0.0037f; }));
    EXPECT_EQ (toRack.kind, 2) << "a cabinet's cable is stereo";
    EXPECT_EQ (room.getCables()[0].kind, 1);
}

TEST_F (RoomPorts, FloorRunsBendToAlternateSidesByFiveEightAndAHalfAndTwelveCentimetres)
{
    // Every edge from the input: runs of different lengths, in edge order.
    simpleChain();
    int bent = 0;
    for (size_t k = 0; k < room.getCables().size(); ++k)
    {
        const auto& cable = room.getCables()[k];
        const auto& out = room.getPorts()[(size_t)room.findPort (room.findItem (cable.from), cable.fromPort, false)];
        const auto& in = room.getPorts()[(size_t)room.findPort (room.findItem (cable.to), cable.toPort, true)];
        // Four spans of six samples and the end point make 25, the size of a sagging cable; a
        // floor run has more control points and so a longer path.
        if (cable.path.size() == 25u)
            continue; // a short, sagging cable
        const auto a = out.lead.back(), b = in.lead.back(), d = b - a;
        const auto run = nq::plugins::ui3d::length (d);
        // Control point 0 is the jack and the lead's points follow, so the next one has index 1 +
        // lead size. With a lead of two points that is 3, which is sample 18 at six samples a
        // span.
        const auto bendAt = (1 + out.lead.size()) * 6; // smoothing passes through its control points
        const auto flat = std::sqrt (d.x * d.x + d.z * d.z);
        // A unit vector on the floor at right angles to the run: its dot product with d is d.x *
        // d.z - d.z * d.x = 0.
        const Vec3 n { d.z / flat, 0.0f, -d.x / flat };
        // The cable's index picks both width and side: 0 gives 0.05, 1 gives -0.085, 2 gives 0.12,
        // 3 gives -0.05 and 4 gives 0.085. Runs under a metre shrink in proportion, so cable 2
        // over 0.6 m bends by 0.072.
        auto m = 0.05f + 0.035f * (float)(k % 3);
        if (run < 1.0f)
            m *= run;
        if (k % 2 == 1)
            m = -m;
        SCOPED_TRACE ((int)k);
        // A run this short gets no bend, so the control point after the first lead is already the
        // end of the other lead.
        if (run <= 0.25f)
            expectNear (cable.path[bendAt], in.lead.back(), 1e-4f);
        else
        {
            expectNear (cable.path[bendAt], a + d * 0.33f + n * m, 1e-4f);
            ++bent;
        }
    }
    // Without this count the test would pass even if the loop had skipped all cables or found only
    // short runs.
    EXPECT_GE (bent, 2) << "runs to the amp and to the rack bend";
}

TEST_F (RoomPorts, SmoothingKeepsItsEndsAndTheFloor)
{
    const std::vector<Vec3> points { { 0, 0.1f, 0 }, { 0.5f, -0.2f, 0 }, { 1, -0.01f, 0 } };
    // Two spans of six samples plus the last point give 13. The middle point lies at -0.2 so that
    // the curve would dip through the floor if the samples were not lifted.
    const auto smoothed = RoomSceneProbe::smooth (points, 6);
    ASSERT_EQ (smoothed.size(), 13u);
    expectNear (smoothed.front(), points.front(), 0.0f);
    expectNear (smoothed.back(), points.back(), 0.0f); // appended as it is, under the floor
    // The loop stops before the last sample, which keeps its -0.01 and would fail this check.
    for (size_t i = 0; i + 1 < smoothed.size(); ++i)
        EXPECT_GE (smoothed[i].y, 0.0036f);
    // Two points come back as they are; sampled, they would have become seven.
    EXPECT_EQ (RoomSceneProbe::smooth ({ points[0], points[1] }, 6).size(), 2u);
}

TEST_F (RoomPorts, RaysPickJacksCablesAndMicrophones)
{
    const auto ids = simpleChain();
    const auto& jack = room.getPorts().front();
    // The pick target lies 8 mm out from the jack along its facing, so the rays are aimed there
    // and not at the jack's own position.
    const auto c = jack.position + jack.facing * 0.008f;
    const Ray down { c + Vec3 { 0.0f, 1.0f, 0.0f }, { 0.0f, -1.0f, 0.0f } };
    EXPECT_EQ (room.portAt (down, 0.01f, 0.0f), 0);
    EXPECT_EQ (room.portAt ({ down.origin + Vec3 { 0.02f, 0, 0 }, down.direction }, 0.01f, 0.0f), -1);
    // The ray passes 0.02 beside the target at a distance of 1. The radius there is 0.01 + 0.011 *
    // 1 = 0.021, just enough, while without growth it stays 0.01 and misses.
    EXPECT_EQ (room.portAt ({ down.origin + Vec3 { 0.02f, 0, 0 }, down.direction }, 0.01f, 0.011f), 0)
        << "the target grows with distance";
    EXPECT_EQ (room.portAt ({ c - Vec3 { 0.0f, 1.0f, 0.0f }, down.direction }, 0.01f, 0.0f), -1) << "behind the ray";

    const auto& cable = room.getCables()[2];
    const auto middle = cable.path[cable.path.size() / 2];
    EXPECT_EQ (room.cableAt ({ middle + Vec3 { 0.0f, 1.0f, 0.0f }, { 0.0f, -1.0f, 0.0f } }, 0.004f), 2);
    EXPECT_EQ (room.cableAt ({ middle + Vec3 { 0.0f, 1.0f, 5.0f }, { 0.0f, -1.0f, 0.0f } }, 0.004f), -1);

    // The probe returns a reference, so this replaces the scene's own handles by two at known
    // places, 3 m apart so that their targets cannot overlap.
    RoomSceneProbe (room).micHandles() = { { 0, 2, { 0.0f, 1.5f, 0.0f } }, { 0, 0, { 3.0f, 1.5f, 0.0f } } };
    const Ray towardsBack { { 0.0f, 1.5f, 5.0f }, { 0.0f, 0.0f, -1.0f } };
    const auto beside = [&] (float x) { return Ray { towardsBack.origin + Vec3 { x, 0, 0 }, towardsBack.direction }; };
    // The handles are 5 m down the ray, which adds 0.008 * 5 = 0.04. The first is hit up to 0.40
    // and the second up to 0.115, so each pair of offsets straddles its limit.
    EXPECT_EQ (room.micAt (beside (0.35f)), 0) << "the room pair within 0.36 + 0.008 t";
    EXPECT_EQ (room.micAt (beside (0.41f)), -1);
    EXPECT_EQ (room.micAt (beside (3.0f + 0.07f)), 1);
    EXPECT_EQ (room.micAt (beside (3.0f + 0.12f)), -1) << "a close microphone within 0.075 + 0.008 t";
    (void)ids;
}

TEST_F (RoomPorts, HighlightSettersRedrawOnlyOnChangeExceptTheLooseCable)
{
    simpleChain();
    // Building the chain has already notified, so both counters start again from zero here.
    markerChanges = geometryChanges = 0;
    room.setPortsShown (-1, std::nullopt);
    EXPECT_EQ (markerChanges, 0) << "nothing shown already";
    room.setPortsShown (2, std::nullopt);
    room.setPortsShown (2, std::nullopt);
    EXPECT_EQ (markerChanges, 1);
    room.setPortsShown (2, true);
    EXPECT_EQ (markerChanges, 2);
    room.setTargetCable (1);
    room.setTargetCable (1);
    EXPECT_EQ (markerChanges, 3);
    // A loose cable notifies each time it is set, even with equal ends; clearing it notifies only
    // if there was one, which makes 3 + 2 + 1 = 6 in the end.
    room.setLooseCable (std::pair { Vec3 {}, Vec3 { 1, 0, 0 } });
    room.setLooseCable (std::pair { Vec3 {}, Vec3 { 1, 0, 0 } });
    EXPECT_EQ (markerChanges, 5);
    room.setLooseCable (std::nullopt);
    room.setLooseCable (std::nullopt);
    EXPECT_EQ (markerChanges, 6);
    EXPECT_EQ (geometryChanges, 0);
}
} // namespace roomportstest
