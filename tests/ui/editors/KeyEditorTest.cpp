/*
 * Drives a whole key editor through the fixture's makeEditor, setClip and probe(), which hands out
 * the editor's child components, and compares their state with the clip behind them. Edits go in
 * through mouse clicks, combo box choices and button callbacks, and results are read back from the
 * clip snapshot, the step-input service or a painted image. Some effects arrive through the
 * message queue, so those tests call deliverPendingMessages before they look. The layout checks
 * work in pixels and rest on rows 12 px high with note 127 at the top.
 */
#include "KeyEditorTestSupport.h"
#include "MouseGestures.h"
#include "nq/test/Snapshots.h"
#include "nq/test/LogCapture.h"
#include "nq/plugins/ui/Theme.h"

namespace
{
using nq::test::KeyEditorTest;
using nq::services::EditableNote;
namespace theme = nq::plugins::ui::theme;

TEST_F (KeyEditorTest, ANewEditorShowsOnlyTheToolRowWithItsStartChoices)
{
    makeEditor();
    EXPECT_TRUE (editor->getClipId().isEmpty());
    EXPECT_FALSE (probe().getViewport().isVisible());
    EXPECT_FALSE (probe().getRuler().isVisible());
    EXPECT_FALSE (probe().getVelocityLane().isVisible());
    EXPECT_FALSE (probe().getLaneButton().isVisible());
    EXPECT_FALSE (probe().getArticulationLane().isVisible());
    EXPECT_FALSE (probe().getExpressionMapBox().isVisible());
    EXPECT_TRUE (probe().getStepButton().isVisible()) << "a step-input service exists";
    EXPECT_FALSE (probe().getStepBackButton().isVisible());
    EXPECT_TRUE (probe().getDrawButton().getToggleState());
    EXPECT_FALSE (probe().getSelectButton().getToggleState());
    EXPECT_EQ (probe().getGrid().getTool(), nq::ui::Tool::draw);
    EXPECT_EQ (probe().getGridBox().getText(), "1/16");
    EXPECT_EQ (probe().getLengthBox().getText(), "Grid");
    EXPECT_EQ (probe().getChordTypeBox().getText(), "Triad");
    EXPECT_EQ (probe().getInversionBox().getText(), "Root position");
    EXPECT_TRUE (probe().getAuditionButton().getToggleState());
    // A beat is a quarter note here, so 1/16 gives 0.25 beats; the length choice "Grid" makes new
    // notes take the same value.
    EXPECT_DOUBLE_EQ (editor->currentGridBeats(), 0.25);
    EXPECT_DOUBLE_EQ (editor->currentNoteLengthBeats(), 0.25);
    const auto empty = nq::test::paintComponent (*editor);
    EXPECT_TRUE (nq::test::saveSnapshot (empty, "key-editor-empty"));
    for (juce::Component* drawn : { static_cast<juce::Component*> (&probe().getDrawButton()),
                                    static_cast<juce::Component*> (&probe().getGridBox()),
                                    static_cast<juce::Component*> (&probe().getLengthBox()) })
        EXPECT_GT (nq::test::inkShare (empty, editor->getLocalArea (drawn, drawn->getLocalBounds())), 0.02)
            << drawn->getName() << ": the tool row is drawn";

    editor.reset();
    makeEditor (false);
    EXPECT_FALSE (probe().getStepButton().isVisible()) << "no step-input service";
    // The expression-map box is hidden without a clip in the first editor too, so the check says
    // something about the absent service only once a clip is open.
    editor->setClip (clipId);
    EXPECT_FALSE (probe().getExpressionMapBox().isVisible()) << "no expression-map service";
}

TEST_F (KeyEditorTest, OpeningAClipShowsNote72AtTheTopAndLaysThePartsOutInOrder)
{
    ASSERT_TRUE (clips->addNotes (clipId, { { 0, 72, 0.0, 1.0, 100, {} }, { 0, 67, 1.0, 1.0, 60, {} } }, "Setup"));
    makeEditor();
    editor->setClip (clipId);
    EXPECT_EQ (editor->getClipId(), clipId);
    // Note 72 lies 127 - 72 = 55 rows below the top row, and 55 rows of 12 px give 660.
    EXPECT_EQ (probe().getViewport().getViewPositionY(), 660);
    EXPECT_EQ (probe().getGrid().noteNumberAt (probe().getViewport().getViewPositionY()), 72);
    EXPECT_TRUE (probe().getClipLabel().getText().endsWith ("  (2 notes)")) << probe().getClipLabel().getText();
    EXPECT_EQ (probe().getKeyLabel().getText(), "C Major");

    editor->addControllerLane (64);
    auto& lane = *probe().getControllerLanes().front();
    EXPECT_EQ (probe().getRuler().getBounds(), juce::Rectangle<int> (56, 30, 1400 - 56, 30));
    EXPECT_EQ (probe().getViewport().getY(), 60);
    // Lanes stack up from the bottom edge at 72 px each: the controller lane starts at 700 - 72 =
    // 628 and the velocity lane at 556. The velocity lane keeps the ruler's left edge at 56, while
    // the controller lane runs from 0 across the full width. The viewport takes what is left
    // between 60 and 556.
    EXPECT_EQ (probe().getVelocityLane().getBounds(), juce::Rectangle<int> (56, 700 - 72 - 72, 1400 - 56, 72));
    EXPECT_EQ (lane.getBounds(), juce::Rectangle<int> (0, 700 - 72, 1400, 72));
    EXPECT_EQ (probe().getViewport().getBottom(), probe().getVelocityLane().getY());
    EXPECT_TRUE (lane.isVisible());

    // Ctrl with the wheel up zooms in by 1.2, a horizontal turn zooms out.
    const auto ppb = probe().getGrid().getPixelsPerBeat();
    const auto now = juce::Time::getCurrentTime();
    // Calls the editor's handler directly with a hand-made event, so no window or real pointer is
    // involved. commandModifier is Ctrl on Windows and Linux and Cmd on macOS.
    auto wheel = [&] (float dx, float dy)
    {
        juce::MouseWheelDetails details { dx, dy, false, false, false };
        editor->mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {},
                                                  juce::ModifierKeys::commandModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                  editor.get(), editor.get(), now, {}, now, 0, false),
                                details);
    };
    wheel (0.0f, 0.5f);
    EXPECT_DOUBLE_EQ (probe().getGrid().getPixelsPerBeat(), ppb * 1.2);
    // Zooming out undoes the step before, but multiplying by 1.2 and going back may leave a
    // rounding error, hence the tolerance.
    wheel (0.5f, 0.0f);
    EXPECT_NEAR (probe().getGrid().getPixelsPerBeat(), ppb, 1e-9);
}

TEST_F (KeyEditorTest, TheGridLengthFollowsTheGridBox)
{
    makeEditor();
    editor->setClip (clipId);
    choose (probe().getGridBox(), "1/8");
    EXPECT_DOUBLE_EQ (probe().getGrid().getGridBeats(), 0.5);

    nq::test::LaneMouse mouse (probe().getGrid());
    const auto ppb = probe().getGrid().getPixelsPerBeat();
    // The y value is the middle of a pitch's row: for 60 it is 12 * 67 + 6 = 810. The three clicks
    // use different pitches and beats so that no click lands on a note drawn earlier.
    mouse.click ({ (int)(1.2 * ppb), 12 * (127 - 60) + 6 });
    choose (probe().getGridBox(), "1/4");
    mouse.click ({ (int)(2.2 * ppb), 12 * (127 - 62) + 6 });
    // The grid is still 1/4, or 1.0 beat, so the third note's 0.25 shows that a fixed length
    // choice overrides the grid.
    choose (probe().getLengthBox(), "1/16");
    mouse.click ({ (int)(3.2 * ppb), 12 * (127 - 64) + 6 });

    std::vector<std::pair<int, double>> lengths;
    for (const auto& n : snapshot().notes)
        lengths.emplace_back (n.pitch, n.lengthBeats);
    std::sort (lengths.begin(), lengths.end());
    EXPECT_EQ (lengths, (std::vector<std::pair<int, double>> { { 60, 0.5 }, { 62, 1.0 }, { 64, 0.25 } }));
    EXPECT_DOUBLE_EQ (stepInput->getStepBeats(), 0.25) << "the length box sets the step length";
}

TEST_F (KeyEditorTest, LanesComeAsSustainModWheelPitchBendThenAftertouchAndGoOnceByTheirButton)
{
    makeEditor();
    editor->setClip (clipId);
    auto types = [this]
    {
        std::vector<int> result;
        for (const auto& lane : probe().getControllerLanes())
            result.push_back (lane->getControllerType());
        return result;
    };
    for (int i = 0; i < 5; ++i)
        probe().getLaneButton().onClick();
    EXPECT_EQ (types(), (std::vector<int> { 64, 1, 4101, 4103, 4103 }));

    // This reference is used twice before any message is delivered, which works because the lane
    // outlives its own callback. The second press must not take a further lane with it: five lanes
    // become four, not three.
    auto& remove = probe().getControllerLanes()[1]->getRemoveButton();
    remove.onClick();
    remove.onClick();
    EXPECT_EQ (types().size(), 5u) << "removed later, never inside the lane's own callback";
    nq::test::deliverPendingMessages();
    EXPECT_EQ (types(), (std::vector<int> { 64, 4101, 4103, 4103 }));

    // Messages are delivered inside the loop because back() would otherwise return the same lane
    // again, and two presses on one lane remove it once.
    for (int i = 0; i < 2; ++i)
    {
        probe().getControllerLanes().back()->getRemoveButton().onClick();
        nq::test::deliverPendingMessages();
    }
    EXPECT_EQ (types(), (std::vector<int> { 64, 4101 }));
    // The next type depends on how many lanes are open, not on which types are missing. With 64
    // and 4101 open the third choice comes up, so 4101 is there twice.
    probe().getLaneButton().onClick();
    EXPECT_EQ (types().back(), 4101) << "with two lanes open the next is pitch bend";
}

TEST_F (KeyEditorTest, ADeletedClipFallsBackToTheHelpTextWithoutAnError)
{
    makeEditor();
    editor->setClip (clipId);
    editor->addControllerLane (64);
    nq::test::LogCapture log;
    ASSERT_TRUE (clipService->deleteClip (clipId));
    // The editor learns of the deletion through the message queue; before this call it may still
    // show the old clip.
    nq::test::deliverPendingMessages();
    EXPECT_TRUE (editor->getClipId().isEmpty());
    EXPECT_FALSE (probe().getViewport().isVisible());
    // The controller lane is hidden but stays in the list, so front() is still valid without a
    // clip.
    EXPECT_FALSE (probe().getControllerLanes().front()->isVisible());
    EXPECT_TRUE (probe().getClipLabel().getText().isEmpty());
    EXPECT_TRUE (errors.isEmpty());
    EXPECT_FALSE (log.take().contains ("Key Editor: "));
}

TEST_F (KeyEditorTest, StepInputStopsForAnotherClipAndStaysForTheSame)
{
    const auto other = newClip (*keysTrack, 4.0);
    makeEditor();
    editor->setClip (clipId);
    editor->toggleStepInput();
    ASSERT_EQ (stepInput->getClipId(), clipId);
    EXPECT_TRUE (probe().getStepButton().getToggleState());
    EXPECT_TRUE (probe().getRestButton().isVisible());

    // Opening the clip that is already open must not count as a change, or a repeated setClip
    // would end the user's step input.
    editor->setClip (clipId);
    EXPECT_EQ (stepInput->getClipId(), clipId) << "the same clip again";
    editor->setClip (other);
    EXPECT_FALSE (stepInput->isActive()) << "another clip";
    EXPECT_FALSE (probe().getStepButton().getToggleState());
    EXPECT_FALSE (probe().getRestButton().isVisible());
}

TEST_F (KeyEditorTest, SnapshotWithNotesAndLanes)
{
    // The pitches run 60, 65, 70, 61, 66, 71, 62, 67, and the velocities rise from 40 to 124,
    // staying below the limit of 127.
    std::vector<EditableNote> notes;
    for (int i = 0; i < 8; ++i)
        notes.push_back ({ 0, 60 + (i * 5) % 14, i * 0.5, 0.5, 40 + i * 12, {} });
    ASSERT_TRUE (clips->addNotes (clipId, notes, "Setup"));
    ASSERT_TRUE (
        controllers->replaceControllerEvents (clipId, 64, 0.0, 4.0, { { 0.0, 127 }, { 1.5, 0 }, { 2.0, 127 } }));
    ASSERT_TRUE (controllers->replaceControllerEvents (clipId, 4101, 0.0, 4.0,
                                                       { { 0.0, 8192 }, { 1.0, 12000 }, { 2.5, 3000 } }));
    makeEditor();
    editor->setSize (1100, 640);
    editor->setClip (clipId);
    editor->addControllerLane (64);
    editor->addControllerLane (4101);
    // Puts note 76 at the top edge. The highest note, 71, is then 60 px down and the lowest, 60,
    // is 192 px down, so the whole phrase is in view above the lanes.
    probe().getViewport().setViewPosition (0, 12 * (127 - 76));
    probe().getGrid().selectAll();
    probe().getRuler().setPlayheadSeconds (0.75);
    const auto shot = nq::test::paintComponent (*editor);
    EXPECT_TRUE (nq::test::saveSnapshot (shot, "key-editor-notes-lanes"));

    auto& grid = probe().getGrid();
    const auto firstNote = editor->getLocalArea (&grid, grid.rectForNote (notes[1])).reduced (2);
    ASSERT_TRUE (editor->getLocalBounds().contains (firstNote));
    // The first image was taken with all notes selected. Clearing the selection and painting again
    // must change pixels inside the note, which shows that selection is visible and not just
    // stored.
    grid.getEditing().setSelection ({});
    EXPECT_GT (nq::test::countChangedPixels (shot, nq::test::paintComponent (*editor), firstNote), 0)
        << "a selected note in view";
    ASSERT_EQ (probe().getControllerLanes().size(), 2u);
    auto& sustain = *probe().getControllerLanes()[0];
    // A 3 x 3 px square around the point at beat 0 with value 127, the first event written to the
    // sustain lane above.
    const auto firstPoint = editor->getLocalArea (
        &sustain, juce::Rectangle<int> (sustain.xForBeat (0.0) - 1, sustain.yForValue (127) - 1, 3, 3));
    EXPECT_TRUE (nq::test::hasColourNear (shot, firstPoint, theme::accent, 2)) << "the sustain lane's first point";
}
} // namespace
