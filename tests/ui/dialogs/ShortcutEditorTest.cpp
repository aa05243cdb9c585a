/*
 * Exercises the shortcut editor without showing it: commands are selected, keys recorded, removed
 * and reset through the editor's methods, and the outcome is read from its labels and buttons and
 * from the key bindings behind it. The bindings sit on a shortcut service that stores in a
 * settings file in a scratch folder, so each test starts from the default keys. Recording takes
 * two steps, startCapture and then keyPressed, and applies to the selected command. Two further
 * tests cover the dialog windows opened by show and the drawn picture.
 */
#include "DrawnTexts.h"
#include "nq/test/Snapshots.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/services/ShortcutService.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/XDisplayAvailable.h"
#include "nq/ui/dialogs/ShortcutEditor.h"

#include <gtest/gtest.h>

namespace shortcutEditorTests
{
using nq::ui::Command;
using juce::KeyPress;
using juce::ModifierKeys;

namespace
{
class ShortcutEditorTest : public testing::Test
{
protected:
    // Without an X display the assertion ends SetUp before the editor is created, and the test
    // body does not run.
    void SetUp() override
    {
        ASSERT_TRUE (nq::test::xDisplayAvailable());
        editor = std::make_unique<nq::ui::ShortcutEditor> (bindings);
    }

    juce::String status() { return editor->getStatusLabel().getText(); }
    // Both halves of a recording. keyPressed returns true when the editor has consumed the key,
    // which holds for the cancelling Escape as well.
    void record (const KeyPress& key)
    {
        editor->startCapture();
        EXPECT_TRUE (editor->keyPressed (key));
    }

    // The order of these members matters: each is built on the one before it, and they are
    // destroyed in reverse, so the editor goes first and the folder last.
    nq::test::ScratchFolder temporary;
    nq::te::PropertyStorage settings { temporary / "Settings.xml", temporary.get() };
    nq::services::ShortcutService service { settings };
    nq::ui::KeyBindings bindings { service };
    std::unique_ptr<nq::ui::ShortcutEditor> editor;
};

// By default this key belongs to Save As, so recording it for another command brings up the
// conflict. The last argument, 0, means no text character.
const KeyPress ctrlShiftS ('S', ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier, 0);
} // namespace

TEST_F (ShortcutEditorTest, OpensWithEveryCommandPlaySelectedAndItsLayout)
{
    EXPECT_EQ (editor->getWidth(), 720);
    EXPECT_EQ (editor->getHeight(), 520);
    // Counts every row of the unfiltered list, so a command added to or taken from the list
    // changes this number.
    EXPECT_EQ (editor->getRows().size(), 57u);
    EXPECT_EQ (editor->selectedCommand(), Command::play);
    EXPECT_EQ (editor->getTitleLabel().getText(), "Play / Stop");
    EXPECT_EQ (editor->getKeyList().getModel()->getNumRows(), 1);
    EXPECT_TRUE (editor->getAddKeyButton().isEnabled());
    EXPECT_TRUE (editor->getRemoveKeyButton().isEnabled());
    // Play still has its default key, so there is nothing to restore.
    EXPECT_FALSE (editor->getDefaultButton().isEnabled());

    // Pairs each child with its expected place in a dialog of 720 by 520. The left column ends at
    // 16 + 412 = 428, the right one starts 16 pixels later at 444 and ends at 704, again 16 before
    // the edge. The buttons below the key list follow with gaps of 4, for example 158 + 28 + 4 =
    // 190.
    const struct
    {
        juce::Component& child;
        juce::Rectangle<int> bounds;
    } layout[] {
        { editor->getSearchField(), { 16, 16, 412, 28 } },      { editor->getCommandList(), { 16, 48, 412, 428 } },
        { editor->getTitleLabel(), { 444, 16, 260, 28 } },      { editor->getKeyList(), { 444, 44, 260, 110 } },
        { editor->getAddKeyButton(), { 444, 158, 260, 28 } },   { editor->getRemoveKeyButton(), { 444, 190, 260, 28 } },
        { editor->getDefaultButton(), { 444, 222, 260, 28 } },  { editor->getStatusLabel(), { 444, 254, 260, 222 } },
        { editor->getResetAllButton(), { 504, 476, 200, 28 } },
    };
    for (const auto& expected : layout)
        EXPECT_EQ (expected.child.getBounds(), expected.bounds) << expected.child.getBounds().toString();
}

TEST_F (ShortcutEditorTest, RecordingAKeyTakesItFromItsOwnerAndReportsBoth)
{
    // Export Project has no key by default, so any key it holds later on comes from this test.
    editor->selectCommand (Command::exportProject);
    editor->startCapture();
    EXPECT_TRUE (editor->isCapturing());
    EXPECT_EQ (editor->getAddKeyButton().getButtonText(), "Press a key... (Esc cancels)");
    EXPECT_EQ (status(), "Now press the key, with Ctrl, Alt or Shift if you like.");
    // the recorded key carries no text character and no mouse button
    EXPECT_TRUE (editor->keyPressed (KeyPress (
        'S', ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier | ModifierKeys::leftButtonModifier, 'S')));

    EXPECT_FALSE (editor->isCapturing());
    EXPECT_EQ (editor->getAddKeyButton().getButtonText(), "Add Key...");
    EXPECT_EQ (status(), juce::String::fromUTF8 (
                             "Ctrl+Shift+S \xe2\x86\x92 Export Project.\nPreviously on \"Save As\", removed there."));
    // The key has moved rather than been copied: the left mouse button is dropped from the
    // modifiers, and Save As is left with no key and no longer counts as default.
    EXPECT_EQ (bindings.shortcutText (Command::exportProject), "Ctrl+Shift+S");
    EXPECT_TRUE (bindings.keysFor (Command::saveAs).isEmpty());
    EXPECT_FALSE (bindings.isDefault (Command::saveAs));
    EXPECT_TRUE (editor->getDefaultButton().isEnabled());

    // the same key again changes nothing
    record (ctrlShiftS);
    EXPECT_EQ (status(), "Ctrl+Shift+S already belongs to this command.");
    EXPECT_EQ (bindings.keysFor (Command::exportProject).size(), 1);

    // Escape cancels; Shift+Escape is recorded like any key
    record (KeyPress (KeyPress::escapeKey));
    EXPECT_EQ (status(), "Cancelled.");
    EXPECT_EQ (bindings.keysFor (Command::exportProject).size(), 1);
    record (KeyPress (KeyPress::escapeKey, ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (bindings.keysFor (Command::exportProject).size(), 2);

    // not recording: keys go on to the dialog
    EXPECT_FALSE (editor->keyPressed (KeyPress (KeyPress::escapeKey)));

    // The default of this command is no key at all, so both recorded keys, Ctrl+Shift+S and
    // Shift+Escape, disappear and the default button has nothing left to do.
    editor->resetSelected();
    EXPECT_EQ (status(), "Export Project: default restored.");
    EXPECT_TRUE (bindings.keysFor (Command::exportProject).isEmpty());
    EXPECT_FALSE (editor->getDefaultButton().isEnabled());
}

TEST_F (ShortcutEditorTest, ChangingTheSelectionEndsRecording)
{
    // Recording starts for the command selected at opening. Had it survived the change of
    // selection, the next key would go to Save instead.
    editor->startCapture();
    editor->selectCommand (Command::save);
    EXPECT_FALSE (editor->isCapturing());
    EXPECT_EQ (editor->getAddKeyButton().getButtonText(), "Add Key...");
    EXPECT_EQ (editor->getTitleLabel().getText(), "Save");
}

TEST_F (ShortcutEditorTest, SearchFiltersByNameCategoryAndKeyText)
{
    // The rows are compared in order as well as in content. "ctrl+d" finds Duplicate by its key
    // text regardless of case, and the spaces around "marker" are ignored.
    const struct
    {
        const char* search;
        std::vector<Command> expected;
    } cases[] {
        { "Zoom",
          { Command::toolZoom, Command::zoomIn, Command::zoomOut, Command::zoomProject, Command::zoomSelection } },
        { "ctrl+d", { Command::duplicate } },
        { "  marker ", { Command::addMarker, Command::previousMarker, Command::nextMarker } },
        { "no such thing", {} },
    };
    // The last search matches nothing and leaves the list empty, which the checks after the loop
    // build on.
    for (const auto& c : cases)
    {
        editor->setSearchText (c.search);
        EXPECT_EQ (editor->getRows(), c.expected) << c.search;
    }

    // nothing listed: nothing selected, only reset all stays enabled
    EXPECT_EQ (editor->getTitleLabel().getText(), "No command selected");
    EXPECT_FALSE (editor->getAddKeyButton().isEnabled());
    EXPECT_FALSE (editor->getRemoveKeyButton().isEnabled());
    EXPECT_FALSE (editor->getDefaultButton().isEnabled());
    EXPECT_TRUE (editor->getResetAllButton().isEnabled());
    // With no command selected there is nothing to record for, so the call has no effect.
    editor->startCapture();
    EXPECT_FALSE (editor->isCapturing());

    // a selection that stays listed stays selected
    editor->setSearchText ("");
    // Next Marker is chosen because it is not the first match for "marker"; a selection that
    // simply jumped to the top row would be noticed.
    editor->selectCommand (Command::nextMarker);
    editor->setSearchText ("marker");
    EXPECT_EQ (editor->selectedCommand(), Command::nextMarker);
}

TEST_F (ShortcutEditorTest, RemovingKeysAndResettingAll)
{
    // Redo has two default keys, Ctrl+Y in row 0 and Ctrl+Shift+Z in row 1, so removing row 1
    // leaves Ctrl+Y.
    editor->selectCommand (Command::redo);
    editor->getKeyList().selectRow (1);
    editor->removeSelectedKey();
    EXPECT_EQ (status(), "Ctrl+Shift+Z is now free.");
    EXPECT_EQ (bindings.shortcutText (Command::redo), "Ctrl+Y");

    editor->getKeyList().selectRow (5); // beyond the end: the last key goes
    editor->removeSelectedKey();
    EXPECT_TRUE (bindings.keysFor (Command::redo).isEmpty());
    EXPECT_FALSE (editor->getRemoveKeyButton().isEnabled());
    // A command stripped of its keys is stored as an empty array under its name. A missing entry
    // would not pass isArray, so "no keys" stays distinct from "nothing stored".
    const auto stored =
        juce::JSON::parse (settings.getPropertyItem (nq::te::SettingID::invalid, "nqShortcuts").toString());
    ASSERT_NE (stored.getDynamicObject(), nullptr);
    ASSERT_TRUE (stored["redo"].isArray());
    EXPECT_EQ (stored["redo"].size(), 0);

    editor->resetEverything();
    EXPECT_EQ (status(), "All commands are back on the default key layout.");
    EXPECT_TRUE (bindings.isDefault (Command::redo));
    // Redo is still selected and has its keys back, so there is something to remove again.
    EXPECT_TRUE (editor->getRemoveKeyButton().isEnabled());
}

TEST_F (ShortcutEditorTest, ShowOpensANewResizableDialogEachTime)
{
    // Finds the dialogs by the type of their content, so other top level windows are not counted.
    const auto dialogs = []
    {
        juce::Array<juce::DialogWindow*> found;
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (dynamic_cast<nq::ui::ShortcutEditor*> (window->getContentComponent()) != nullptr)
                    found.add (window);
        return found;
    };
    // show returns while its dialog is still open, so the second call adds another window beside
    // the first.
    nq::ui::ShortcutEditor::show (bindings);
    nq::ui::ShortcutEditor::show (bindings);
    const auto open = dialogs();
    ASSERT_EQ (open.size(), 2);
    EXPECT_EQ (open[0]->getName(), "Keyboard Commands");
    EXPECT_TRUE (open[0]->isResizable());
    // Deleting a window takes it out of JUCE's global list. The loop runs over the array collected
    // earlier, which does not change meanwhile.
    for (auto* window : open)
        delete window;
    EXPECT_TRUE (dialogs().isEmpty());
}

TEST_F (ShortcutEditorTest, Snapshot)
{
    editor->selectCommand (Command::exportProject);
    // Takes the key away from Save As, which is then selected, so the picture shows a command that
    // has just lost its key together with the message about it.
    record (ctrlShiftS);
    editor->selectCommand (Command::saveAs);
    auto image = nq::test::makeBackdrop (720, 520, nq::plugins::ui::theme::backgroundBase);
    {
        // The inner block ends the Graphics object before the image is saved.
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
    EXPECT_TRUE (nq::test::saveSnapshot (image, "shortcut-editor"));
    // What the snapshot shows is drawn: the status of the key taken from the selected command.
    const auto drawn = nq::test::textsDrawnBy (*editor).joinIntoString (" ").removeCharacters (" ");
    // An empty status would be contained in any text, so it is ruled out first. The comparison
    // uses the part after the last line break, and drops spaces on both sides because the drawn
    // pieces were joined with spaces of their own.
    ASSERT_TRUE (status().isNotEmpty());
    EXPECT_TRUE (drawn.contains (status().fromLastOccurrenceOf ("\n", false, false).removeCharacters (" ")))
        << status() << " in " << drawn;
}
} // namespace shortcutEditorTests
