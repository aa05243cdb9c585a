#include "EditorTestSupport.h"

#include "nq/ampsim/ui3d/room/RoomPanel.h"
#include "nq/test/WaitUntil.h"

#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace roomarrivaltest
{
using namespace nq::ampsim;
using editortest::EditorFixture;

// A window opening on the room shows at once: the editor is built and painted with the room's
// placeholder, and only then is the room built, piece by piece, while the loop keeps running.
TEST (RoomArrival, TheEditorShowsBeforeTheRoomIsBuiltAndTheRoomArrivesAfter)
{
    EditorFixture f ("1");
    auto& editor = *f.editor;
    auto* room = editor.getRoomPanel();
    ASSERT_NE (room, nullptr);
    EXPECT_TRUE (editor.inRoom());
    EXPECT_FALSE (room->hasArrived());
    EXPECT_TRUE (room->getScene().getItems().empty()) << "building the editor builds no device of the room";

    bool showingAtArrival = false;
    size_t itemsAtArrival = 0;
    room->onArrived = [&]
    {
        showingAtArrival = editor.isShowing();
        itemsAtArrival = room->getScene().getItems().size();
    };
    editor.setTopLeftPosition (0, 0);
    editor.addToDesktop (0);
    editor.setVisible (true);

    // What the window shows first: the placeholder over the room's whole area.
    nq::test::saveSnapshot (editortest::paintImage (editor), "editor-room-placeholder");
    const auto first = editortest::paintImage (*room);
    nq::test::saveSnapshot (first, "room-placeholder");
    EXPECT_TRUE (room->getScene().getItems().empty()) << "the placeholder is painted before any device is built";
    EXPECT_FALSE (room->hasArrived());
    for (const auto at : { juce::Point<int> (20, 60), juce::Point<int> (room->getWidth() / 2 - 120, 60),
                           juce::Point<int> (room->getWidth() - 20, 200) })
        EXPECT_TRUE (editortest::near (first.getPixelAt (at.x, at.y), juce::Colour (0xFF0B0C0F))) << at.toString();

    // The room arrives by itself, with one item per routing node.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return room->hasArrived(); }));
    EXPECT_TRUE (showingAtArrival);
    const auto nodes = f.chain().getRoutingDocument().getNodes().size();
    EXPECT_EQ (itemsAtArrival, nodes);
    EXPECT_EQ (room->getScene().getItems().size(), nodes);
    EXPECT_GE (room->getScene().findItemForModule ("amp"), 0);
    EXPECT_GT (room->getQuickViews().getViews().size(), 2u) << "the quick views follow the arrived room";
    EXPECT_FALSE (room->getScene().getComposed().nodes.empty());

    // From now on the room follows the chain as a room built at once does.
    f.chain().selectChainItem ("cab");
    EXPECT_EQ (room->getScene().getSelectedItem(), room->getScene().findItemForModule ("cab"));
    ASSERT_TRUE (nq::test::waitUntil ([&] { return room->isRoomOnScreen(); }));
    nq::test::saveSnapshot (editortest::paintImage (editor), "editor-room-arrived");
    nq::test::saveSnapshot (editortest::paintImage (*room), "room-arrived");
    editor.removeFromDesktop();
}

// Changes that reach the room while it is still on its way are not lost: it lands as the chain is then.
TEST (RoomArrival, ARoomOnItsWayLandsWithTheChainAsItIsThen)
{
    EditorFixture f ("1");
    auto& editor = *f.editor;
    auto* room = editor.getRoomPanel();
    ASSERT_NE (room, nullptr);
    f.chain().setStomps ({ "wah", "delay" });
    f.chain().selectChainItem ("delay");
    ASSERT_EQ (editor.getRoomPanel(), room);
    EXPECT_FALSE (room->hasArrived());
    EXPECT_TRUE (room->getScene().getItems().empty());

    editor.addToDesktop (0);
    editor.setVisible (true);
    editortest::paintImage (editor);
    ASSERT_TRUE (nq::test::waitUntil ([&] { return room->hasArrived(); }));
    const auto& nodes = f.chain().getRoutingDocument().getNodes();
    ASSERT_EQ (room->getScene().getItems().size(), nodes.size());
    for (const auto& node : nodes)
        EXPECT_GE (room->getScene().findItem (node.id), 0) << node.id;
    EXPECT_EQ (room->getScene().findItem ("gate"), -1) << "a device taken out while the room was on its way stays out";
    EXPECT_EQ (room->getScene().getSelectedItem(), room->getScene().findItemForModule ("delay"));
    editor.removeFromDesktop();
}
} // namespace roomarrivaltest
