/*
 * Tests pitch editing of single notes, first the pure arithmetic of SamplePitchMode and then the
 * whole path through the editor. A gesture or a slider changes the editor's own note edits;
 * applying them stores them through the audio edit service, adds one undo step and makes the clip
 * play another file, which the editor then reads again. The tests therefore compare three places:
 * the probe for what is shown, stored() for what was saved, and the undo names for the steps
 * taken. A note's box moves with its pitch, so positions are asked for anew after an edit.
 */
#include "nq/plugins/ui/Theme.h"

#include "MouseGestures.h"
#include "SampleEditorFixture.h"
#include "nq/test/Snapshots.h"

#include "nq/test/WaitUntil.h"

namespace
{
using nq::dsp::pitch::NoteEdit;
using nq::test::EditorPress;
using nq::ui::SampleEditor;
using nq::ui::SamplePitchMode;
namespace fixtures = nq::test::sampleFixtures;

/** The editor in Pitch mode on the three-note melody (57, 59, 62), 1.5 s over 960 px from x 44. */
class SampleEditorPitchTest : public nq::test::SampleEditorTest
{
protected:
    void SetUp() override
    {
        SampleEditorTest::SetUp();
        clipId = importClip ("Line.wav", 1.5, fixtures::melody);
        editor->setMode (SampleEditor::Mode::Pitch);
        show (clipId);
    }

    // Reads the edits back from the service, not from the editor. A failed read gives an empty
    // list, so tests check the size before they index or loop.
    std::vector<NoteEdit> stored() const
    {
        auto read = services->audioEdit.getPitchEdits (clipId);
        return read ? *read : std::vector<NoteEdit> {};
    }

    // The height in pixels of one semitone in the current view, which changes when the view is
    // fitted to other levels.
    float rowHeight() const { return (float)editor->waveformArea().getHeight() / probe().pitch().getPitchSpan(); }
    juce::Point<int> centreOf (int note) const { return probe().pitch().getNoteBounds (note).getCentre(); }

    juce::String clipId;
};

TEST (SampleEditorPitchView, RangeFitsTheLevelsAndDragsRoundToSemitones)
{
    struct Case
    {
        std::vector<float> levels;
        float low, span;
    };
    // The span is centred on the middle of the lowest and highest level: 60 and 75 give 15 + 6 =
    // 21 around 67.5, so the low end is 57. For 125.5 and 126.5 the centre 126 would give 120,
    // which is pulled down to 127 - 12 = 115; for 0.5 the low end -5.5 is raised to 0.
    const Case cases[] {
        { { 60.0f, 62.0f, 64.0f }, 56.0f, 12.0f }, // span 64 - 60 + 6 = 10, at least 12
        { { 60.0f, 75.0f }, 57.0f, 21.0f },
        { { 125.5f, 126.5f }, 115.0f, 12.0f }, // clamped to 127 - span
        { { 0.5f }, 0.0f, 12.0f },
    };
    for (const auto& c : cases)
    {
        const auto view = SamplePitchMode::fittedPitchRange (c.levels);
        ASSERT_TRUE (view.has_value());
        EXPECT_FLOAT_EQ (view->low, c.low) << c.levels.front();
        EXPECT_FLOAT_EQ (view->span, c.span) << c.levels.front();
    }
    // Without levels there is nothing to fit, so no range comes back.
    EXPECT_FALSE (SamplePitchMode::fittedPitchRange ({}).has_value());

    EXPECT_FLOAT_EQ (SamplePitchMode::dragShiftSemitones (-14.0f, 10.0f, false), 1.0f); // 1.4 rows up
    // The last argument asks for the exact fraction instead of whole semitones. Moving up is a
    // negative pixel distance but a positive shift, so -14 px over 10 px rows is +1.4.
    EXPECT_FLOAT_EQ (SamplePitchMode::dragShiftSemitones (-14.0f, 10.0f, true), 1.4f);
    EXPECT_FLOAT_EQ (SamplePitchMode::dragShiftSemitones (25.0f, 10.0f, false), -3.0f) << "halves away from zero";
    EXPECT_FLOAT_EQ (SamplePitchMode::dragShiftSemitones (4.0f, 10.0f, false), 0.0f);
}

TEST (SampleEditorPitchView, AuditionsStopAfterTheirNoteOrFiveSecondsNeverAtZero)
{
    EXPECT_EQ (SamplePitchMode::auditionStopTime (1000, 0.25), 1250u);
    EXPECT_EQ (SamplePitchMode::auditionStopTime (1000, 5.0), 6000u);
    EXPECT_EQ (SamplePitchMode::auditionStopTime (1000, 7.5), 6000u);
    // 100 ms after this time the 32-bit counter wraps to exactly 0, which would read as no
    // audition, so the stop time moves on to 1.
    EXPECT_EQ (SamplePitchMode::auditionStopTime (0xFFFFFFFFu - 99u, 0.1), 1u) << "0 means no audition";
}

TEST_F (SampleEditorPitchTest, MelodyShowsThreeNotesAndADragWritesTheShiftedFile)
{
    ASSERT_EQ (probe().pitch().getNumNotes(), 3);
    const float expected[] { 57.0f, 59.0f, 62.0f };
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR (probe().pitch().getNoteLevels()[(size_t)i], expected[i], 0.2f) << i;
    // Fitted around the levels: every box lies inside the view with half a semitone to spare.
    for (float level : probe().pitch().getNoteLevels())
    {
        // A box is centred on its level and one semitone high, so half a semitone on either side
        // keeps it wholly in view.
        EXPECT_GE (level, probe().pitch().getPitchLow() + 0.5f);
        EXPECT_LE (level, probe().pitch().getPitchLow() + probe().pitch().getPitchSpan() - 0.5f);
    }
    EXPECT_GE (probe().pitch().getPitchSpan(), 12.0f);
    EXPECT_TRUE (probe().getInfoLabel().getText().contains ("Notes: 3, selected: 0"));

    // 1.4 rows up: one semitone, applied on release as one step.
    const auto steps = undoNames().size();
    // The distance is rounded to whole pixels, so it is not exactly 1.4 rows. The plain drag
    // rounds that away, but the Shift drag further down keeps it, which is why fine is worked out
    // again from these pixels.
    const auto up = juce::roundToInt (1.4f * rowHeight());
    {
        EditorPress press (*editor, centreOf (1));
        press.dragTo (centreOf (1).translated (0, -up));
        // During the drag the shift lives only in the editor; dirty means that it has not been
        // stored yet.
        EXPECT_TRUE (probe().pitch().isDirty());
        EXPECT_FLOAT_EQ (probe().pitch().getNoteEdits()[1].shiftSemitones, 1.0f);
        press.release();
    }
    EXPECT_EQ (undoNames().size(), steps + 1);
    EXPECT_EQ (undoNames().strings.getLast(), "Edit pitch");
    // Edits are stored for all three notes, including the untouched ones, so an index into the
    // list is also the note's index.
    ASSERT_EQ (stored().size(), 3u);
    EXPECT_FLOAT_EQ (stored()[1].shiftSemitones, 1.0f);
    EXPECT_FLOAT_EQ (stored()[0].shiftSemitones, 0.0f);
    EXPECT_TRUE (editor->currentClip()->file.getFileName().endsWith (" Tonhoehe.wav"))
        << editor->currentClip()->file.getFileName();
    EXPECT_NEAR (probe().pitch().getNoteLevels()[1], 60.0f, 0.2f) << "the box follows the corrected curve";
    EXPECT_EQ (probe().pitch().getSelectedNotes(), (std::set<size_t> { 1 })) << "the reload keeps the selection";

    // Shift adds note 2 and drags both by the exact fraction.
    {
        EditorPress press (*editor, centreOf (2), juce::ModifierKeys::shiftModifier);
        // The boxes have moved since the first drag, so the centre is asked for again here. Note 1
        // is still selected from before and moves along.
        press.dragTo (centreOf (2).translated (0, -up));
        press.release();
    }
    const float fine = (float)up / rowHeight();
    ASSERT_EQ (stored().size(), 3u);
    // The new shift is added to the semitone note 1 already had, and the sum is not rounded.
    EXPECT_NEAR (stored()[1].shiftSemitones, 1.0f + fine, 1e-3f);
    EXPECT_NEAR (stored()[2].shiftSemitones, fine, 1e-3f);
    // Both notes change in one gesture, so this is a single undo step.
    EXPECT_EQ (undoNames().size(), steps + 2);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (SampleEditorPitchTest, ADragBackToTheStartReloadsInsteadOfApplying)
{
    const auto steps = undoNames().size();
    // The start point is kept from before the drag, because the box, and with it centreOf (0),
    // moves while the shift changes.
    const auto start = centreOf (0);
    EditorPress press (*editor, start);
    press.dragTo (start.translated (0, -juce::roundToInt (2.0f * rowHeight())));
    EXPECT_FLOAT_EQ (probe().pitch().getNoteEdits()[0].shiftSemitones, 2.0f);
    // One pixel below the start is far less than half a row and rounds to no shift; the 3 px
    // sideways have no say in the pitch.
    press.dragTo (start.translated (3, 1));
    press.release();
    // A release without any change must not leave an empty step in the undo history.
    EXPECT_EQ (undoNames().size(), steps);
    EXPECT_FALSE (probe().pitch().isDirty());
    EXPECT_FLOAT_EQ (probe().pitch().getNoteEdits()[0].shiftSemitones, 0.0f);
}

TEST_F (SampleEditorPitchTest, ClicksShiftClicksAndRangesSelectNotes)
{
    const auto area = editor->waveformArea();
    const int empty = area.getY() + 3; // above every note box
    {
        EditorPress press (*editor, { centreOf (1).x, empty });
        // The range runs from the middle of note 1 to the middle of note 2, so touching a part of
        // a note is enough to select it, and note 0 stays out.
        press.dragTo ({ centreOf (2).x, empty + 5 });
        press.release();
    }
    EXPECT_EQ (probe().pitch().getSelectedNotes(), (std::set<size_t> { 1, 2 }));
    // In Pitch mode a drag over empty space picks notes and does not create the time selection
    // that Edit mode uses.
    EXPECT_FALSE (probe().hasRangeSelection());
    EXPECT_TRUE (probe().getInfoLabel().getText().contains ("Notes: 3, selected: 2"));

    EditorPress (*editor, centreOf (1), juce::ModifierKeys::shiftModifier).release();
    EXPECT_EQ (probe().pitch().getSelectedNotes(), (std::set<size_t> { 2 })) << "Shift-click deselects";
    EditorPress (*editor, { 600, empty }, juce::ModifierKeys::shiftModifier).release();
    EXPECT_EQ (probe().pitch().getSelectedNotes(), (std::set<size_t> { 2 }))
        << "Shift-click beside the notes keeps the selection";
    {
        EditorPress press (*editor, { centreOf (0).x, empty }, juce::ModifierKeys::shiftModifier);
        press.dragTo ({ centreOf (0).x + 20, empty });
        press.release();
    }
    EXPECT_EQ (probe().pitch().getSelectedNotes(), (std::set<size_t> { 0, 2 })) << "a Shift-drag adds";
    EditorPress (*editor, { 600, empty }).release();
    EXPECT_TRUE (probe().pitch().getSelectedNotes().empty());
}

TEST_F (SampleEditorPitchTest, SlidersEditTheNotesToEditAndResetRemovesThePitchEditing)
{
    const auto original = editor->currentClip()->file;
    // Typed into the box (no mouse on the slider): applied at once to every note.
    probe().pitch().getSlider (8).setValue (-6.0, juce::sendNotificationSync);
    // The size is checked first, as the loop would pass without a single comparison on an empty
    // list.
    ASSERT_EQ (stored().size(), 3u);
    for (const auto& edit : stored())
        EXPECT_FLOAT_EQ (edit.volumeDb, -6.0f);
    EXPECT_EQ (undoNames().strings.getLast(), "Edit pitch");
    EXPECT_NE (editor->currentClip()->file, original);

    // A double-click snaps the pressed note's selection to the semitone.
    EditorPress::doubleClick (*editor, centreOf (1));
    EXPECT_EQ (probe().pitch().getSelectedNotes(), (std::set<size_t> { 1 }));
    EXPECT_FLOAT_EQ (stored()[1].quantize, 1.0f);
    EXPECT_FLOAT_EQ (stored()[0].quantize, 0.0f);
    EXPECT_DOUBLE_EQ (probe().pitch().getSlider (0).getValue(), 100.0) << "the sliders show the first selected note";

    // A plain click beside the notes clears the selection, so that the reset applies to all notes
    // and not just to note 1.
    EditorPress (*editor, { 600, editor->waveformArea().getY() + 3 }).release();
    ASSERT_TRUE (probe().pitch().getSelectedNotes().empty());
    const auto steps = undoNames().size();
    probe().pitch().getResetNotesButton().triggerClick();
    // The click is only posted by triggerClick, so messages are run before the undo steps are
    // counted.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (undoNames().size(), steps + 1);
    EXPECT_EQ (editor->currentClip()->file, original) << "all edits zero: the clip plays as recorded";
    for (const auto& edit : stored())
    {
        EXPECT_FLOAT_EQ (edit.volumeDb, 0.0f);
        EXPECT_FLOAT_EQ (edit.quantize, 0.0f);
    }
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (SampleEditorPitchTest, SilenceShowsTheNoNotesMessageAndDisablesTheControls)
{
    // Replaces the melody that SetUp showed, so this also covers the change from a clip with notes
    // to one without.
    show (importClip ("Silence.wav", 1.0, [] (int, int) { return 0.0f; }));
    EXPECT_EQ (probe().pitch().getNumNotes(), 0);
    const juce::String message ("No notes found. Pitch editing needs a single voice or instrument, not chords.");
    EXPECT_EQ (probe().pitch().getMessage(), message);
    EXPECT_TRUE (probe().getInfoLabel().getText().endsWith (message));
    EXPECT_FALSE (probe().pitch().getSlider (0).isEnabled());
    EXPECT_FALSE (probe().pitch().getResetNotesButton().isEnabled());
}

TEST_F (SampleEditorPitchTest, PitchModeSnapshot)
{
    probe().pitch().getSlider (1).setValue (50.0, juce::sendNotificationSync);
    // The slider was moved with nothing selected and so changed all notes; the click then selects
    // only note 1, which leaves a selected and an unselected box to compare.
    EditorPress (*editor, centreOf (1)).release();
    // The faint waveform comes from a thumbnail that loads in the background.
    ASSERT_TRUE (nq::test::waitUntil ([this] { return probe().hasWaveform(); }));
    auto image = nq::test::paintComponent (*editor);
    EXPECT_TRUE (nq::test::saveSnapshot (image, "SampleEditorPitch"));
    // Both samples are taken 8 px in and 3 px down from the corner of their box, so the two
    // colours come from matching spots.
    const auto selected =
        image.getPixelAt (probe().pitch().getNoteBounds (1).getX() + 8, probe().pitch().getNoteBounds (1).getY() + 3);
    const auto other =
        image.getPixelAt (probe().pitch().getNoteBounds (0).getX() + 8, probe().pitch().getNoteBounds (0).getY() + 3);
    EXPECT_GT (selected.getFloatBlue(), other.getFloatBlue()) << "a selected note is drawn stronger";
}
} // namespace
