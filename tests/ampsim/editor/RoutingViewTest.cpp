/*
 * Exercises a cable editor on a real rig chain: the view turns mouse, wheel and key input into
 * edits of the chain's routing document, and the tests read the result from that document, the
 * view's status text and painted images. The fixture maps module ids to nodes and canvas points to
 * screen points, because nodes and ports are placed on the canvas while mouse events use the
 * view's coordinates. Edits go onto the chain's undo stack, and several tests take a step back to
 * return to the starting rig, where input feeds gate and overdrive, and reverb feeds amp, cab and
 * output.
 */
#include "EditorTestSupport.h"

#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/editor/RoutingView.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/test/WaitUntil.h"

#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace routingviewtest
{
using namespace nq::ampsim;
using editortest::mouseAt;
using editortest::near;
using nq::plugins::graph::Edge;
namespace theme = nq::plugins::ui::theme;

/** A routing view over the real rig chain of a prepared processor, 900 × 330. */
struct Routing : editortest::PreparedRig
{
    Routing()
    {
        view.setSize (900, 330);
        view.zoomToFit();
    }

    nq::plugins::graph::GraphDocument& document() { return chain().getRoutingDocument(); }
    juce::String node (const juce::String& moduleId) { return chain().nodeForModule (moduleId); }
    // The node must exist, because the optional is read without a check. The result is a copy:
    // fetch it again after a move, or it tells the old position.
    nq::plugins::graph::NodeInfo info (const juce::String& nodeId) { return *document().findNode (nodeId); }
    juce::Point<float> onScreen (juce::Point<float> canvasPoint) { return canvasPoint.transformedBy (view.toScreen()); }
    juce::Point<float> port (const juce::String& nodeId, const juce::String& portId)
    {
        return onScreen (view.portPosition (info (nodeId), portId));
    }
    juce::Point<float> centre (const juce::String& nodeId)
    {
        return onScreen (RoutingView::nodeBounds (info (nodeId)).getCentre());
    }

    void press (juce::Point<float> at) { view.mouseDown (mouseAt (view, at)); }
    void dragTo (juce::Point<float> at) { view.mouseDrag (mouseAt (view, at)); }
    void release (juce::Point<float> at) { view.mouseUp (mouseAt (view, at)); }
    // Runs a whole drag in screen coordinates, with a stop halfway so that the view gets two drag
    // events. A test that has to look at the view in mid-drag calls press(), dragTo() and
    // release() itself.
    void gesture (juce::Point<float> from, juce::Point<float> to)
    {
        press (from);
        dragTo ((from + to) / 2.0f);
        dragTo (to);
        release (to);
    }

    /** Edges of the document as "from>to" texts, in order. */
    juce::StringArray cables()
    {
        juce::StringArray list;
        for (const auto& e : document().getEdges())
            list.add (e.from + ">" + e.to);
        return list;
    }
    // Compares nodes, not ports, and is true only for a direct cable: input to overdrive is false
    // while the gate sits between them.
    bool cable (const juce::String& fromModule, const juce::String& toModule)
    {
        return cables().contains (node (fromModule) + ">" + node (toModule));
    }

    RoutingView view { chain() };
};

TEST (RoutingView, FitsOneNodeAndZoomsWithTheWheelAboutThePointer)
{
    Routing r;
    {
        // The batch lasts to the end of this block, so it is closed before the view is fitted to
        // the one node left.
        RigChain::Batch batch (r.chain());
        for (const auto& n : r.document().getNodes())
            if (n.type != "input")
                r.document().removeNode (n.id);
        r.document().moveNode (r.node ("input"), { 40.0f, 40.0f });
    }
    r.view.setSize (600, 330);
    r.view.zoomToFit();
    EXPECT_FLOAT_EQ (r.view.getZoom(), 1.0f);
    // A box is 132 × 64, so the node's centre is (106, 72) on the canvas, and a pan of (194, 68)
    // puts it at (300, 140), the middle of the 600 wide view. The fit does not enlarge this lone
    // node past 1.
    EXPECT_FLOAT_EQ (r.view.getPan().x, 194.0f);
    EXPECT_FLOAT_EQ (r.view.getPan().y, 68.0f);

    // A delta of -2 halves the zoom, never below 0.4; the canvas point under the pointer stays.
    const juce::Point<float> pointer (300.0f, 150.0f);
    // 1 becomes 0.5, and the second step would give 0.25, so it stops at 0.4. The point under the
    // pointer has to hold even on that shortened step.
    for (const float expected : { 0.5f, 0.4f })
    {
        const auto before = r.view.toCanvas (pointer);
        r.view.mouseWheelMove (mouseAt (r.view, pointer), editortest::wheel (-2.0f));
        EXPECT_FLOAT_EQ (r.view.getZoom(), expected);
        EXPECT_NEAR (r.view.toCanvas (pointer).x, before.x, 0.01f);
        EXPECT_NEAR (r.view.toCanvas (pointer).y, before.y, 0.01f);
    }
    // Outside the canvas (the tool bar) the wheel does nothing.
    r.view.mouseWheelMove (mouseAt (r.view, { 300.0f, 10.0f }), editortest::wheel (1.0f));
    EXPECT_FLOAT_EQ (r.view.getZoom(), 0.4f);
}

TEST (RoutingView, AtTheLargestZoomTheWheelOpensADeviceButNotASplit)
{
    Routing r;
    juce::StringArray opened;
    r.view.onOpenDevice = [&] (const juce::String& id) { opened.add (id); };
    const auto split = r.chain().addRoutingNode ("split", { 40.0f, 400.0f });
    ASSERT_TRUE (split.isNotEmpty());
    for (const auto& [nodeId, expected] :
         { std::pair { r.node ("amp"), juce::StringArray { "amp" } }, std::pair { split, juce::StringArray() } })
    {
        opened.clear();
        // A point inside the box, 60 right and 40 down from its corner. As screen = canvas × 1.6 +
        // pan, the second pan below brings it to (300, 150), clear of the tool bar.
        const auto at = r.info (nodeId).position + juce::Point<float> (60.0f, 40.0f);
        r.view.setZoomAndPan (1.6f, { 0.0f, 0.0f });
        r.view.setZoomAndPan (1.6f, juce::Point<float> (300.0f, 150.0f) - at * 1.6f);
        // No zoom is left above 1.6, so the wheel opens the device under the pointer instead; over
        // a split the callback stays silent.
        r.view.mouseWheelMove (mouseAt (r.view, r.onScreen (at)), editortest::wheel (1.0f));
        EXPECT_EQ (opened, expected) << nodeId;
        EXPECT_FLOAT_EQ (r.view.getZoom(), 1.6f);
    }
}

TEST (RoutingView, PlacesPortsAndHitsBoxesWithTheirRightEdgeExcluded)
{
    Routing r;
    const auto mixer = r.chain().addRoutingNode ("mix", { 100.0f, 500.0f });
    const auto m = r.info (mixer);
    // The box runs from (100, 500) to (232, 564). The two inputs divide its left edge into thirds,
    // 21.33 and 42.67 down, and the single output sits halfway down the right edge.
    EXPECT_EQ (r.view.portPosition (m, "a"), juce::Point<float> (100.0f, 500.0f + 64.0f / 3.0f));
    EXPECT_EQ (r.view.portPosition (m, "b"), juce::Point<float> (100.0f, 500.0f + 128.0f / 3.0f));
    EXPECT_EQ (r.view.portPosition (m, "out"), juce::Point<float> (232.0f, 532.0f));
    // A type the view does not know still gets a port position, the centre of the box at (100 +
    // 66, 500 + 32).
    auto unknownType = m;
    unknownType.type = "no-such-type";
    EXPECT_EQ (r.view.portPosition (unknownType, "out"), juce::Point<float> (166.0f, 532.0f));

    EXPECT_FALSE (r.view.nodeAt ({ 232.0f, 520.0f }).has_value());
    ASSERT_TRUE (r.view.nodeAt ({ 231.9f, 520.0f }).has_value());
    EXPECT_EQ (r.view.nodeAt ({ 231.9f, 520.0f })->id, mixer);
    // A port is hit within a small distance of its position: 10.7 canvas units to the side still
    // count, 10.81 do not.
    const auto hit = r.view.portAt ({ 100.0f + 10.7f, 500.0f + 64.0f / 3.0f });
    ASSERT_TRUE (hit.has_value());
    EXPECT_EQ (hit->port, "a");
    EXPECT_TRUE (hit->input);
    EXPECT_FALSE (r.view.portAt ({ 100.0f + 10.81f, 500.0f + 64.0f / 3.0f }).has_value());

    const auto bounds = r.view.getModuleBounds ("amp");
    const auto box = RoutingView::nodeBounds (r.info (r.node ("amp"))).transformedBy (r.view.toScreen());
    EXPECT_EQ (bounds, box.toNearestInt());
    EXPECT_TRUE (r.view.getModuleBounds ("no-such-module").isEmpty());
}

TEST (RoutingView, StatusLineTellsWhetherTheSignalPathPlaysAsDrawn)
{
    Routing r;
    EXPECT_EQ (r.view.getStatusText(), "The signal path plays exactly as drawn");
    EXPECT_EQ (r.view.getStatusColour(), theme::textSecondary);
    auto image = editortest::paintImage (r.view);
    nq::test::saveSnapshot (image, "routing-view-simple");
    EXPECT_GT (nq::test::inkShare (image, r.view.getModuleBounds ("amp").getIntersection (image.getBounds())), 0.05)
        << "the amp's box is drawn where it can be hit";

    // Without the cable into the output nothing reaches it.
    for (const auto& e : r.document().getEdges())
        if (e.to == r.node ("output"))
            r.document().disconnect (e);
    // An assertion, because the status checks below mean nothing unless the chain reports an
    // issue.
    ASSERT_FALSE (r.chain().getRoutingIssues().empty());
    EXPECT_TRUE (r.view.getStatusText().startsWith ("Not playing yet: "));
    EXPECT_EQ (r.view.getStatusColour(), RoutingView::issueColour.brighter (0.3f));
    // The tooltip belongs to the node under the pointer, so the mouse has to move there first.
    r.view.mouseMove (mouseAt (r.view, r.centre (r.node ("amp"))));
    EXPECT_EQ (r.view.getTooltip(), "Not connected to the output: this node is not computed");

    // A message covers the routing state for a while. Ten ticks at 2 Hz are 5 s, so the wait below
    // takes about that long.
    r.view.showMessage ("Hello");
    EXPECT_EQ (r.view.getStatusText(), "Hello");
    // Ten ticks of the 2 Hz timer later the line tells the routing state again.
    EXPECT_TRUE (nq::test::waitUntil ([&] { return r.view.getMessage().isEmpty(); }));
    EXPECT_TRUE (r.view.getStatusText().startsWith ("Not playing yet: "));
}

TEST (RoutingView, LabelsCablesOnlyAboveZoomPointSix)
{
    Routing r;
    const auto from = r.info (r.node ("amp")), to = r.info (r.node ("cab"));
    const auto a = r.view.portPosition (from, "out"), b = r.view.portPosition (to, "in");
    const auto path = RoutingView::edgePath (a, b);
    const auto middle = path.getPointAlongPath (path.getLength() / 2.0f);
    for (const auto& [zoom, labelled] : { std::pair { 0.6f, false }, std::pair { 0.7f, true } })
    {
        // Puts the middle of the cable at (450, 170) on the screen for both zooms: pan = screen -
        // canvas × zoom.
        r.view.setZoomAndPan (zoom, juce::Point<float> (450.0f, 170.0f) - middle * zoom);
        const auto image = editortest::paintImage (r.view);
        const auto centre = r.onScreen (middle).toInt();
        // The mono cable runs straight through its middle; a label's pill breaks it there.
        int cablePixels = 0;
        for (int dx = -3; dx <= 3; ++dx)
        {
            const auto c = image.getPixelAt (centre.x + dx, centre.y);
            // A pixel counts as cable when it is clearly more red than blue. Without a label all
            // seven across the middle must count; with one, a single pixel covered by the pill is
            // enough to pass.
            cablePixels += c.getRed() > 90 && c.getRed() > c.getBlue() + 60 ? 1 : 0;
        }
        if (labelled)
            EXPECT_LT (cablePixels, 7) << zoom;
        else
            EXPECT_EQ (cablePixels, 7) << zoom;
    }
}

TEST (RoutingView, AddMenuHoldsThreeSubmenusAndDisablesFullTypes)
{
    Routing r;
    juce::StringArray types;
    // Builds the menu afresh on each call, as an item's enabled state is fixed when the menu is
    // built. buildAddMenu() fills `types`, and an item's ID is the index of its type in that list.
    const auto readMenu = [&]
    {
        auto menu = r.view.buildAddMenu (types);
        juce::StringArray headings;
        std::map<juce::String, bool> enabled;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& heading = it.getItem();
            headings.add (heading.text);
            if (heading.subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator sub (*heading.subMenu); sub.next();)
                    enabled[types[sub.getItem().itemID]] = sub.getItem().isEnabled;
        }
        return std::pair { headings, enabled };
    };
    auto [headings, enabled] = readMenu();
    EXPECT_EQ (headings, (juce::StringArray { "Routing", "Effects", "Amp and cab" }));
    EXPECT_FALSE (types.contains ("input"));
    // JUCE keeps ID 0 for a menu closed without a choice, so usable entries start at index 1.
    EXPECT_EQ (types[1], "mix");
    EXPECT_TRUE (enabled["fx:delay"]);
    EXPECT_TRUE (enabled["amp"]);

    // The rig's second delay takes the last one.
    r.view.setSelection ({}, std::nullopt);
    EXPECT_TRUE (r.view.addNode ("fx:delay").isNotEmpty());
    std::tie (headings, enabled) = readMenu();
    EXPECT_FALSE (enabled["fx:delay"]);
    EXPECT_EQ (r.view.addNode ("fx:delay"), "");
    EXPECT_EQ (r.view.getMessage(), "No free device of this kind left");
}

TEST (RoutingView, AddsNodesIntoTheSelectionOrInFrontOfTheAmp)
{
    Routing r;
    auto& undo = r.chain().getRoutingUndo();
    // Nothing selected: a second delay goes in front of the amp; a split stays alone.
    r.view.setSelection ({}, std::nullopt);
    const auto delay = r.view.addNode ("fx:delay");
    ASSERT_TRUE (delay.isNotEmpty());
    // The cable check needs a module id, and the second delay's is not assumed here but looked up
    // from its node.
    auto* delayModule = r.chain().moduleForNode (delay);
    ASSERT_NE (delayModule, nullptr);
    EXPECT_TRUE (r.cable (delayModule->getInfo().id, "amp"));
    EXPECT_EQ (r.view.getSelectedNode(), delay);
    undo.undo();
    EXPECT_FALSE (r.document().findNode (delay).has_value()) << "one undo step";

    // The selection decides where a new node goes, and adding the delay had selected it, so the
    // selection is cleared again before the split.
    r.view.setSelection ({}, std::nullopt);
    const auto split = r.view.addNode ("split");
    ASSERT_TRUE (split.isNotEmpty());
    for (const auto& e : r.document().getEdges())
        EXPECT_TRUE (e.from != split && e.to != split);

    // A selected node takes the new one on its outgoing cable.
    r.view.selectNode (r.node ("gate"));
    const auto compressor = r.view.addNode ("fx:compressor");
    ASSERT_TRUE (compressor.isNotEmpty());
    EXPECT_TRUE (r.cables().contains (r.node ("gate") + ">" + compressor));
}

TEST (RoutingView, RefusesCablesThatLoopOrJoinTheWrongPorts)
{
    Routing r;
    auto& undo = r.chain().getRoutingUndo();
    // A step before: the gate goes, its neighbours join.
    r.view.selectNode (r.node ("gate"));
    r.view.deleteSelection();
    EXPECT_FALSE (r.document().findNode (r.node ("gate")).has_value());
    EXPECT_TRUE (r.cable ("input", "overdrive"));
    const auto before = r.cables();

    // The cab's output into the amp's input closes a circle: made, found, taken back.
    EXPECT_FALSE (r.view.connect ({ r.node ("cab"), "out", r.node ("amp"), "in" }));
    EXPECT_EQ (r.view.getMessage(), "Not connected: this cable would close a circle (feedback loops are not possible)");
    EXPECT_EQ (r.cables(), before);
    undo.undo();
    EXPECT_TRUE (r.document().findNode (r.node ("gate")).has_value()) << "the next undo takes back the step before";

    struct Case
    {
        const char* fromModule;
        const char* fromPort;
        const char* toModule;
        const char* toPort;
        const char* message;
    };
    // The wording depends on where the drag began: from an input it asks for an output, from an
    // output for an input.
    const Case cases[] = { { "amp", "out", "amp", "in", "A node cannot feed itself" },
                           { "cab", "in", "amp", "in", "Connect an input to an output" },
                           { "cab", "out", "amp", "out", "Connect an output to an input" } };
    for (const auto& c : cases)
    {
        // Clears the old text, so that the message checked below comes from this gesture.
        r.view.showMessage ({});
        const auto cablesBefore = r.cables();
        r.gesture (r.port (r.node (c.fromModule), c.fromPort), r.port (r.node (c.toModule), c.toPort));
        EXPECT_EQ (r.view.getMessage(), c.message);
        EXPECT_EQ (r.cables(), cablesBefore);
    }

    // Started on an input and released on an output: the cable runs from that output. The reverb's
    // old cable out goes, so the output feeds at most one cable.
    r.gesture (r.port (r.node ("cab"), "in"), r.port (r.node ("reverb"), "out"));
    EXPECT_TRUE (r.cable ("reverb", "cab"));
    EXPECT_FALSE (r.cable ("reverb", "amp"));
    // Making the new cable and dropping the old one count as one step, so a single undo restores
    // the reverb's cable to the amp.
    undo.undo();
    EXPECT_TRUE (r.cable ("reverb", "amp"));
    EXPECT_TRUE (r.cable ("amp", "cab"));
}

TEST (RoutingView, KeepsInputAndOutputAndMovesPedalsOntoCables)
{
    Routing r;
    auto& undo = r.chain().getRoutingUndo();
    r.view.selectNode (r.node ("input"));
    EXPECT_TRUE (r.view.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (r.view.getMessage(), "Input and output always stay");
    EXPECT_TRUE (r.document().findNode (r.node ("input")).has_value());

    // The gate dragged onto the cable between cab and output.
    const auto cab = r.view.portPosition (r.info (r.node ("cab")), "out");
    const auto out = r.view.portPosition (r.info (r.node ("output")), "in");
    const auto path = RoutingView::edgePath (cab, out);
    const auto onCable = path.getPointAlongPath (path.getLength() / 2.0f);
    const auto gateCentre = RoutingView::nodeBounds (r.info (r.node ("gate"))).getCentre();
    // The drag is done in parts because the drop target is read while the button is still down.
    r.press (r.onScreen (gateCentre));
    r.dragTo (r.onScreen (onCable));
    EXPECT_TRUE (r.view.getEdgeDropTarget().has_value());
    r.release (r.onScreen (onCable));
    EXPECT_TRUE (r.cable ("cab", "gate"));
    EXPECT_TRUE (r.cable ("gate", "output"));
    // The gate leaves its old place as well: its former neighbours are joined, so no gap stays
    // behind between input and overdrive.
    EXPECT_TRUE (r.cable ("input", "overdrive"));
    undo.undo();
    EXPECT_TRUE (r.cable ("input", "gate"));
    EXPECT_TRUE (r.cable ("gate", "overdrive"));
    EXPECT_TRUE (r.cable ("cab", "output"));
    // Half a box is 66 × 32, so the centre minus that is the top left corner the gate had at the
    // start.
    EXPECT_EQ (r.info (r.node ("gate")).position, gateCentre - juce::Point<float> (66.0f, 32.0f))
        << "one step, moves included";

    // Dropped anywhere on the output's box: in front of the output.
    const auto outputBox = RoutingView::nodeBounds (r.info (r.node ("output")));
    // The undo put the gate back, so gateCentre is valid again. The release lies 4 units inside
    // the top right corner, since a point on the right edge itself would miss the box.
    r.gesture (r.onScreen (gateCentre), r.onScreen (outputBox.getTopRight() + juce::Point<float> (-4.0f, 4.0f)));
    EXPECT_TRUE (r.cable ("gate", "output"));
}

TEST (RoutingView, BypassSquareTogglesWithoutMovingAndTwoAmpsFollowsTheAmpCount)
{
    Routing r;
    auto* bypass = r.chain().getBypassParameter ("overdrive");
    ASSERT_NE (bypass, nullptr);
    const auto node = r.info (r.node ("overdrive"));
    const auto square = RoutingView::bypassBounds (node).getCentre();
    // The drag of (30, 30) starts on the square, so it toggles the bypass and selects the node but
    // must not carry it along.
    r.gesture (r.onScreen (square), r.onScreen (square + juce::Point<float> (30.0f, 30.0f)));
    EXPECT_GT (bypass->getValue(), 0.5f);
    EXPECT_EQ (r.info (node.id).position, node.position);
    EXPECT_EQ (r.view.getSelectedNode(), node.id);

    EXPECT_TRUE (r.view.getTwoAmpsButton().isEnabled());
    EXPECT_TRUE (r.view.addSecondAmp());
    EXPECT_EQ (r.document().countNodesOfType ("amp"), 2);
    EXPECT_FALSE (r.view.getTwoAmpsButton().isEnabled());
    // With two amps in the document the call adds nothing and returns false, in step with the
    // disabled button.
    EXPECT_FALSE (r.view.addSecondAmp());
    EXPECT_EQ (r.view.getMessage(), "Both amps are already in the room");
    r.view.setSize (1100, 400);
    // Fitted again, because both the larger view and the added amp change what the zoom and pan
    // should be.
    r.view.zoomToFit();
    const auto twoAmps = editortest::paintImage (r.view);
    nq::test::saveSnapshot (twoAmps, "routing-view-two-amps");
    for (const auto& amp : r.document().getNodes())
        if (amp.type == "amp")
        {
            // The box is turned into whole screen pixels and then cut to the image, so the share
            // is measured only over pixels that exist.
            const auto box = RoutingView::nodeBounds (r.info (amp.id)).transformedBy (r.view.toScreen()).toNearestInt();
            EXPECT_GT (nq::test::inkShare (twoAmps, box.getIntersection (twoAmps.getBounds())), 0.05)
                << amp.id << ": both amps are drawn";
        }
}
} // namespace routingviewtest
