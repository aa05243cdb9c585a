#include "RoomSceneProbe.h"
#include "RoomTestSupport.h"

#include "nq/ampsim/ui3d/room/RoomGag.h"
#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"

using nq::ampsim::ui3d::RoomSceneProbe;

namespace roomgagtest
{
using namespace nq::ampsim::roomtest;
using nq::plugins::ui3d::Node;
namespace mesh = nq::plugins::ui3d::mesh;

std::shared_ptr<const nq::plugins::ui3d::MeshData> spark()
{
    return nq::plugins::ui3d::cachedMesh ("gag-spark", [] { return mesh::sphere (0.006f, 8); });
}
std::shared_ptr<const nq::plugins::ui3d::MeshData> smoke()
{
    return nq::plugins::ui3d::cachedMesh ("gag-smoke", [] { return mesh::sphere (1.0f, 14); });
}
std::shared_ptr<const nq::plugins::ui3d::MeshData> film()
{
    return nq::plugins::ui3d::cachedMesh ("gag-film", [] { return mesh::cylinder (1.0f, 0.0f, 0.0005f, 28, 0.0004f); });
}

RoomScene::Item amp (const char* nodeId, int drink)
{
    RoomScene::Item item;
    item.nodeId = nodeId;
    item.kind = Kind::amp;
    item.drink = drink;
    item.blown = true;
    item.boundsMin = { -0.3f, 0.0f, -0.12f };
    item.boundsMax = { 0.3f, 0.45f, 0.12f };
    return item;
}

std::vector<Node> spillAt (const RoomScene::Item& item, float t)
{
    std::vector<Node> nodes;
    nq::ampsim::ui3d::addSpill (nodes, item, {},
                                { item.boundsMax.x - 0.09f, item.boundsMax.y, item.boundsMin.z + 0.07f }, t);
    return nodes;
}

int count (const std::vector<Node>& nodes, const std::shared_ptr<const nq::plugins::ui3d::MeshData>& mesh)
{
    return (int)std::count_if (nodes.begin(), nodes.end(), [&] (const Node& n) { return n.mesh == mesh; });
}

TEST (DrinksGag, TheVesselTipsOverInAThirdOfASecond)
{
    const auto degrees = [] (float t) { return juce::radiansToDegrees (nq::ampsim::ui3d::tipAngle (t)); };
    EXPECT_FLOAT_EQ (degrees (-1.0f), 0.0f);
    EXPECT_FLOAT_EQ (degrees (0.0f), 0.0f);
    EXPECT_NEAR (degrees (0.175f), 45.0f, 1e-3);
    EXPECT_NEAR (degrees (0.35f), 90.0f, 1e-3);
    EXPECT_NEAR (degrees (5.0f), 90.0f, 1e-3);
    EXPECT_LT (degrees (0.1f), degrees (0.2f));
}

TEST (DrinksGag, SpillSparksAndSmokeKeepTheirTimeline)
{
    const auto beer = amp ("amp", 2);
    struct Case
    {
        float t;
        bool spill;
        int sparks; // 9 while sparking
        int puffs;
    };
    for (const auto& c : { Case { 0.0f, false, 0, 0 }, Case { 0.14f, false, 0, 0 }, Case { 0.2f, true, 0, 0 },
                           Case { 0.31f, true, 9, 0 }, Case { 1.29f, true, 9, 12 }, Case { 1.31f, true, 0, 12 },
                           Case { 600.0f, true, 0, 12 } })
    {
        SCOPED_TRACE (c.t);
        const auto nodes = spillAt (beer, c.t);
        EXPECT_EQ (count (nodes, film()) > 0, c.spill);
        EXPECT_EQ (count (nodes, spark()), c.sparks);
        EXPECT_EQ (count (nodes, smoke()), c.puffs) << "smoke until the repair";
    }
    for (const auto& node : spillAt (beer, 600.0f))
        if (node.mesh == smoke())
        {
            EXPECT_GT (node.material.opacity, 0.0f);
        }
}

TEST (DrinksGag, EachAmpSpillsInItsOwnFixedPattern)
{
    const auto first = spillAt (amp ("amp", 1), 1.0f);
    const auto again = spillAt (amp ("amp", 1), 1.0f);
    const auto other = spillAt (amp ("amp2", 1), 1.0f);
    ASSERT_EQ (first.size(), again.size());
    ASSERT_EQ (first.size(), other.size());
    bool differs = false;
    for (size_t i = 0; i < first.size(); ++i)
    {
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ (first[i].world.m[k], again[i].world.m[k]);
        if (first[i].mesh == film())
            for (int k = 0; k < 16; ++k)
                differs = differs || first[i].world.m[k] != other[i].world.m[k];
    }
    EXPECT_TRUE (differs);
}

using DrinksOnAmps = RoomFixture;

TEST_F (DrinksOnAmps, ADrinkIsPickedWithinItsGrowingTargetAndNotOnceGone)
{
    const auto ids = simpleChain();
    const auto index = room.findItem (ids[3]);
    RoomSceneProbe (room).placeDrink (index, 2);
    const auto& a = *room.getItems()[(size_t)index];
    const auto c = a.placement().transformPoint (RoomSceneProbe (room).drinkSpot (a) + Vec3 { 0, 0.06f, 0 });
    const auto from = [&] (float beside) { return Ray { c + Vec3 { beside, 0, 1.0f }, { 0, 0, -1 } }; };
    EXPECT_EQ (room.drinkAt (from (0.078f)), index) << "0.075 + 0.004 at one metre";
    EXPECT_EQ (room.drinkAt (from (0.08f)), -1);
    room.putDrinkAway (index);
    EXPECT_EQ (room.drinkAt (from (0.0f)), -1);
    RoomSceneProbe (room).placeDrink (index, 7);
    EXPECT_EQ (a.drink, 2) << "kinds are clamped";
    RoomSceneProbe (room).placeDrink (room.findItem (ids[1]), 1);
    EXPECT_EQ (room.getItems()[(size_t)room.findItem (ids[1])]->drink, 0) << "drinks stand on amps only";
}

TEST_F (DrinksOnAmps, BanningKeepsABlownSpillAndTheSignTakesClicks)
{
    const auto ids = route ({ "input", "split", "amp", "amp", "mix", "output" }, { { 0, "out", 1, "in" },
                                                                                   { 1, "a", 2, "in" },
                                                                                   { 1, "b", 3, "in" },
                                                                                   { 2, "out", 4, "a" },
                                                                                   { 3, "out", 4, "b" },
                                                                                   { 4, "out", 5, "in" } });
    const auto blown = room.findItem (ids[2]), whole = room.findItem (ids[3]);
    RoomSceneProbe (room).placeDrink (blown, 2);
    RoomSceneProbe (room).placeDrink (whole, 1);
    room.knockDrinkOver (blown);
    EXPECT_TRUE (room.anyBlown());
    EXPECT_TRUE (room.advanceGag (1.0f));

    room.setDrinksAllowed (false, "No drinks on the gear");
    ASSERT_NE (RoomSceneProbe (room).signImage(), nullptr);
    EXPECT_EQ (RoomSceneProbe (room).signImage()->width, 552);
    EXPECT_EQ (RoomSceneProbe (room).signImage()->height, 408);
    const auto bottle = nq::plugins::ui3d::cachedMesh ("gag-bottle", [] { return nq::plugins::ui3d::MeshData {}; });
    const auto cup = nq::plugins::ui3d::cachedMesh ("gag-cup", [] { return nq::plugins::ui3d::MeshData {}; });
    const std::vector<Node> tail (room.getComposed().nodes.begin() + RoomSceneProbe (room).baseNodeCount(),
                                  room.getComposed().nodes.end());
    EXPECT_EQ (count (tail, bottle), 1) << "the knocked-over bottle stays";
    EXPECT_EQ (count (tail, cup), 0) << "the standing mug is taken away";
    EXPECT_GT (count (tail, film()), 0);
    EXPECT_EQ (room.drinkAt ({ {}, { 0, 0, -1 } }), -1);

    const auto& sign = RoomSceneProbe (room).signPosition();
    EXPECT_TRUE (room.signAt ({ sign + Vec3 { 0.2f, 0.15f, 3.0f }, { 0, 0, -1 } }));
    EXPECT_FALSE (room.signAt ({ sign + Vec3 { 0.24f, 0.0f, 3.0f }, { 0, 0, -1 } }));
    EXPECT_FALSE (room.signAt ({ sign + Vec3 { 0.0f, 0.0f, -3.0f }, { 0, 0, 1 } })) << "from behind the wall";

    room.setDrinksAllowed (true, "No drinks on the gear");
    EXPECT_FALSE (room.signAt ({ sign + Vec3 { 0, 0, 3.0f }, { 0, 0, -1 } }));
    EXPECT_NE (room.getItems()[(size_t)whole]->drink, 0) << "every whole amp gets a drink back";
    EXPECT_FALSE (room.getItems()[(size_t)whole]->gone);
    EXPECT_TRUE (room.getItems()[(size_t)blown]->blown) << "the blown one keeps its state";

    room.repairAll();
    EXPECT_FALSE (room.anyBlown());
    EXPECT_TRUE (room.getItems()[(size_t)blown]->gone);
    EXPECT_FALSE (room.advanceGag (1.0f));
}

TEST_F (DrinksOnAmps, RebuildingAnAmpRollsANewDrinkUnlessItIsBlown)
{
    juce::Random::getSystemRandom().setSeed (1234);
    const auto ids = simpleChain();
    const auto index = room.findItem (ids[3]);
    auto* model = processor.getParameterState().getParameter ("amp.model");
    int withDrink = 0;
    for (int i = 0; i < 40; ++i)
    {
        model->setValueNotifyingHost ((float)(i % 2) * 0.1f);
        room.refresh();
        withDrink += room.getItems()[(size_t)index]->drink != 0 ? 1 : 0;
    }
    EXPECT_GT (withDrink, 3);
    EXPECT_LT (withDrink, 30) << "about a third of the builds";

    RoomSceneProbe (room).placeDrink (index, 1);
    room.knockDrinkOver (index);
    model->setValueNotifyingHost (0.5f);
    EXPECT_TRUE (room.refresh());
    EXPECT_TRUE (room.getItems()[(size_t)index]->blown);
    EXPECT_EQ (room.getItems()[(size_t)index]->drink, 1);
}
} // namespace roomgagtest
