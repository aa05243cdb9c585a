/*
 * Tests the quantise options and the functions menu without opening either on screen: the menus
 * are captured, turned into lines of text with their item ids, and answered by calling the stored
 * reply with an id. An id stands for a setting or a command, and 0 for a menu closed without a
 * choice. The tests then look at the editor's quantise settings, the clip's notes or the undo
 * list. Replies can come late, so they are also called after the selection has changed and after
 * the editor is gone.
 */
#include "KeyEditorTestSupport.h"
#include "MenuOutline.h"

namespace
{
using nq::test::KeyEditorTest;
using nq::test::CapturedMenus;
using nq::test::outlineOf;
using nq::ui::KeyEditor;

TEST (KeyEditorGroove, AGrooveHasTheGridStepsOfFourBeatsAndAtLeastOne)
{
    // Four beats divided by the grid, cut down to a whole number: 4 / 0.75 is 5.33 and gives 5. A
    // grid of 6 beats would give 0, so the result is held at 1.
    const std::pair<double, int> cases[] = { { 0.25, 16 }, { 1.0 / 6.0, 24 }, { 0.75, 5 }, { 4.0, 1 }, { 6.0, 1 } };
    for (const auto& [grid, steps] : cases)
        EXPECT_EQ (KeyEditor::grooveSteps (grid), steps) << grid;
}

/** The lines of a menu's submenu, found by the start of its title. */
juce::StringArray submenuLines (const juce::StringArray& outline, const juce::String& titleStart)
{
    juce::StringArray lines;
    // A title line starts with "> " and decides whether the indented lines after it are kept,
    // until the next title. Matching the start finds both "Groove from clip" and "Groove: name".
    bool inside = false;
    for (const auto& line : outline)
    {
        if (line.startsWith ("> "))
            inside = line.substring (2).startsWith (titleStart);
        else if (inside && line.startsWith ("  "))
            lines.add (line.trimStart());
    }
    return lines;
}

TEST_F (KeyEditorTest, QuantiseOptionsTickTheSettingsAndListEveryOtherClipByItsPosition)
{
    auto& second = addTrack ("Bass");
    auto& third = addTrack ("Drums");
    const auto secondId = newClip (second, 0.0);
    const auto thirdId = newClip (third, 0.0);
    // The groove is taken from this clip, so it needs notes, here a little behind the beat.
    ASSERT_TRUE (clips->addNotes (thirdId, { { 0, 36, 0.05, 0.2, 100, {} }, { 0, 36, 1.05, 0.2, 100, {} } }, "Setup"));
    ASSERT_EQ (clips->listClips().size(), 3u);
    // The order of this list matters: a clip's menu id is 400 plus its position, so the third clip
    // is 402.
    ASSERT_EQ (clips->listClips()[1].first, secondId);

    makeEditor();
    editor->setClip (secondId);
    CapturedMenus captured;
    editor->showQuantiseOptions();
    ASSERT_EQ (captured.menus.size(), 1u);
    auto outline = outlineOf (captured.menus[0]);
    EXPECT_TRUE (outline.contains ("100 % #100 ticked"));
    EXPECT_TRUE (outline.contains ("0 % #200 ticked"));
    EXPECT_TRUE (outline.contains ("> Groove from clip"));
    const auto grooves = submenuLines (outline, "Groove");
    ASSERT_EQ (grooves.size(), 3) << outline.joinIntoString ("\n");
    EXPECT_EQ (grooves[0], "No groove #300 ticked");
    EXPECT_TRUE (grooves[1].endsWith ("#400"));
    EXPECT_TRUE (grooves[2].endsWith ("#402")) << "the edited clip is left out, its position is not";

    // The reply stays callable after a choice, so one captured menu can set strength, swing and
    // groove in turn.
    captured.replies[0](102);
    captured.replies[0](202);
    EXPECT_DOUBLE_EQ (probe().getQuantiseSettings().strength, 0.5);
    EXPECT_DOUBLE_EQ (probe().getQuantiseSettings().swing, 0.5);
    const auto thirdName = clips->listClips()[2].second;
    captured.replies[0](402);
    EXPECT_EQ (probe().getGrooveName(), thirdName);
    // The grid is 0.25 beats, and four beats hold 16 of them.
    EXPECT_EQ (probe().getQuantiseSettings().groove.size(), 16u) << "grid 1/16: sixteen steps";

    editor->showQuantiseOptions();
    outline = outlineOf (captured.menus[1]);
    EXPECT_TRUE (outline.contains ("50 % #102 ticked"));
    EXPECT_TRUE (outline.contains ("100 % #100"));
    EXPECT_TRUE (outline.contains ("50 % #202 ticked"));
    EXPECT_TRUE (outline.contains ("> Groove: " + thirdName));
    EXPECT_TRUE (submenuLines (outline, "Groove").contains (thirdName + " #402 ticked"));

    captured.replies[1](0);
    EXPECT_EQ (probe().getGrooveName(), thirdName) << "dismissed: nothing changes";
    captured.replies[1](300);
    EXPECT_TRUE (probe().getGrooveName().isEmpty());
    EXPECT_TRUE (probe().getQuantiseSettings().groove.empty());
}

TEST_F (KeyEditorTest, TheFunctionsMenuNamesItsTargetsAndAppliesToTheSelectionOfItsOpening)
{
    ASSERT_TRUE (clips->addNotes (clipId, { { 0, 60, 0.0, 1.0, 100, {} }, { 0, 64, 1.0, 1.0, 100, {} } }, "Setup"));
    makeEditor();
    editor->setClip (clipId);
    CapturedMenus captured;

    editor->showFunctionsMenu();
    auto outline = outlineOf (captured.menus[0]);
    EXPECT_EQ (outline[0], "[All notes in the clip]");
    EXPECT_TRUE (outline.contains ("  +12 (octave) #1"));
    EXPECT_TRUE (outline.contains ("  -12 (octave) #8"));
    EXPECT_TRUE (outline.contains ("  -5 #6"));
    EXPECT_TRUE (outline.contains ("  Fixed 127 #16"));
    EXPECT_EQ (outline[outline.size() - 1], "Delete duplicate notes #23");
    EXPECT_EQ (outline[outline.size() - 2], "---");

    probe().getGrid().getEditing().setSelection ({ 1 });
    editor->showFunctionsMenu();
    EXPECT_EQ (outlineOf (captured.menus[1])[0], "[1 selected note]");
    // Cleared while the menu is open. If the targets were read at the reply, nothing would be
    // selected, all notes would be taken and 60 would become 72 as well.
    probe().getGrid().getEditing().setSelection ({});
    captured.replies[1](1); // +12 on the note selected when the menu opened
    std::vector<int> pitches;
    for (const auto& n : snapshot().notes)
        pitches.push_back (n.pitch);
    std::sort (pitches.begin(), pitches.end());
    EXPECT_EQ (pitches, (std::vector<int> { 60, 76 }));
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("|");
}

TEST_F (KeyEditorTest, QuantizeUsesTheCurrentGridAndAResultAfterTheEditorIsGoneDoesNothing)
{
    ASSERT_TRUE (clips->addNotes (clipId, { { 0, 60, 0.3, 0.5, 100, {} } }, "Setup"));
    makeEditor();
    // No clip is set yet, so there are no notes to move, but the settings still take the grid of
    // 0.25.
    editor->quantise();
    EXPECT_DOUBLE_EQ (probe().getQuantiseSettings().grid, 0.25) << "set even without a clip";

    editor->setClip (clipId);
    // A half note is 2 beats, so the note at 0.3 goes back to 0.0; the finer 1/16 grid would have
    // put it at 0.25.
    choose (probe().getGridBox(), "1/2");
    probe().getQuantiseButton().onClick();
    EXPECT_DOUBLE_EQ (snapshot().notes[0].startBeats, 0.0);
    EXPECT_DOUBLE_EQ (probe().getQuantiseSettings().grid, 2.0);

    CapturedMenus captured;
    editor->showFunctionsMenu();
    editor->showQuantiseOptions();
    const auto steps = undoNames();
    // The captured replies outlive the editor, so they have to notice that it is gone before they
    // touch it. A transposition that still went through would add an undo step and turn 60 into
    // 72.
    editor.reset();
    captured.replies[0](1);
    captured.replies[1](400);
    EXPECT_EQ (undoNames(), steps);
    EXPECT_EQ (snapshot().notes[0].pitch, 60);
}
} // namespace
