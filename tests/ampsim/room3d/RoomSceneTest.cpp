/*
 * Checks how a room turns routing nodes into items, when it rebuilds them, and how it gathers
 * their nodes into one composed scene. An item draws its model from a device or a studio and adds
 * nodes of its own; the composed scene holds the room's nodes, then the items', then cables and
 * markers. A parameter change reaches the room in two ways: a knob passes through the device's
 * callback at once, while a new model waits for refresh(). The helpers mark items before a change
 * and tell afterwards which were built again, so markBuilds() must run before each change under
 * test.
 */
#include "RoomSceneProbe.h"
#include "RoomTestSupport.h"

#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"

using nq::ampsim::ui3d::RoomSceneProbe;

namespace roomscenetest
{
using namespace nq::ampsim::roomtest;

using RoomItems = RoomFixture;

/** Leaves a mark in every item that only a build of its model removes. */
void markBuilds (RoomScene& room)
{
    for (auto& item : room.getItems())
    {
        // An empty node has no mesh, so as the last node it shows that the item's list was not
        // built again. It serves items without a device.
        item->nodes.push_back ({});
        // For an item with a device the missing callback is the mark, since a build sets it again.
        // Until then, changes inside that device no longer reach the room.
        if (item->device != nullptr)
            item->device->onChange = nullptr;
    }
}

/** Which items were built since markBuilds. */
std::vector<bool> rebuilt (const RoomScene& room)
{
    std::vector<bool> built;
    // An empty list also counts as built: the mark itself is gone, whatever the build put in its
    // place.
    for (const auto& item : room.getItems())
        built.push_back (item->device != nullptr ? item->device->onChange != nullptr
                                                 : item->nodes.empty() || item->nodes.back().mesh != nullptr);
    return built;
}

/** The nodes an item brings into the composed scene: its model's, then its own. */
std::vector<nq::plugins::ui3d::Node> gathered (const RoomScene::Item& item)
{
    std::vector<nq::plugins::ui3d::Node> nodes;
    if (item.device != nullptr)
        nodes = item.device->getScene().nodes;
    else if (item.studio != nullptr)
        nodes = item.studio->scene.nodes;
    // The order matters: the composed scene keeps the model's nodes in front, so index i in the
    // device's scene is firstNode + i in the composed one.
    nodes.insert (nodes.end(), item.nodes.begin(), item.nodes.end());
    return nodes;
}

TEST_F (RoomItems, AnInputAndAnOutputGiveTwoLabelledBoxes)
{
    const auto ids = route ({ "input", "output" }, { { 0, "out", 1, "in" } });
    ASSERT_EQ (room.getItems().size(), 2u);
    const auto& input = item (ids[0]);
    EXPECT_EQ (input.kind, Kind::input);
    EXPECT_EQ (input.moduleId, "input");
    EXPECT_EQ (input.title, chain.getRoutingDocument().findNode (ids[0])->name);
    expectNear (input.boundsMax - input.boundsMin, { 0.11f, 0.046f, 0.125f });
    const auto& output = item (ids[1]);
    EXPECT_EQ (output.kind, Kind::output);
    ASSERT_GE (output.nodes.size(), 2u);
    EXPECT_NE (output.nodes[1].material.image, nullptr) << "the label";
    EXPECT_EQ (room.getCables().size(), 1u);
    // route() changes many nodes and links but rebuilds once, so the room reports a single change.
    EXPECT_EQ (geometryChanges, 1);
}

TEST_F (RoomItems, OnlyAModelChangeRebuildsAndOnlyItsOwnItem)
{
    const auto ids = simpleChain();
    auto& tree = processor.getParameterState();
    // One flag for each item, all false; later expectations copy it and set only the item that
    // should have been built.
    const auto none = std::vector<bool> (room.getItems().size(), false);

    markBuilds (room);
    tree.getParameter ("amp.gain")->setValueNotifyingHost (0.9f);
    tree.getParameter ("overdrive.drive")->setValueNotifyingHost (0.9f);
    EXPECT_FALSE (room.refresh()) << "knobs turn inside the models";
    EXPECT_EQ (rebuilt (room), none);

    // The value is normalised, 0 to 1 across the parameter's choices, and not a model's index.
    tree.getParameter ("amp.model")->setValueNotifyingHost (0.5f);
    EXPECT_TRUE (room.refresh());
    auto expected = none;
    expected[(size_t)room.findItem (ids[3])] = true;
    EXPECT_EQ (rebuilt (room), expected) << "the amp alone";
    EXPECT_TRUE (room.getItems()[(size_t)room.findItem (ids[3])]->signature.startsWith ("amp|"));

    // The amp lost its mark in the build above, so the items are marked again. The others now
    // carry two marks, which does no harm as only the last node is looked at.
    markBuilds (room);
    const auto pedal = (size_t)room.findItem (ids[1]);
    // A copy, because the item's own signature is replaced when its model changes.
    const auto signature = room.getItems()[pedal]->signature;
    tree.getParameter ("overdrive.model")->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (room.refresh());
    EXPECT_NE (room.getItems()[pedal]->signature, signature);
    EXPECT_TRUE (room.getItems()[pedal]->signature.startsWith ("fx|pedal-face/"));
    expected = none;
    expected[pedal] = true;
    EXPECT_EQ (rebuilt (room), expected) << "the pedal alone";

    markBuilds (room);
    tree.getParameter ("cab.model")->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (room.refresh()) << "another cabinet is another studio";
    expected = none;
    expected[(size_t)room.findItem (ids[4])] = true;
    EXPECT_EQ (rebuilt (room), expected);
}

TEST_F (RoomItems, TheSelectionFollowsItsNodeAndNotifiesOncePerChange)
{
    auto ids = simpleChain();
    markerChanges = 0;
    const auto unselected = room.getComposed().nodes.size();
    // The first argument is an item and the second a cable, with -1 for none. Setting the same
    // pair again must not notify.
    room.setSelection (3, -1);
    room.setSelection (3, -1);
    EXPECT_EQ (markerChanges, 1);
    EXPECT_EQ (room.getComposed().nodes.size(), unselected + 1) << "the outline joins the markers";

    const auto selected = room.getItems()[3]->nodeId;
    // The routing is replaced by new nodes, so the selected id no longer exists, although an item
    // of the same type is there.
    route ({ "input", "amp", "output" }, { { 0, "out", 1, "in" }, { 1, "out", 2, "in" } });
    EXPECT_EQ (room.getSelectedItem(), -1) << "its node is gone";

    ids = simpleChain();
    room.setSelection (room.findItem (ids[3]), -1);
    room.setSelection (-1, 2);
    EXPECT_EQ (room.getSelectedCable(), 2);
    room.rebuild();
    EXPECT_EQ (room.getSelectedCable(), -1) << "cables do not survive a rebuild";
}

TEST_F (RoomItems, APreviewMovesItemsHidesTheirCablesAndRestoresThem)
{
    simpleChain();
    const auto p0 = room.getItems()[0]->position, p2 = room.getItems()[2]->position;
    // Nodes past baseNodeCount are the cables and markers. Counting only those keeps the items'
    // nodes out of the comparison.
    const auto withAllCables = room.getComposed().nodes.size() - (size_t)RoomSceneProbe (room).baseNodeCount();
    // The indexes run from 0 to 5, so the third entry lies just past the end and must neither move
    // anything nor be saved.
    room.setPreviewPositions ({ { 0, { 1, 0, 1 } }, { 2, { 2, 0, 2 } }, { (int)room.getItems().size(), { 9, 9, 9 } } });
    expectNear (room.getItems()[0]->position, { 1, 0, 1 }, 0.0f);
    expectNear (room.getItems()[2]->position, { 2, 0, 2 }, 0.0f);
    EXPECT_EQ (RoomSceneProbe (room).previewSaved().size(), 2u) << "the index past the list is ignored";
    // Items 0 and 2 touch the links 0-1, 1-2 and 2-3. Link 1-2 joins a moved item to one that
    // stays, and is hidden too; each cable is one node, hence minus 3.
    EXPECT_EQ (room.getComposed().nodes.size() - (size_t)RoomSceneProbe (room).baseNodeCount(), withAllCables - 3)
        << "three cables touch the moved items";

    // An empty list ends the preview. The tolerance of zero asks for the saved positions
    // themselves, not for values computed back.
    room.setPreviewPositions ({});
    expectNear (room.getItems()[0]->position, p0, 0.0f);
    expectNear (room.getItems()[2]->position, p2, 0.0f);
    EXPECT_TRUE (RoomSceneProbe (room).previewSaved().empty());
    EXPECT_EQ (room.getComposed().nodes.size() - (size_t)RoomSceneProbe (room).baseNodeCount(), withAllCables);
    const auto changes = geometryChanges;
    room.setPreviewPositions ({});
    EXPECT_EQ (geometryChanges, changes) << "nothing to restore";
}

TEST_F (RoomItems, ComposingPlacesEveryItemsNodesAfterTheRoomsOwn)
{
    simpleChain();
    // The items' nodes start behind the environment's and the layout's. From here `first` advances
    // by each item's count, so a gap or an overlap between two items shows up at the next one.
    auto first = (int)(RoomSceneProbe (room).environmentNodes().size() + RoomSceneProbe (room).layoutNodes().size());
    for (const auto& i : room.getItems())
    {
        EXPECT_EQ (i->firstNode, first);
        const auto nodes = gathered (*i);
        EXPECT_EQ (i->nodeCount, (int)nodes.size());
        const auto world = room.getComposed().nodes[(size_t)i->firstNode].world;
        // Nodes are stored relative to their item, and composing puts the item's placement in
        // front. The first node stands for the rest here.
        const auto expected = i->placement() * nodes.front().world;
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR (world.m[k], expected.m[k], 1e-6);
        first += i->nodeCount;
    }
    EXPECT_EQ (RoomSceneProbe (room).baseNodeCount(), first);
    EXPECT_FLOAT_EQ (room.getComposed().occlusionRadius, 0.05f);
    EXPECT_GE (room.getComposed().shadowRadius, 1.6f);
    // An empty module id must match nothing, not the first item that happens to have none.
    EXPECT_EQ (room.findItemForModule (""), -1);
    EXPECT_EQ (room.findItemForModule ("amp"), room.findItem (room.getItems()[3]->nodeId));
}
} // namespace roomscenetest

namespace roomscenetest
{
TEST_F (RoomItems, ACabinetGetsItsStudioAStageBoxAJackAndTwoMicrophoneCables)
{
    const auto ids = simpleChain();
    const auto index = room.findItem (ids[4]);
    const auto& cab = *room.getItems()[(size_t)index];
    ASSERT_NE (cab.studio, nullptr);
    EXPECT_EQ (cab.device, nullptr);
    const auto x0 = cab.boundsMin.x - 0.15f;

    // Meshes are shared by key, so asking for the same key gives the pointer the room used, and
    // the box can be found by comparing pointers.
    const auto stageBox = nq::plugins::ui3d::cachedMesh (
        "room-stagebox", [] { return nq::plugins::ui3d::mesh::roundedBox (0.1f, 0.055f, 0.085f, 0.006f, 3); });
    const auto box =
        std::find_if (cab.nodes.begin(), cab.nodes.end(), [&] (const auto& n) { return n.mesh == stageBox; });
    ASSERT_NE (box, cab.nodes.end());
    // The height of 0.0275 is half the box's 0.055, so it stands on the floor, 15 cm beside the
    // cabinet's lower x side.
    expectNear (box->world.translationPart(), { x0, 0.0275f, 0.3f });
    // The jack must directly follow its box in the list. Its local z axis is turned to -x, away
    // from the cabinet.
    const auto jack = box + 1;
    ASSERT_NE (jack, cab.nodes.end());
    expectNear (jack->world.transformDirection ({ 0, 0, 1 }), { -1, 0, 0 });

    int cablesEndingOnTheBox = 0;
    // The two microphone cables are the last nodes of the item. Stepping back by two is in range,
    // since the box and the jack were found above.
    for (auto node = cab.nodes.end() - 2; node != cab.nodes.end(); ++node)
    {
        bool ends = false;
        // A cable is only a mesh here, so its end is recognised by a vertex within 1 cm of the
        // box's socket.
        for (const auto& vertex : node->mesh->vertices)
            ends = ends || nq::plugins::ui3d::length (vertex.position - Vec3 { x0, 0.05f, 0.32f }) < 0.01f;
        cablesEndingOnTheBox += ends ? 1 : 0;
    }
    EXPECT_EQ (cablesEndingOnTheBox, 2);

    std::vector<Vec3> handles;
    for (const auto& handle : room.getMicHandles())
        if (handle.item == index)
            handles.push_back (handle.position);
    ASSERT_EQ (handles.size(), cab.studioState.roomEnabled ? 3u : 2u);
    // The close microphones come first, in slot order. Their handles sit 7 cm in front of them in
    // the cabinet's own space, so the shift is added before the transform.
    for (int slot = 0; slot < 2; ++slot)
        expectNear (handles[(size_t)slot],
                    cab.placement().transformPoint (cab.studio->micPositions[(size_t)slot] + Vec3 { 0, 0, 0.07f }));
    // The jack is at x = 0 unless that is nearer than 0.3 to a side wall of the cabinet's room:
    // with cabRoomMin.x at 0.5 it moves to 0.8.
    expectNear (cab.cabJack, { juce::jmin (juce::jmax (0.0f, cab.cabRoomMin.x + 0.3f), cab.cabRoomMax.x - 0.3f), 0.17f,
                               cab.cabRoomMax.z + 0.055f });
}

TEST_F (RoomItems, AHeadStandsOnAStandAndAComboOnTheFloor)
{
    const auto ids = simpleChain();
    auto& tree = processor.getParameterState();
    auto* model = tree.getParameter ("amp.model");
    bool sawHead = false, sawCombo = false;
    // Which models are heads is not assumed: the loop steps through the choices until it has seen
    // both kinds, and the checks at the end fail if one never came.
    for (int i = 0; i < 25 && !(sawHead && sawCombo); ++i)
    {
        model->setValueNotifyingHost (model->convertTo0to1 ((float)i));
        // The result is ignored, because the first choice may be the model already shown.
        room.refresh();
        const auto& amp = item (ids[3]);
        ASSERT_NE (amp.device, nullptr);
        const auto head = amp.device->getLook().layout == nq::ampsim::ui3d::AmpLook::head;
        (head ? sawHead : sawCombo) = true;
        EXPECT_FLOAT_EQ (amp.position.y, head ? 0.34f : 0.0f);
        const auto w = amp.boundsMax.x - amp.boundsMin.x;
        // The bounds need not be even around the item's origin, so the stand is compared with the
        // middle of their depth.
        const auto cz = amp.position.z + (amp.boundsMin.z + amp.boundsMax.z) / 2;
        // Element 13 is the y of a matrix's translation, and 0.328 is the height of the top
        // board's centre, 12 mm below the head's foot at 0.34.
        const auto top =
            std::find_if (RoomSceneProbe (room).layoutNodes().begin(), RoomSceneProbe (room).layoutNodes().end(),
                          [&] (const auto& n) { return std::abs (n.world.m[13] - 0.328f) < 1e-5f; });
        EXPECT_EQ (top != RoomSceneProbe (room).layoutNodes().end(), head) << "the stand's top board";
        if (head && top != RoomSceneProbe (room).layoutNodes().end())
        {
            expectNear (top->world.translationPart(), { amp.position.x, 0.328f, cz });
            EXPECT_EQ (top, RoomSceneProbe (room).layoutNodes().begin()) << "stands come first";
            EXPECT_NEAR (w, amp.device->getBodySize().x, 1e-5);
        }
    }
    EXPECT_TRUE (sawHead);
    EXPECT_TRUE (sawCombo);
}
} // namespace roomscenetest

namespace roomscenetest
{
TEST_F (RoomItems, ATurnedKnobIsCopiedIntoTheComposedSceneInPlace)
{
    const auto ids = simpleChain();
    const auto& amp = item (ids[3]);
    ASSERT_NE (amp.device, nullptr);
    const auto nodes = room.getComposed().nodes.size();
    const auto changes = geometryChanges;
    // No refresh() follows: the device's callback alone has to carry the new node positions into
    // the composed scene.
    processor.getParameterState().getParameter ("amp.gain")->setValueNotifyingHost (0.1f);
    EXPECT_GT (geometryChanges, changes) << "the device reported its change";
    EXPECT_EQ (room.getComposed().nodes.size(), nodes) << "copied in place, nothing recomposed";
    const auto p = amp.placement();
    // Only the device's nodes are compared, and firstNode + i finds them because they precede the
    // item's own.
    for (size_t i = 0; i < amp.device->getScene().nodes.size(); ++i)
    {
        const auto expected = p * amp.device->getScene().nodes[i].world;
        const auto& actual = room.getComposed().nodes[(size_t)amp.firstNode + i].world;
        for (int k = 0; k < 16; ++k)
            ASSERT_NEAR (actual.m[k], expected.m[k], 1e-6) << "node " << i;
    }
}
} // namespace roomscenetest
