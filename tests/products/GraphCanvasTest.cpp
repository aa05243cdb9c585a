/*
 * Drives a GraphCanvas without a window: the Board fixture hands it made-up mouse, drop and key
 * events and then checks the GraphDocument, the undo history and the canvas's selection. Edits
 * flow from canvas to document, and changes made straight to the document must come back as canvas
 * size and selection, which the tests poll for. Painting is checked by drawing into an image and
 * reading pixels. The expected coordinates rest on nodes of 150 by 84 pixels, with inputs on the
 * top edge and outputs on the bottom edge, and on a grid of 10.
 */
#include "nq/plugins/graph/GraphCanvas.h"

#include "nq/plugins/ui/Theme.h"

#include "nq/test/Snapshots.h"
#include "nq/test/WaitUntil.h"

#include <gtest/gtest.h>

namespace graphcanvastest
{
using nq::plugins::graph::Edge;
using nq::plugins::graph::GraphCanvas;
using nq::plugins::graph::GraphDocument;
using nq::plugins::graph::NodeCatalog;
using nq::plugins::graph::NodeType;
namespace theme = nq::plugins::ui::theme;

// The flag in each port is true for an input. The mixer has two inputs, so the spacing of ports
// along an edge can be checked with it.
NodeCatalog makeCatalog()
{
    NodeCatalog catalog;
    catalog.add (NodeType { "stage",
                            "Stage",
                            "Amp",
                            "A gain stage",
                            "node-icon/stage",
                            { { "in", "In", true }, { "out", "Out", false } } });
    catalog.add (NodeType { "mixer",
                            "Mixer",
                            "Amp",
                            "",
                            "node-icon/mixer",
                            { { "a", "A", true }, { "b", "B", true }, { "out", "Out", false } } });
    return catalog;
}

// The flat kind has size 0 by 0, which gives the background no tile to repeat; the canvas then
// falls back to a plain colour.
const char* const boardManifest = R"({
  "kinds": { "builder-background": { "title": "Board", "width": 64, "height": 64 },
             "flat-background": { "title": "Flat", "width": 0, "height": 0 },
             "node-icon": { "title": "Icon", "width": 96, "height": 96 } },
  "assets": [ { "id": "builder-background/grid", "kind": "builder-background" },
              { "id": "flat-background/none", "kind": "flat-background" } ]
})";

juce::MemoryBlock pngOf (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

const juce::Colour boardBrown { 0xff5a4030 };

// Here at is the current position and downAt the place of the press; a difference between them
// sets JUCE's was-dragged flag. The modifiers are empty and both times are equal.
juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> at, juce::Point<float> downAt)
{
    const auto when = juce::Time (1000);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, when, downAt, when, 1, at != downAt);
}

// Compares each channel within a tolerance, because blending and scaling can shift a colour
// slightly. Alpha is ignored.
bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 4)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

class Board : public testing::Test
{
protected:
    Board()
    {
        // The parent's size matters: the canvas goes back to 400 by 300 when its nodes need no
        // more room.
        parent.setSize (400, 300);
        parent.addAndMakeVisible (canvas);
        canvas.setSize (400, 300);
        canvas.onSelectionChanged = [this] { ++selectionChanges; };
    }

    // Opens a transaction for each node, so that one undo does not reach back to the nodes added
    // before it. The position goes to the document as given, without snapping to the grid.
    juce::String add (const char* type, float x, float y)
    {
        undo.beginNewTransaction();
        return document.addNode (type, { x, y });
    }

    // Sends no mouse-up, which is enough to test what a press selects.
    void press (juce::Point<float> at) { canvas.mouseDown (mouseEvent (canvas, at, at)); }
    // The drag and the release keep from as their press position, which JUCE uses to work out the
    // drag distance.
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        canvas.mouseDown (mouseEvent (canvas, from, from));
        canvas.mouseDrag (mouseEvent (canvas, to, from));
        canvas.mouseUp (mouseEvent (canvas, to, from));
    }
    void drop (const juce::String& description, juce::Point<int> at)
    {
        canvas.itemDropped ({ description, nullptr, at });
    }
    // Draws the canvas and its children off screen, so no window or repaint message is needed.
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
        juce::Graphics g (image);
        canvas.paintEntireComponent (g, false);
        return image;
    }

    // The order of these members counts. JUCE must be up before the first component is built, and
    // the canvas is built from the document and library above it. Destruction runs in reverse, so
    // the canvas goes before everything it was given.
    juce::ScopedJuceInitialiser_GUI gui;
    NodeCatalog catalog = makeCatalog();
    juce::UndoManager undo;
    GraphDocument document { "nq.amp-circuit", catalog, &undo };
    nq::plugins::ui::AssetLibrary library { boardManifest, {}, {} };
    juce::Component parent;
    GraphCanvas canvas { document, library, "builder-background/grid" };
    int selectionChanges = 0;
};

TEST_F (Board, DropsAddCentredOnTheGridOrTurnTheNodeUnderneathIntoTheNewType)
{
    // The prefix before the colon decides whether the canvas takes the drag; what follows it names
    // the node type.
    EXPECT_TRUE (canvas.isInterestedInDragSource ({ "nq-node:stage", nullptr, {} }));
    EXPECT_FALSE (canvas.isInterestedInDragSource ({ "file:stage", nullptr, {} }));

    // Centring gives 200 - 75 = 125 and 200 - 42 = 158, which the grid of 10 turns into 130 and
    // 160.
    drop ("nq-node:stage", { 200, 200 });
    const auto nodes = document.getNodes();
    ASSERT_EQ (nodes.size(), 1u);
    EXPECT_EQ (nodes[0].position, juce::Point<float> (130.0f, 160.0f));
    EXPECT_EQ (canvas.getSelectedNode(), nodes[0].id);
    EXPECT_EQ (undo.getUndoDescription(), "Insert component");

    // Cleared so that the later check proves the drop selects the node again. The next drop point
    // lies inside the node, which covers 130 to 280 by 160 to 244, so the node's type changes and
    // its id stays.
    canvas.selectNode ({});
    drop ("nq-node:mixer", { 140, 170 });
    ASSERT_EQ (document.getNodes().size(), 1u);
    EXPECT_EQ (document.getNodes()[0].type, "mixer");
    EXPECT_EQ (canvas.getSelectedNode(), nodes[0].id);

    drop ("nq-node:unknown", { 20, 20 });
    EXPECT_EQ (document.getNodes().size(), 1u) << "an unknown type adds nothing";
}

TEST_F (Board, DraggingANodeSnapsToTheGridStopsAtZeroAndIgnoresTinyMoves)
{
    const auto id = add ("stage", 100, 100);
    struct Case
    {
        juce::Point<float> to;
        juce::Point<float> expected;
    };
    // The press is 20, 40 into the node, and the node follows at that offset: 156 - 20 = 136 snaps
    // to 140 and 163 - 40 = 123 to 120. For -300 the x would be -320 and stops at 0. The first two
    // cases move by at most two pixels and leave the node in place.
    for (const auto& c : { Case { { 122, 140 }, { 100, 100 } }, Case { { 121, 141 }, { 100, 100 } },
                           Case { { 156, 163 }, { 140, 120 } }, Case { { -300, 140 }, { 0, 100 } } })
    {
        // Each case starts from the same place, whatever the one before it did.
        document.moveNode (id, { 100, 100 });
        drag ({ 120, 140 }, c.to);
        EXPECT_EQ (document.findNode (id)->position, c.expected) << c.to.toString();
    }
    EXPECT_EQ (undo.getUndoDescription(), "Move component");
    EXPECT_EQ (canvas.getSelectedNode(), id);
}

TEST_F (Board, AnOutputPortConnectsAndAnInputPortDragsItsNode)
{
    const auto a = add ("stage", 0, 0);
    const auto b = add ("mixer", 0, 200);
    canvas.selectNode (b);
    // Taken after selectNode, so that the comparison below covers just the drags in between.
    const auto changes = selectionChanges;
    const auto out = canvas.portPosition (*document.findNode (a), "out");
    EXPECT_EQ (out, juce::Point<float> (75, 84));
    // Inputs divide the width evenly: two of them sit at a third and two thirds of 150. An unknown
    // port gives the node's centre, 200 + 42 = 242.
    EXPECT_EQ (canvas.portPosition (*document.findNode (b), "a"), juce::Point<float> (50, 200));
    EXPECT_EQ (canvas.portPosition (*document.findNode (b), "b"), juce::Point<float> (100, 200));
    EXPECT_EQ (canvas.portPosition (*document.findNode (b), "nope"), juce::Point<float> (75, 242));

    // Released on empty board, on an output and on the own node's input: nothing.
    for (const auto end : { juce::Point<float> (300, 150), canvas.portPosition (*document.findNode (b), "out"),
                            canvas.portPosition (*document.findNode (a), "in") })
    {
        drag (out, end);
        EXPECT_TRUE (document.getEdges().empty()) << end.toString();
    }
    EXPECT_EQ (canvas.getSelectedNode(), b) << "a connection leaves the selection alone";
    EXPECT_EQ (selectionChanges, changes);

    // Ends 1 and 3 pixels off port b at 100, 200: a release has to be near a port, not exactly on
    // it.
    drag (out, { 101, 203 });
    ASSERT_EQ (document.getEdges().size(), 1u);
    EXPECT_EQ (document.getEdges()[0], (Edge { a, "out", b, "b" }));
    EXPECT_EQ (undo.getUndoDescription(), "Connect");

    // An input port press selects and drags its node instead.
    drag ({ 50, 200 }, { 50, 260 });
    EXPECT_EQ (canvas.getSelectedNode(), b);
    EXPECT_EQ (document.findNode (b)->position, juce::Point<float> (0, 260));
    EXPECT_EQ (document.getEdges().size(), 1u);

    // The edge is hit on its curve and selected alone.
    const auto curve = GraphCanvas::edgePath (out, { 100, 260 });
    // Port b has moved to 100, 260 with its node. The middle of the curve lies between the two
    // nodes, and 3 pixels beside it still counts as a hit.
    press (curve.getPointAlongPath (curve.getLength() / 2).translated (3, 0));
    ASSERT_TRUE (canvas.getSelectedEdge().has_value());
    EXPECT_TRUE (canvas.getSelectedNode().isEmpty());
    // A press on empty board clears the edge selection.
    press ({ 300, 40 });
    EXPECT_FALSE (canvas.getSelectedEdge().has_value());
}

TEST_F (Board, DeleteIsOneUndoStepAndClearsTheSelection)
{
    const auto a = add ("stage", 0, 0);
    const auto b = add ("stage", 0, 200);
    document.connect ({ a, "out", b, "in" });

    // Returning false lets JUCE offer the key to the parent, and Shift+Delete is passed on like
    // this too. Plain Delete is taken even with nothing selected.
    EXPECT_FALSE (canvas.keyPressed (juce::KeyPress ('x')));
    EXPECT_FALSE (canvas.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0)));

    EXPECT_TRUE (canvas.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (document.getNodes().size(), 2u) << "nothing selected, nothing deleted";
    EXPECT_EQ (document.getEdges().size(), 1u);

    canvas.selectNode (a);
    EXPECT_TRUE (canvas.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (document.getNodes().size(), 1u);
    EXPECT_TRUE (document.getEdges().empty());
    EXPECT_TRUE (canvas.getSelectedNode().isEmpty());
    // The deletion needs a transaction of its own. If it shared one with the edits before it, this
    // undo would take those back too and the counts below would be lower.
    undo.undo();
    EXPECT_EQ (document.getNodes().size(), 2u);
    EXPECT_EQ (document.getEdges().size(), 1u) << "node and edge come back in one step";
}

TEST_F (Board, FollowsTheDocumentSelectionAndGrowsAroundItsNodes)
{
    const auto id = add ("stage", 900, 700);
    canvas.selectNode (id);
    // The new size may arrive after add has returned, so it is polled. 900 + 150 + 120 = 1170 and
    // 700 + 84 + 120 = 904: the board keeps 120 pixels beyond the furthest node.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return canvas.getWidth() != 400; }));
    EXPECT_EQ (canvas.getBounds(), juce::Rectangle<int> (0, 0, 1170, 904));

    undo.undo();
    ASSERT_TRUE (nq::test::waitUntil ([&] { return canvas.getSelectedNode().isEmpty(); }));
    EXPECT_EQ (canvas.getBounds(), juce::Rectangle<int> (0, 0, 400, 300)) << "back to the parent's size";

    // An empty board gives 40, 40. Otherwise the spot is 40 below the lowest nodes, 300 + 84 + 40
    // = 424, at the x of the first node in that row, here 10 and not 70.
    EXPECT_EQ (canvas.freePosition(), juce::Point<float> (40, 40));
    add ("stage", 10, 300);
    add ("stage", 70, 300);
    add ("stage", 30, 100);
    EXPECT_EQ (canvas.freePosition(), juce::Point<float> (10, 424)) << "the first of the lowest";
}

TEST_F (Board, PaintsIssuesInTheRecordColourAndTheHintOnlyWhenEmpty)
{
    // Counts matching pixels in rows 130 to 169. The single node at y 40 ends at 124, above that
    // band, so its own text cannot be taken for the hint.
    auto countColour = [] (const juce::Image& image, juce::Colour colour)
    {
        int n = 0;
        for (int y = 130; y < 170; ++y) // the middle of the board, where the hint goes
            for (int x = 0; x < image.getWidth(); ++x)
                n += sameColour (image.getPixelAt (x, y), colour) ? 1 : 0;
        return n;
    };
    const auto empty = paint();
    EXPECT_GT (countColour (empty, theme::textSecondary), 50) << "the hint";

    const auto a = add ("stage", 40, 40);
    const auto oneNode = paint();
    nq::test::saveSnapshot (oneNode, "GraphCanvasOneNode");
    EXPECT_EQ (countColour (oneNode, theme::textSecondary), 0) << "the hint goes with the first node";
    const auto b = add ("mixer", 220.5f, 40);
    add ("stage", 130, 180);
    document.connect ({ a, "out", b, "a" });
    // Ids count up from n1, so n3 is the node added just above.
    document.connect ({ "n3", "out", b, "b" });
    canvas.nodeSummary = [] (const auto& node)
    { return node.id == "n3" ? juce::String ("Gain 4.70 k") : juce::String(); };
    canvas.selectNode (a);
    // The second issue names a node that does not exist; painting has to cope with it.
    canvas.setIssues ({ { a, "No output" }, { "n99", "Nobody" } });
    EXPECT_EQ (canvas.issueFor (a), "No output");
    const auto image = paint();
    nq::test::saveSnapshot (image, "GraphCanvasBoard");

    // Both samples lie at the left border of a node, at about half its height, away from the ports
    // on the top and bottom edges.
    EXPECT_TRUE (sameColour (image.getPixelAt (40, 80), theme::record)) << "selected, but the issue wins";
    EXPECT_TRUE (sameColour (image.getPixelAt (220, 80), theme::borderStrong)) << "neither selected nor faulty";
    (void)b;
}

TEST (BoardBackground, TilesItsArtworkAndFallsBackWhenTheArtHasNoWidth)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto catalog = makeCatalog();
    GraphDocument document ("nq.amp-circuit", catalog, nullptr);
    const nq::plugins::ui::AssetLibrary library (boardManifest, [] (const juce::String&) { return pngOf (boardBrown); },
                                                 {});

    for (const auto* asset : { "builder-background/grid", "flat-background/none" })
    {
        GraphCanvas canvas (document, library, asset);
        canvas.setSize (200, 150);
        juce::Image image (juce::Image::ARGB, 200, 150, true);
        {
            juce::Graphics g (image);
            canvas.paintEntireComponent (g, false);
        }
        const auto tiled = juce::String (asset).startsWith ("builder");
        // x 190 falls in the third 64-pixel tile, so brown there shows that the artwork repeats
        // and is not drawn just once. The flat board must show the theme's colour, although the
        // loader would return the same brown image for it.
        EXPECT_EQ (sameColour (image.getPixelAt (190, 10), boardBrown), tiled) << asset;
        EXPECT_EQ (sameColour (image.getPixelAt (10, 10), theme::backgroundInput), !tiled) << asset;
    }
}
} // namespace graphcanvastest
