/*
 * Drives the circuit view's inspector and palette directly, without a surrounding view, and
 * records what they report through their callbacks. The inspector is given a Description and the
 * ids of a selected part and section through show(). Edits come back as onValue or onMessage and
 * do not alter the Description, so the tests change it themselves and call show() again. The
 * palette tests feed hand-made mouse events to its handlers and check which of click, drag or
 * message results.
 */
#include "nq/ampsim/schematic/CircuitViewInspector.h"
#include "nq/ampsim/schematic/CircuitViewPalette.h"

#include "SchematicTestSupport.h"
#include "nq/test/KeyboardFocus.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::ampsim;
using namespace nq::ampsim::schematic;
using nq::ampsim::test::utf8;

// Builds one stage with the tube at component index 0 and the resistor at index 1; the tests
// change the parts by these indexes, and the section lists the same two. The warnings run parallel
// to the choices, and an empty one means that the choice is available.
Description withTube (bool editable, juce::StringArray warnings = { "", "", "" })
{
    Description d;
    d.title = "Amp";
    d.sections.push_back ({ "ch0.s0", Section::Type::stage, "V1", "", { 0, 1 } });
    Component tube;
    tube.id = "ch0.s0.tube";
    tube.section = "ch0.s0";
    tube.name = "V1";
    tube.kind = Kind::tube;
    tube.choices = { "12AX7", "12AT7", "EF86" };
    tube.choiceDetails = { "a", "b", "c" };
    tube.choiceWarnings = warnings;
    tube.editable = editable;
    Component ra;
    ra.id = "ch0.s0.ra";
    ra.section = "ch0.s0";
    ra.name = "Ra";
    ra.unit = utf8 ("Ω");
    ra.minimum = 10000.0;
    ra.maximum = 1e6;
    ra.value = ra.factoryValue = 100000.0;
    d.components = { tube, ra };
    return d;
}

TEST (CircuitInspector, ChoiceButtonsAreRebuiltOnlyWhenTheirChoicesOrEditabilityChange)
{
    // The steps below build on each other: d keeps the change of each step, so the state after the
    // loop has value 1, the new details, a warning on the third choice and no editing.
    CircuitView::Inspector inspector;
    inspector.setBounds (0, 0, 310, 600);
    auto d = withTube (true);
    inspector.show (d, "ch0.s0.tube", {});
    ASSERT_EQ (inspector.getChoiceButtons().size(), 3u);
    // The tube's value was never set, so the first choice is the selected one.
    const auto* first = inspector.getChoiceButtons()[0].get();
    EXPECT_TRUE (first->getToggleState());

    struct Step
    {
        const char* what;
        std::function<void (Description&)> change;
        bool rebuilt;
    };
    for (const auto& step : { Step { "value only", [] (Description& x) { x.components[0].value = 1.0; }, false },
                              Step { "details only",
                                     [] (Description& x) {
                                         x.components[0].choiceDetails = { "x", "y", "z" };
                                     },
                                     false },
                              Step { "warnings",
                                     [] (Description& x) {
                                         x.components[0].choiceWarnings = { "", "", "no" };
                                     },
                                     true },
                              Step { "editable", [] (Description& x) { x.components[0].editable = false; }, true } })
    {
        // The button's address tells whether show() kept it. Keeping buttons through a mere value
        // change matters because show() may run in answer to a click on one of them.
        const auto* before = inspector.getChoiceButtons()[0].get();
        step.change (d);
        inspector.show (d, "ch0.s0.tube", {});
        EXPECT_EQ (inspector.getChoiceButtons()[0].get() != before, step.rebuilt) << step.what;
    }
    // The effects of the steps together: editable = false disables the buttons, value 1 selects
    // index 1, and the warning "no" marks index 2 as unavailable.
    EXPECT_FALSE (inspector.getChoiceButtons()[0]->isEnabled());
    EXPECT_TRUE (inspector.getChoiceButtons()[1]->getToggleState());
    EXPECT_TRUE (inspector.getChoiceButtons()[2]->unavailable);

    // An unavailable choice reports its reason instead of a value.
    d.components[0].editable = true;
    // Editability changed again, so the buttons are new; they must be fetched after this call and
    // not before it.
    inspector.show (d, "ch0.s0.tube", {});
    juce::StringArray messages;
    std::vector<double> values;
    inspector.onMessage = [&] (const juce::String& m) { messages.add (m); };
    inspector.onValue = [&] (double v) { values.push_back (v); };
    inspector.getChoiceButtons()[2]->triggerClick();
    inspector.getChoiceButtons()[1]->triggerClick();
    // triggerClick() posts the click as a message, so nothing has been reported until the dispatch
    // loop has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (messages, juce::StringArray ({ "no" }));
    EXPECT_EQ (values, std::vector<double> ({ 1.0 }));
}

TEST (CircuitInspector, TheSliderIsLogarithmicForWideRangesAndRoundsToThreeDigits)
{
    Component ra;
    ra.minimum = 10000.0;
    ra.maximum = 1e6;
    // The range spans a factor of 100, so the middle of the slider is 10000 * 100^0.5 = 100000. A
    // linear slider would give 505000 there.
    EXPECT_DOUBLE_EQ (CircuitView::Inspector::valueAt (ra, 0.5), 100000.0);
    EXPECT_NEAR (CircuitView::Inspector::positionOf (ra, 100000.0), 0.5, 1e-12);
    Component linear;
    linear.minimum = 0.0;
    linear.maximum = 20000.0;
    // A range that starts at 0 has no logarithm and is treated as linear. The position stands for
    // 12345, which three significant digits turn into 12300.
    EXPECT_DOUBLE_EQ (CircuitView::Inspector::valueAt (linear, 12345.0 / 20000.0), 12300.0);
    EXPECT_DOUBLE_EQ (CircuitView::Inspector::valueAt (linear, 0.0), 0.0);
    EXPECT_NEAR (CircuitView::Inspector::positionOf (linear, 5000.0), 0.25, 1e-12);
    // At three digits 9.9999 would become 10.0, which lies above the maximum, so the result has to
    // be limited after rounding. In the other direction a value of 50 is limited to position 1.
    Component narrow;
    narrow.minimum = 1.0;
    narrow.maximum = 9.9999;
    EXPECT_LE (CircuitView::Inspector::valueAt (narrow, 1.0), 9.9999); // rounding never leaves the range
    EXPECT_EQ (CircuitView::Inspector::positionOf (narrow, 50.0), 1.0);
}

TEST (CircuitInspector, TypedValuesAndTheOverview)
{
    CircuitView::Inspector inspector;
    inspector.setBounds (0, 0, 310, 600);
    auto d = withTube (true);
    std::vector<double> values;
    juce::StringArray messages;
    inspector.onValue = [&] (double v) { values.push_back (v); };
    inspector.onMessage = [&] (const juce::String& m) { messages.add (m); };
    inspector.show (d, "ch0.s0.ra", {});
    EXPECT_TRUE (inspector.valueEditor.isVisible());
    // The part is not marked as changed, so there is nothing to reset and the label names no
    // separate factory value.
    EXPECT_FALSE (inspector.resetButton.isEnabled());
    EXPECT_EQ (inspector.factoryLabel.getText(), "Factory value");
    // "4,7k" is read with a decimal comma as 4700 and goes to onValue. "what" cannot be read and
    // goes to onMessage, with no value reported.
    for (const char* typed : { "4,7k", "what" })
    {
        // The text is set without a notification, and calling onReturnKey() takes the place of
        // pressing Enter.
        inspector.valueEditor.setText (typed, false);
        inspector.valueEditor.onReturnKey();
    }
    EXPECT_EQ (values, std::vector<double> ({ 4700.0 }));
    EXPECT_EQ (messages, juce::StringArray ({ "Not a value. Examples: 2.7k, 22n, 470" }));
    // The test has not applied the reported 4700 to d, so the editor returns to the value of the
    // shown part instead of keeping what was typed.
    EXPECT_EQ (inspector.valueEditor.getText(), utf8 ("100 kΩ"));

    // A reload while the player types keeps the typed text.
    inspector.addToDesktop (0);
    inspector.setVisible (true);
    // Keyboard focus needs a visible component on the desktop. Without focus the editor would take
    // the new value, and the check below would prove nothing.
    ASSERT_TRUE (nq::test::takeKeyboardFocus (inspector.valueEditor));
    inspector.valueEditor.setText ("47", false);
    d.components[1].value = 150000.0;
    inspector.show (d, "ch0.s0.ra", {});
    EXPECT_EQ (inspector.valueEditor.getText(), "47");
    inspector.removeFromDesktop();

    // The changed flag enables the reset button and makes the label spell out the factory value,
    // which is still 100 kΩ.
    d.components[1].changed = true;
    d.components[1].value = 220000.0;
    inspector.show (d, "ch0.s0.ra", {});
    EXPECT_TRUE (inspector.resetButton.isEnabled());
    EXPECT_EQ (inspector.factoryLabel.getText(), utf8 ("Factory: 100 kΩ"));

    // No component is called "gone", so the inspector falls back to the section: it shows the
    // section's title and a row for its one changed part, from the factory value to the current
    // one.
    inspector.show (d, "gone", "ch0.s0");
    EXPECT_FALSE (inspector.getCurrent().has_value());
    EXPECT_EQ (inspector.getTitle(), "V1");
    ASSERT_EQ (inspector.getChangedRows().size(), 1u);
    EXPECT_EQ (inspector.getChangedRows()[0]->getButtonText(), utf8 ("Ra:  100 kΩ  →  220 kΩ"));
    EXPECT_EQ (inspector.helpText.getText(), "Changed parts are listed above and drawn in orange.");
    // With neither a selection nor a changed part, the general help appears. For a description
    // that is not electrical, its note comes first and the explanation of digital effects follows.
    d.components[1].changed = false;
    inspector.show (d, {}, {});
    EXPECT_TRUE (inspector.helpText.getText().startsWith ("Click a part to see what it does"));
    d.electrical = false;
    d.note = "Note";
    inspector.show (d, {}, {});
    EXPECT_TRUE (inspector.helpText.getText().startsWith ("Note\n\nThis effect is computed digitally."));
}

TEST (CircuitPalette, OffersTheBuilderBlocksInRowsOf30To52)
{
    CircuitView::Palette palette;
    juce::StringArray types;
    // The order is part of the contract here: the drag test below relies on index 0 being the
    // triode and index 1 the cold clipper.
    for (const auto& e : palette.entries)
        types.add (e.type);
    EXPECT_EQ (types.joinIntoString (" "), "triode cold-clipper cathode-follower gain-pot tone-stack divider "
                                           "master phase-inverter power-amp output-transformer");
    // The first two heights hit the limits of 30 and 52. At 456 ten rows of 40 take 400 px and
    // leave 56 px for the rest of the palette; at 596 ten rows of 52 leave 76 px.
    EXPECT_EQ (CircuitView::Palette::rowHeightFor (300, 10), 30);
    EXPECT_EQ (CircuitView::Palette::rowHeightFor (800, 10), 52);
    EXPECT_EQ (CircuitView::Palette::rowHeightFor (596, 10), 52);
    EXPECT_EQ (CircuitView::Palette::rowHeightFor (456, 10), 40);
}

TEST (CircuitPalette, ADragNeverAlsoClicksAndBlocksWithoutAPlaceOnlyExplain)
{
    CircuitView::Palette palette;
    palette.setBounds (0, 0, 156, 600);
    juce::StringArray clicked, dragged, messages;
    palette.onBlockClicked = [&] (const juce::String& t) { clicked.add (t); };
    palette.onBlockDragged = [&] (const juce::String& t) { dragged.add (t); };
    palette.onMessage = [&] (const juce::String& m) { messages.add (m); };
    // Entry 1, the cold clipper, now has no place in the amp; the last two gestures use it.
    palette.entries[1].fits = false;
    const auto centre = [&] (int i) { return palette.entries[(size_t)i].bounds.getCentre().toFloat(); };
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // The event carries both the current position and the press position, so the palette can
    // measure how far the mouse moved. The last argument says whether it was dragged at all.
    const auto event = [&] (juce::Point<float> at, juce::Point<float> down, bool moved)
    {
        return juce::MouseEvent (source, at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &palette, &palette, juce::Time(), down,
                                 juce::Time(), 1, moved);
    };
    // Plays press, optional drag and release. A zero offset leaves out the drag. The offset is
    // added to the release point only when the gesture ends on the entry it began on; otherwise
    // the release is at the centre of the other entry.
    const auto gesture = [&] (int from, juce::Point<float> offset, int to)
    {
        const auto down = centre (from);
        palette.mouseDown (event (down, down, false));
        if (offset != juce::Point<float>())
            palette.mouseDrag (event (down + offset, down, true));
        palette.mouseUp (
            event (centre (to) + (from == to ? offset : juce::Point<float>()), down, offset != juce::Point<float>()));
    };
    gesture (0, {}, 0); // a click
    gesture (0, { 3.0f, 0.0f }, 0); // 4 px or less: still a click
    gesture (0, { 12.0f, 0.0f }, 0); // a drag
    gesture (0, {}, 2); // released on another entry
    gesture (1, {}, 1); // does not fit
    gesture (1, { 12.0f, 0.0f }, 1); // a block without a place never drags: its release explains again
    // Of the four triode gestures, the first two click, the third drags and the fourth does
    // nothing, because press and release hit different entries. Both cold clipper gestures produce
    // just the message.
    EXPECT_EQ (clicked, juce::StringArray ({ "triode", "triode" }));
    EXPECT_EQ (dragged, juce::StringArray ({ "triode" }));
    EXPECT_EQ (messages, juce::StringArray ({ "There is no place for this block in the amp as it is now.",
                                              "There is no place for this block in the amp as it is now." }));
}
} // namespace
