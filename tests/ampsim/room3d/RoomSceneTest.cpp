#include "RoomTestSupport.h"

namespace roomscenetest
{
using namespace nq::ampsim::roomtest;

using RoomItems = RoomFixture;

/** The first node of every item, to tell which items were built again. */
std::vector<const void*> firstMeshes (const RoomScene& room)
{
    std::vector<const void*> meshes;
    for (const auto& item : room.items)
        meshes.push_back (item->nodes.empty() ? nullptr : item->nodes.front().mesh.get());
    return meshes;
}

TEST_F (RoomItems, AnInputAndAnOutputGiveTwoLabelledBoxes)
{
    const auto ids = route ({ "input", "output" }, { { 0, "out", 1, "in" } });
    ASSERT_EQ (room.items.size(), 2u);
    const auto& input = item (ids[0]);
    EXPECT_EQ (input.kind, Kind::input);
    EXPECT_EQ (input.moduleId, "input");
    EXPECT_EQ (input.title, chain.getRoutingDocument().findNode (ids[0])->name);
    expectNear (input.boundsMax - input.boundsMin, { 0.11f, 0.046f, 0.125f });
    const auto& output = item (ids[1]);
    EXPECT_EQ (output.kind, Kind::output);
    ASSERT_GE (output.nodes.size(), 2u);
    EXPECT_NE (output.nodes[1].material.image, nullptr) << "the label";
    EXPECT_EQ (room.cables.size(), 1u);
    EXPECT_EQ (geometryChanges, 1);
}

TEST_F (RoomItems, OnlyAModelChangeRebuildsAndOnlyItsOwnItem)
{
    const auto ids = simpleChain();
    auto& tree = processor.getParameterState();
    const auto before = firstMeshes (room);

    tree.getParameter ("amp.gain")->setValueNotifyingHost (0.9f);
    tree.getParameter ("overdrive.drive")->setValueNotifyingHost (0.9f);
    EXPECT_FALSE (room.refresh()) << "knobs turn inside the models";
    EXPECT_EQ (firstMeshes (room), before);

    tree.getParameter ("amp.model")->setValueNotifyingHost (0.5f);
    EXPECT_TRUE (room.refresh());
    auto after = firstMeshes (room);
    const auto amp = (size_t)room.findItem (ids[3]);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ (after[i] != before[i], i == amp) << room.items[i]->nodeId;
    EXPECT_TRUE (room.items[amp]->signature.startsWith ("amp|"));

    const auto pedal = (size_t)room.findItem (ids[1]);
    const auto signature = room.items[pedal]->signature;
    tree.getParameter ("overdrive.model")->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (room.refresh());
    EXPECT_NE (room.items[pedal]->signature, signature);
    EXPECT_TRUE (room.items[pedal]->signature.startsWith ("fx|pedal-face/"));
    EXPECT_NE (firstMeshes (room)[pedal], after[pedal]);
}

TEST_F (RoomItems, TheSelectionFollowsItsNodeAndNotifiesOncePerChange)
{
    auto ids = simpleChain();
    markerChanges = 0;
    const auto unselected = room.scene.nodes.size();
    room.setSelection (3, -1);
    room.setSelection (3, -1);
    EXPECT_EQ (markerChanges, 1);
    EXPECT_EQ (room.scene.nodes.size(), unselected + 1) << "the outline joins the markers";

    const auto selected = room.items[3]->nodeId;
    route ({ "input", "amp", "output" }, { { 0, "out", 1, "in" }, { 1, "out", 2, "in" } });
    EXPECT_EQ (room.selectedItem, -1) << "its node is gone";

    ids = simpleChain();
    room.setSelection (room.findItem (ids[3]), -1);
    room.setSelection (-1, 2);
    EXPECT_EQ (room.selectedCable, 2);
    room.rebuild();
    EXPECT_EQ (room.selectedCable, -1) << "cables do not survive a rebuild";
}

TEST_F (RoomItems, APreviewMovesItemsHidesTheirCablesAndRestoresThem)
{
    simpleChain();
    const auto p0 = room.items[0]->position, p2 = room.items[2]->position;
    const auto withAllCables = room.scene.nodes.size() - (size_t)room.baseNodeCount;
    room.setPreviewPositions ({ { 0, { 1, 0, 1 } }, { 2, { 2, 0, 2 } }, { (int)room.items.size(), { 9, 9, 9 } } });
    expectNear (room.items[0]->position, { 1, 0, 1 }, 0.0f);
    expectNear (room.items[2]->position, { 2, 0, 2 }, 0.0f);
    EXPECT_EQ (room.previewSaved.size(), 2u) << "the index past the list is ignored";
    EXPECT_EQ (room.scene.nodes.size() - (size_t)room.baseNodeCount, withAllCables - 3) << "three cables touch the moved items";

    room.setPreviewPositions ({});
    expectNear (room.items[0]->position, p0, 0.0f);
    expectNear (room.items[2]->position, p2, 0.0f);
    EXPECT_TRUE (room.previewSaved.empty());
    EXPECT_EQ (room.scene.nodes.size() - (size_t)room.baseNodeCount, withAllCables);
    const auto changes = geometryChanges;
    room.setPreviewPositions ({});
    EXPECT_EQ (geometryChanges, changes) << "nothing to restore";
}

TEST_F (RoomItems, ComposingPlacesEveryItemsNodesAfterTheRoomsOwn)
{
    simpleChain();
    auto first = (int)(room.environmentNodes.size() + room.layoutNodes.size());
    for (const auto& i : room.items)
    {
        EXPECT_EQ (i->firstNode, first);
        EXPECT_EQ (i->nodeCount, (int)i->nodes.size());
        const auto world = room.scene.nodes[(size_t)i->firstNode].world;
        const auto expected = i->placement() * i->nodes.front().world;
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR (world.m[k], expected.m[k], 1e-6);
        first += i->nodeCount;
    }
    EXPECT_EQ (room.baseNodeCount, first);
    EXPECT_FLOAT_EQ (room.scene.occlusionRadius, 0.05f);
    EXPECT_GE (room.scene.shadowRadius, 1.6f);
    EXPECT_EQ (room.findItemForModule (""), -1);
    EXPECT_EQ (room.findItemForModule ("amp"), room.findItem (room.items[3]->nodeId));
}
} // namespace roomscenetest
