/*
 * Checks two lists that mirror the state of an edit: the undo steps and the controller mappings.
 * The history test makes named changes through rename(), then jumps between rows and compares the
 * edit's property with the row it landed on. The mappings test fills the edit behind the list's
 * back, announces the change and reads the rows, their pixel bounds and the effect of the remove
 * buttons. Clicks are posted, so messages are delivered before the rows are read again.
 */
#include "nq/ui/dialogs/MappingsList.h"
#include "nq/ui/window/UndoHistoryPanel.h"

#include "nq/services/midi/MidiLearnService.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/model/MidiLearnState.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/devices/ParameterControlMappings.h"
#include "nq/te/model/PluginList.h"

#include "ServicesFixture.h"

namespace nq::test
{
namespace
{
/** One change of the edit in a named undo step of its own. */
void rename (services::ProjectService& project, te::Edit& edit, const juce::String& step, const juce::String& name)
{
    // JUCE's undo manager gathers changes into the current transaction until a new one begins.
    // Without this call the changes of several renames would share one step.
    project.beginUndoStep (step);
    edit.state.setProperty ("testName", name, &edit.getUndoManager());
}
} // namespace

using UndoHistoryPanelTest = ServicesTest;

TEST_F (UndoHistoryPanelTest, ListsTheStepsAndJumpsToTheStateAfterAClickedOne)
{
    ui::UndoHistoryPanel panel (*projectService);
    // Row 0 stands for the state before any step, so there is one row more than steps: three steps
    // give four rows, and row 3 is the state after the third.
    EXPECT_EQ (panel.getList().getModel()->getNumRows(), 1);
    EXPECT_EQ (panel.getRowText (0), "Project start");
    EXPECT_TRUE (panel.isEmptyHintShown());

    rename (*projectService, edit(), "Step one", "a");
    rename (*projectService, edit(), "Step two", "b");
    rename (*projectService, edit(), "Step three", "c");
    panel.refresh();
    ASSERT_EQ (panel.getList().getModel()->getNumRows(), 4);
    EXPECT_FALSE (panel.isEmptyHintShown());
    EXPECT_EQ (panel.getCurrentRow(), 3);
    EXPECT_EQ (panel.getRowText (3), "3. Step three");

    // From row 3 this undoes two steps, taking the property from "c" over "b" to "a". The undone
    // steps keep their rows because they can still be redone, which the later jump from 0 to 3
    // does.
    panel.jumpTo (1);
    EXPECT_EQ (edit().state["testName"].toString(), "a");
    EXPECT_EQ (panel.getCurrentRow(), 1);
    EXPECT_EQ (panel.getList().getModel()->getNumRows(), 4);
    EXPECT_EQ (panel.getRowText (2), "2. Step two");

    panel.jumpTo (0);
    EXPECT_EQ (panel.getCurrentRow(), 0);
    EXPECT_FALSE (panel.isEmptyHintShown()); // undone steps can still be redone
    panel.jumpTo (3);
    EXPECT_EQ (edit().state["testName"].toString(), "c");
    EXPECT_EQ (panel.getCurrentRow(), 3);

    // The current row is highlighted and bold, undone ones grey.
    panel.jumpTo (1);
    panel.setSize (360, 120);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
    // Samples close to the left edge, at half the height of a 24 pixel row: row 1 is read at y = 1
    // * 24 + 12 = 36. The point is meant to hit the background, not the text, so the done row 0
    // and the undone row 2 must match there.
    const auto rowColour = [&] (int row) { return image.getPixelAt (2, row * 24 + 12); };
    EXPECT_NE (rowColour (1), rowColour (0));
    EXPECT_EQ (rowColour (0), rowColour (2));
}

class MappingsListTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // The service is built on the context and project service of the base fixture, so it is
        // created after them and has to be released before them in TearDown.
        learn = std::make_unique<services::MidiLearnService> (*context, *projectService);
    }
    void TearDown() override
    {
        learn.reset();
        ServicesTest::TearDown();
    }
    // Adds a track with a plugin state named "Lead" and maps count controllers to its parameters
    // p0, p1 and so on. The controller numbers differ only in their low part: i = 0 gives 0x10014
    // and i = 11 gives 0x1001f.
    void bind (int count)
    {
        auto& track = addTrack ("Synth");
        auto state = te::PluginList::createPluginState (edit(), "vst");
        state.setProperty (te::IDs::name, "Lead", nullptr);
        track.getPluginList().insertPlugin (state, -1);
        for (int i = 0; i < count; ++i)
            edit().getParameterControlMappings().addMapping (
                { 0x10000 | (20 + i), 1, state[te::IDs::id].toString(), "p" + juce::String (i) });
        // The mappings were written straight into the edit without a learning step, so the change
        // is announced by hand for the open list to pick up.
        context->getEngine().getMidiLearnState().assignmentChanged (te::MidiLearnState::ChangeType::added);
    }
    std::unique_ptr<services::MidiLearnService> learn;
};

TEST_F (MappingsListTest, TwelveMappingsShowNineLinesAndAStripAndRemoveAllEmptiesTheList)
{
    ui::MappingsList list (*learn);
    EXPECT_TRUE (list.getHintLabel().isVisible());
    EXPECT_FALSE (list.getRemoveAllButton().isEnabled());
    EXPECT_EQ (list.getRemoveAllButton().getBounds(), juce::Rectangle<int> (314, 278, 130, 26));
    EXPECT_EQ (list.getHintLabel().getBounds(), juce::Rectangle<int> (16, 16, 428, 254));

    bind (12); // learned while the window is open
    const auto& rows = list.getRows();
    ASSERT_EQ (rows.size(), 12u);
    EXPECT_FALSE (list.getHintLabel().isVisible());
    EXPECT_TRUE (list.getRemoveAllButton().isEnabled());
    EXPECT_EQ (rows[0].label->getText(),
               learn->getMappings()[0].controller + juce::String::fromUTF8 ("  \xe2\x86\x92  ") + "Lead > p0");
    // Label, gap and button fill the width of the hint: 398 + 4 + 26 = 428, starting at x = 16.
    EXPECT_EQ (rows[0].label->getBounds(), juce::Rectangle<int> (16, 16, 398, 26));
    EXPECT_EQ (rows[0].removeButton->getBounds(), juce::Rectangle<int> (418, 16, 26, 26));
    // Lines are 26 high and start 28 apart, within the 254 pixels from y = 16 to 270. The ninth
    // runs from 240 to 266; the tenth starts at 268 and keeps only 2 pixels, and nothing is left
    // for the last two.
    EXPECT_EQ (rows[8].label->getBounds(), juce::Rectangle<int> (16, 16 + 8 * 28, 398, 26));
    EXPECT_EQ (rows[9].label->getHeight(), 2);
    EXPECT_EQ (rows[10].label->getHeight(), 0);
    EXPECT_EQ (rows[11].label->getHeight(), 0);

    // The second line's button removes the second mapping only.
    rows[1].removeButton->triggerClick();
    deliverPendingMessages();
    ASSERT_EQ (list.getRows().size(), 11u);
    // With p1 gone, p2 moves up into the second line. The rows are fetched anew because the
    // removal changes them.
    EXPECT_TRUE (list.getRows()[1].label->getText().endsWith ("Lead > p2"));

    list.getRemoveAllButton().triggerClick();
    deliverPendingMessages();
    EXPECT_TRUE (list.getRows().empty());
    EXPECT_TRUE (list.getHintLabel().isVisible());
    EXPECT_FALSE (list.getRemoveAllButton().isEnabled());
}
} // namespace nq::test
