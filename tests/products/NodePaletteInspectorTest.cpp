/*
 * Checks the node palette's layout and double clicks, the node inspector's editors and undo steps,
 * and the parser for typed values. One small catalog serves both components. Mouse input is made
 * by hand and passed straight to a component's handlers, and drawing is judged by painting into an
 * image and measuring the share of ink. The inspector tests share a fixture with one node already
 * in a document with undo; edits travel both ways between that document and the inspector's
 * fields.
 */
#include "nq/plugins/graph/NodeInspector.h"
#include "nq/plugins/graph/NodePalette.h"

#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace paletteinspectortest
{
using nq::plugins::graph::GraphDocument;
using nq::plugins::graph::NodeCatalog;
using nq::plugins::graph::NodeInspector;
using nq::plugins::graph::NodePalette;
using nq::plugins::graph::NodeType;
using nq::plugins::graph::ParameterSpec;

NodeCatalog makeCatalog()
{
    // Runs from 10 to 1e6 with 4700 as the default; the last argument gives the slider its
    // logarithmic scale.
    ParameterSpec resistance { "r", "Resistance", juce::String::fromUTF8 ("\xce\xa9"), 10.0, 1e6, 4700.0, true };
    ParameterSpec bias { "bias", "Bias", "V", -5.0, 5.0, 0.0 };
    bias.expert = true;
    ParameterSpec tube { "tube", "Tube", "", 0.0, 2.0, 1.0 };
    // The value is an index into these names, so the default of 1.0 means 12AT7.
    tube.choices = { "12AX7", "12AT7", "12AU7" };

    // The two categories are added in turns and must come out grouped. Only stage has an icon in
    // the manifest below; tone names one that is not there and the rest name none.
    NodeCatalog catalog;
    catalog.add (
        NodeType { "stage", "Stage", "Preamp", "A gain stage", "node-icon/stage", {}, { resistance, bias, tube } });
    catalog.add (NodeType { "tone", "Tone stack", "Tone", "", "node-icon/tone" });
    catalog.add (NodeType { "input", "Input", "Preamp", "The jack", "" });
    catalog.add (NodeType { "mid", "Mid", "Tone", "Mid boost", "" });
    catalog.add (NodeType { "pad", "Pad", "Preamp", "", "" });
    return catalog;
}

const char* const paletteManifest = R"({ "kinds": { "node-icon": { "title": "Icon", "width": 96, "height": 96 } },
  "assets": [ { "id": "node-icon/stage", "kind": "node-icon" } ] })";

juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> at, juce::Point<float> downAt, int clicks = 1)
{
    const auto when = juce::Time (1000);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, when, downAt, when, clicks, at != downAt);
}

TEST (NodePalette, GroupsEntriesUnderTheirHeadings)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto catalog = makeCatalog();
    const nq::plugins::ui::AssetLibrary library (paletteManifest, {}, {});
    NodePalette palette (catalog, library);
    palette.setSize (220, palette.getContentHeight());

    // A heading takes 24, an entry 40 and the gap after a group 6: 24 + 3 * 40 + 6 = 150 is the
    // second heading's top, and 24 + 2 * 40 + 6 = 110 more makes 260.
    EXPECT_EQ (palette.getContentHeight(), 260);
    ASSERT_EQ (palette.getHeadings().size(), 2u);
    EXPECT_EQ (palette.getHeadings()[0].top, 0);
    EXPECT_EQ (palette.getHeadings()[1].top, 150);
    EXPECT_EQ (palette.getHeadings()[1].category, "Tone");

    std::vector<int> tops;
    juce::StringArray ids;
    for (const auto& item : palette.getItems())
    {
        tops.push_back (item->getY());
        ids.add (item->getType().id);
    }
    EXPECT_EQ (tops, (std::vector<int> { 24, 64, 104, 174, 214 }));
    EXPECT_EQ (ids, juce::StringArray ({ "stage", "input", "pad", "tone", "mid" }));
    EXPECT_EQ (palette.getItems()[3]->getTooltip(), "Tone stack") << "no description: the name";
    EXPECT_EQ (palette.getItems()[0]->getTooltip(), "A gain stage");

    juce::StringArray doubleClicked;
    palette.onTypeDoubleClicked = [&] (const juce::String& id) { doubleClicked.add (id); };
    auto& pad = *palette.getItems()[2];
    pad.mouseDoubleClick (mouseEvent (pad, { 10, 10 }, { 10, 10 }, 2));
    EXPECT_EQ (doubleClicked, juce::StringArray ({ "pad" }));

    auto image = nq::test::makeBackdrop (220, 260, juce::Colour (0xff222327));
    {
        juce::Graphics g (image);
        palette.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (nq::test::saveSnapshot (image, "NodePalette"));
    for (const auto& item : palette.getItems())
        EXPECT_GT (nq::test::inkShare (image, item->getBounds()), 0.02)
            << item->getType().id << ": each entry is drawn";
    EXPECT_GT (nq::test::inkShare (image, { 0, palette.getHeadings()[1].top, 220, 20 }), 0.02) << "and its heading";
}

class Inspector : public testing::Test
{
protected:
    Inspector()
    {
        // Gives the node a transaction of its own, so that undoing a later edit stops at Add and
        // leaves the node in place.
        undo.beginNewTransaction ("Add");
        node = document.addNode ("stage", { 0, 0 });
        inspector.setSize (240, 400);
    }

    juce::Slider& slider (size_t index)
    {
        // Throws if the index is out of range or the editor is no slider, which fails the test at
        // once.
        return dynamic_cast<juce::Slider&> (*inspector.getValueEditors().at (index));
    }

    // Order matters: members are built from top to bottom and destroyed in reverse. JUCE must be
    // up before the components, and the document is given the catalog and the undo manager, which
    // therefore outlive it.
    juce::ScopedJuceInitialiser_GUI gui;
    NodeCatalog catalog = makeCatalog();
    juce::UndoManager undo;
    GraphDocument document { "nq.amp-circuit", catalog, &undo };
    NodeInspector inspector { document };
    juce::String node;
};

TEST_F (Inspector, ShowsTheNodeBelowTheHintsPlaceAndTheExpertFieldsOnlyInExpertMode)
{
    EXPECT_EQ (inspector.getTitle().getText(), "Component");
    EXPECT_TRUE (inspector.getValueEditors().empty());
    EXPECT_FALSE (inspector.getNameField().isVisible());

    inspector.showNode (node);
    EXPECT_EQ (inspector.getTitle().getText(), "Stage");
    EXPECT_EQ (inspector.getTitle().getTooltip(), "A gain stage");
    EXPECT_TRUE (inspector.getNameField().isVisible());
    ASSERT_EQ (inspector.getValueEditors().size(), 2u) << "resistance and tube";
    EXPECT_EQ (inspector.getValueLabels()[0]->getY(), 120);
    EXPECT_EQ (inspector.getValueEditors()[0]->getY(), 136);
    EXPECT_EQ (slider (0).getTextFromValue (4700.0), juce::String::fromUTF8 ("4.70 k\xce\xa9"));
    // Half way along is the geometric mean, sqrt (1e7) or about 3162; a linear slider would give
    // about 500005.
    EXPECT_NEAR (slider (0).proportionOfLengthToValue (0.5), std::sqrt (10.0 * 1e6), 1.0) << "logarithmic";
    auto* box = dynamic_cast<juce::ComboBox*> (inspector.getValueEditors()[1].get());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), "12AT7");

    inspector.setExpert (true);
    EXPECT_EQ (inspector.getValueEditors().size(), 3u);
    auto image = nq::test::makeBackdrop (240, 400, juce::Colours::black);
    {
        juce::Graphics g (image);
        inspector.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (nq::test::saveSnapshot (image, "NodeInspector"));
    EXPECT_GT (nq::test::inkShare (image, inspector.getTitle().getBounds()), 0.02) << "the node's name is written";
    for (const auto& editor : inspector.getValueEditors())
        EXPECT_GT (nq::test::inkShare (image, editor->getBounds()), 0.02) << "each value's editor is drawn";
    inspector.setExpert (false);
    EXPECT_EQ (inspector.getValueEditors().size(), 2u);

    // An id the document does not hold puts the inspector back to its empty state.
    inspector.showNode ("n42");
    EXPECT_EQ (inspector.getTitle().getText(), "Component");
    EXPECT_TRUE (inspector.getValueEditors().empty());
}

TEST_F (Inspector, FollowsRenamesAndValuesButNotMoves)
{
    inspector.showNode (node);
    // Kept only to compare addresses: if it is unchanged after the move, the editors were not
    // rebuilt.
    const auto* before = inspector.getValueEditors()[0].get();

    document.moveNode (node, { 40, 40 });
    EXPECT_EQ (inspector.getValueEditors()[0].get(), before) << "a move does not rebuild";

    undo.beginNewTransaction ("Rename");
    document.renameNode (node, "V1");
    EXPECT_EQ (inspector.getNameField().getText(), "V1");
    undo.undo();
    EXPECT_EQ (inspector.getNameField().getText(), "Stage") << "undo rebuilds";

    // Sets the text silently and then runs the Return handler, so the new name can only reach the
    // document through that handler.
    inspector.getNameField().setText ("Input valve", juce::dontSendNotification);
    inspector.getNameField().onReturnKey();
    EXPECT_EQ (document.findNode (node)->name, "Input valve");
}

TEST_F (Inspector, ASliderDragIsOneUndoStepAndEachChoiceIsOne)
{
    inspector.showNode (node);
    auto& r = slider (0);
    const auto start = document.getParameter (node, "r");
    const auto y = r.getHeight() / 2.0f;
    // One press at x = 20, four moves and a release, all carrying the same press point as in a
    // real drag.
    r.mouseDown (mouseEvent (r, { 20, y }, { 20, y }));
    for (const auto x : { 40.0f, 60.0f, 80.0f, 100.0f })
        r.mouseDrag (mouseEvent (r, { x, y }, { 20, y }));
    r.mouseUp (mouseEvent (r, { 100, y }, { 20, y }));
    EXPECT_NE (document.getParameter (node, "r"), start);
    EXPECT_EQ (undo.getUndoDescription(), "Change value");
    undo.undo();
    EXPECT_EQ (document.getParameter (node, "r"), start) << "the whole drag in one step";
    EXPECT_EQ (undo.getUndoDescription(), "Add");
    undo.redo();

    auto& box = dynamic_cast<juce::ComboBox&> (*inspector.getValueEditors()[1]);
    box.setSelectedItemIndex (2, juce::sendNotificationSync);
    // Fetches the box again, since the first choice may have replaced the editors and ended the
    // life of the one held by reference.
    dynamic_cast<juce::ComboBox&> (*inspector.getValueEditors()[1])
        .setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (document.getParameter (node, "tube"), 0.0);
    // The value went 1, 2, 0, so the two undo steps lead back through 2 to the default 1.
    undo.undo();
    EXPECT_EQ (document.getParameter (node, "tube"), 2.0) << "one step per choice";
    undo.undo();
    EXPECT_EQ (document.getParameter (node, "tube"), 1.0);
}

TEST (ValueParser, ReadsEngineeringText)
{
    struct Case
    {
        const char* text;
        double value;
    };
    // A comma counts as the decimal point, M is mega and m milli, units are ignored, and text
    // without a number gives 0, which must be exact since the tolerance shrinks with the value.
    // The literal with the micro sign is split before F because F is a hex digit and would be read
    // as part of the escape.
    for (const auto& c :
         { Case { "4,7k", 4700.0 }, Case { "100 nF", 1e-7 },
           Case { "2.2 \xc2\xb5"
                  "F",
                  2.2e-6 },
           Case { "2.2 uF", 2.2e-6 }, Case { "1e3", 1000.0 }, Case { "ohms", 0.0 }, Case { " 3 dB ", 3.0 },
           Case { "1.5M", 1.5e6 }, Case { "22p", 22e-12 }, Case { "4.7 V", 4.7 }, Case { "-2m", -2e-3 } })
        EXPECT_NEAR (NodeInspector::parseValue (juce::String::fromUTF8 (c.text)), c.value, std::abs (c.value) * 1e-9)
            << c.text;
}
} // namespace paletteinspectortest
