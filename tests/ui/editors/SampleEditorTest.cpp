/*
 * Covers the sample editor's view arithmetic, its Edit mode and the state of its controls. Static
 * functions are checked with tables of numbers; the other tests import a generated clip, show it,
 * and act through mouse events, buttons or direct calls. A process runs through the clip service,
 * which gives the clip another file and adds an undo step, and the editor re-reads the clip when
 * it is notified. Button clicks and such notifications travel as messages, so the message loop has
 * to run before the result is read. The waveform spans 1000 px from x 4, which the pixel positions
 * below rely on.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/te/model/WaveAudioClip.h"
#include "nq/ui/window/MenuSeam.h"

#include "MenuOutline.h"
#include "MouseGestures.h"
#include "SampleEditorFixture.h"
#include "nq/test/Snapshots.h"

#include "nq/test/LogCapture.h"
#include "nq/test/WaitUntil.h"

namespace
{
using nq::test::EditorPress;
using nq::test::messageOf;
using nq::ui::SampleEditor;
namespace fixtures = nq::test::sampleFixtures;
using Mode = SampleEditor::Mode;
using Process = nq::services::ClipService::AudioProcess;

using SampleEditorEditTest = nq::test::SampleEditorTest;

/** The peak of a file's first channel over [from, to) seconds. */
float peakOf (const juce::File& file, double from, double to)
{
    // Opens the file afresh, so the result is what is on disk and not what the editor holds. The
    // result -1 marks a file that cannot be read, as a real peak is never negative.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return -1.0f;
    const auto start = (juce::int64) (from * reader->sampleRate);
    const auto count = (int)((to - from) * reader->sampleRate);
    juce::AudioBuffer<float> buffer (1, count);
    // One channel is enough: the two flags ask for the left channel and leave out the right.
    reader->read (&buffer, 0, count, start, true, false);
    return buffer.getMagnitude (0, 0, count);
}

TEST (SampleEditorView, ZoomKeepsTheAnchorAndStaysInsideTheClip)
{
    struct Case
    {
        SampleEditor::View view;
        double factor, anchor, clipLength;
        double start, length;
    };
    // The anchor keeps its relative place: in a view from 6 s to 10 s zoomed by 0.5 around 9.5,
    // the 3.5 s before it become 1.75, so the start is 7.75. Zooming 8 s to 10 s out by 2 would
    // start at 9.5 - 3 = 6.5 and end at 10.5, so the start moves to 6. The last row asks for 16 s
    // and gets the clip's 10.
    const Case cases[] {
        { { 0.0, 0.01 }, 0.5, 0.005, 0.004, 0.0, 0.005 }, // a 0.004 s clip: in stops at 0.005 s
        { { 0.0, 0.005 }, 0.5, 0.0025, 0.004, 0.0, 0.005 },
        { { 0.0, 0.005 }, 2.0, 0.0025, 0.004, 0.0, 0.01 }, // and out at 0.01 s, starting at 0
        { { 2.0, 4.0 }, 0.5, 4.0, 10.0, 3.0, 2.0 }, // the centre stays
        { { 6.0, 4.0 }, 0.5, 9.5, 10.0, 7.75, 2.0 },
        { { 8.0, 2.0 }, 2.0, 9.5, 10.0, 6.0, 4.0 }, // the start is pulled back so the view ends at the clip's end
        { { 0.0, 4.0 }, 4.0, 2.0, 10.0, 0.0, 10.0 },
    };
    for (const auto& c : cases)
    {
        const auto view = SampleEditor::zoomedView (c.view, c.factor, c.anchor, c.clipLength);
        EXPECT_NEAR (view.start, c.start, 1e-12) << c.view.start << " " << c.factor << " " << c.anchor;
        EXPECT_NEAR (view.length, c.length, 1e-12) << c.view.start << " " << c.factor << " " << c.anchor;
    }
}

TEST (SampleEditorView, TimeAxisStepsAreAtLeastSixtyPixelsApart)
{
    // At 60 px for a second the one-second step is exactly 60 px wide, so the limit itself is
    // allowed.
    EXPECT_DOUBLE_EQ (SampleEditor::timeAxisStep (10.0, 600), 1.0); // 0.1, 0.2 and 0.5 s would be 6, 12 and 30 px apart
    EXPECT_DOUBLE_EQ (SampleEditor::timeAxisStep (1.0, 600), 0.1);
    // Here 0.001 s is already 120 px wide, and a finer step would fit too if the base could shrink
    // further.
    EXPECT_DOUBLE_EQ (SampleEditor::timeAxisStep (0.005, 600), 0.001) << "the base is never below a millisecond";
    // At one pixel for a second no step reaches 60 px except the fallback, which is 1000 * 0.1 s.
    EXPECT_DOUBLE_EQ (SampleEditor::timeAxisStep (10.0, 10), 100.0) << "nothing fits: a thousand times the base";
}

TEST_F (SampleEditorEditTest, ATinyClipFitsInATenthOfASecondAndZoomStopsAtItsLimits)
{
    show (importClip ("Tiny.wav", 0.004, fixtures::tone));
    ASSERT_TRUE (editor->currentClip().has_value());
    // The view is longer than the clip itself: 0.01 s is the least that fitting shows.
    EXPECT_DOUBLE_EQ (probe().getViewLength(), 0.01);
    probe().getZoomInButton().triggerClick();
    probe().getZoomInButton().triggerClick();
    // Both clicks are still waiting as messages and are carried out in this one run of the loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_DOUBLE_EQ (probe().getViewLength(), 0.005);
    // Eight times 0.005 s would be 0.04 s; the view stops at 0.01 s, the same length as after
    // fitting.
    editor->zoom (8.0, 0.0);
    EXPECT_DOUBLE_EQ (probe().getViewLength(), 0.01);
    EXPECT_DOUBLE_EQ (probe().getViewStart(), 0.0);
}

TEST_F (SampleEditorEditTest, WheelScrollsByThirtyPercentAndCtrlWheelZoomsAroundTheMouse)
{
    show (importClip ("Ten.wav", 10.0, fixtures::tone));
    // The point lies 500 px into the 1000 px wide waveform, so over a 10 s view the mouse stands
    // on 5 s.
    const auto at = juce::Point<int> (504, 200);
    auto wheel = [this, at] (float delta, juce::ModifierKeys mods)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = delta;
        // The event is built by hand and passed straight to the editor, so neither the real mouse
        // nor its position plays a part.
        editor->mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, editor.get(), editor.get(),
                                                  juce::Time::getCurrentTime(), at.toFloat(),
                                                  juce::Time::getCurrentTime(), 0, false),
                                details);
    };
    wheel (1.0f, juce::ModifierKeys::ctrlModifier); // zoom in around 5 s
    EXPECT_DOUBLE_EQ (probe().getViewLength(), 8.0);
    // One notch shortens 10 s to 8 s, and the 5 s in front of the mouse shrink to 4, so the view
    // starts at 1 s.
    EXPECT_DOUBLE_EQ (probe().getViewStart(), 1.0);
    wheel (-0.25f, {});
    EXPECT_NEAR (probe().getViewStart(), 1.0 + 0.25 * 8.0 * 0.3, 1e-9);
    // From 1.6 s a whole notch would move the view by 2.4 s to 4 s, past the last possible start
    // of 10 - 8 = 2 s.
    wheel (-1.0f, {});
    EXPECT_DOUBLE_EQ (probe().getViewStart(), 2.0) << "stops at clip length - view length";
    wheel (4.0f, {});
    EXPECT_DOUBLE_EQ (probe().getViewStart(), 0.0);
    // Turning back by one notch reaches the full length of the clip, which is also the upper
    // limit.
    wheel (-1.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_DOUBLE_EQ (probe().getViewLength(), 10.0);
}

// The ruler above the waveform shows project time; a clip that starts later must still put
// every time on the same x in both, however far the view is zoomed or scrolled.
TEST_F (SampleEditorEditTest, RulerAndWaveformShareOneTimeAxis)
{
    // The start is not 0, so mixing up clip time and project time shows as an error of 3 s.
    constexpr double clipStart = 3.0;
    show (importClip ("Ten.wav", 10.0, fixtures::tone, clipStart));
    auto& ruler = probe().getRuler();
    // The ruler gets both conversions from the editor, and they must be set before anything below
    // calls them.
    ASSERT_TRUE (ruler.xToSeconds && ruler.secondsToX);
    const int left = editor->waveformArea().getX();
    const int width = editor->waveformArea().getWidth();
    ASSERT_EQ (ruler.getWidth(), width);

    struct View
    {
        double factor, anchor; // a zoom applied to the view before it
    };
    // The zooms build on each other: the view is 10 s, 2.5 s, 1.25 s and at last 0.125 s long.
    // Many of the tested times then lie outside the view, and the two axes must agree there as
    // well.
    for (const auto& view : std::vector<View> { { 1.0, 0.0 }, { 0.25, 6.0 }, { 0.5, 9.5 }, { 0.1, 0.3 } })
    {
        editor->zoom (view.factor, view.anchor);
        for (const double clipSeconds : { 0.0, 0.37, 2.5, 6.125, 9.99 })
        {
            const auto rulerX = ruler.secondsToX (clipStart + clipSeconds);
            // The ruler counts x from its own left edge and the editor from its own, hence the
            // subtraction of left.
            EXPECT_NEAR (rulerX, editor->xForSeconds (clipSeconds) - left, 1.0)
                << clipSeconds << " s of the clip, view from " << probe().getViewStart();
        }
        // The reverse direction is compared exactly, as both sides turn the same x into seconds;
        // the last column of the area is included.
        for (const int x : { 0, 17, width / 2, width - 1 })
            EXPECT_NEAR (ruler.xToSeconds (x), clipStart + editor->secondsAtX (left + x), 1e-9) << "x " << x;
        EXPECT_NEAR (ruler.xToSeconds (0.0), clipStart + probe().getViewStart(), 1e-9);
        EXPECT_NEAR (ruler.xToSeconds (width), clipStart + probe().getViewStart() + probe().getViewLength(), 1e-9);
    }
}

TEST_F (SampleEditorEditTest, InformationLineShowsLengthAndSelectionWithThreeDecimals)
{
    const auto id = importClip ("Ten.wav", 10.0, fixtures::tone);
    show (id);
    const auto clip = *editor->currentClip();
    const auto head = clip.name + "  |  " + clip.file.getFileName() + "  |  Length 10.000 s  |  ";
    EXPECT_EQ (probe().getInfoLabel().getText(),
               head + "Drag to select a section; without a selection everything applies to the whole clip");

    // 1000 px for 10 s: x 154 is 1.5 s, x 229 is 2.25 s.
    EditorPress press (*editor, { 229, 200 });
    // The drag goes from right to left, so the text also shows that the two ends are put in order.
    press.dragTo ({ 154, 210 });
    press.release();
    ASSERT_TRUE (probe().hasRangeSelection());
    EXPECT_EQ (probe().getInfoLabel().getText(), head + "Selection 1.500 s to 2.250 s");
}

TEST_F (SampleEditorEditTest, SmallDragsAndPressesOutsideTheAreaSelectNothing)
{
    show (importClip ("Ten.wav", 10.0, fixtures::tone));
    editor->zoom (0.01, 0.0); // 0.1 ms a pixel
    // The points lie above, below and to the right of the waveform. The last one is dragged back
    // into the waveform, which must not start a selection either: the place of the press decides.
    for (auto outside : { juce::Point<int> (300, 50), juce::Point<int> (300, 390), juce::Point<int> (1005, 200) })
    {
        EditorPress press (*editor, outside);
        press.dragTo (outside.translated (-200, 0));
        press.release();
        EXPECT_FALSE (probe().hasRangeSelection()) << outside.toString();
    }
    {
        EditorPress press (*editor, { 300, 200 });
        press.dragTo ({ 302, 198 });
        press.release();
        EXPECT_FALSE (probe().hasRangeSelection()) << "2 px is still a click";
    }
    {
        EditorPress press (*editor, { 300, 200 });
        // 40 px are 4 ms, so there is a selection while the button is held. Going back to 3 px
        // leaves 0.3 ms, which is more than a click but shorter than the least section.
        press.dragTo ({ 340, 200 });
        EXPECT_TRUE (probe().hasRangeSelection());
        press.dragTo ({ 303, 200 });
        press.release();
        EXPECT_FALSE (probe().hasRangeSelection()) << "shorter than 1 ms: dropped on release";
    }
}

TEST_F (SampleEditorEditTest, GainMenuOffersSevenGainsAndAppliesTheChosenOneToTheSelectionOrTheClip)
{
    const auto id = importClip ("Line.wav", 1.5, fixtures::melody);
    show (id);
    juce::StringArray outline;
    // The handler below reads this variable by reference each time a menu opens, so changing it
    // later changes the next choice.
    int answer = 7;
    // Takes the place of the real popup for as long as it lives: it notes the items and replies at
    // once, so no window has to be clicked.
    nq::ui::ScopedMenuHandler handler (
        [&] (juce::PopupMenu menu, const juce::PopupMenu::Options&, nq::ui::MenuReply reply)
        {
            outline = nq::test::outlineOf (menu);
            reply (answer);
        });
    const auto original = editor->currentClip()->file;

    // 0.1 s to 0.3 s: inside the first note; the second stays as it was.
    EditorPress press (*editor, { 4 + (int)(0.1 / 1.5 * 1000) + 1, 200 });
    // The division for the start is cut to 66 px, and the added pixel makes it 67, or 0.1005 s, so
    // the section does not begin before 0.1 s.
    press.dragTo ({ 4 + (int)(0.3 / 1.5 * 1000), 200 });
    press.release();
    probe().getAmplifyButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // The number after # is the item's id, so the answer 7 picks -12 dB.
    EXPECT_EQ (outline, juce::StringArray ({ "[Amplify section]", "+6 dB #1", "+3 dB #2", "+1 dB #3", "-1 dB #4",
                                             "-3 dB #5", "-6 dB #6", "-12 dB #7" }));
    EXPECT_EQ (undoNames().strings.getLast(), "Amplify");
    const auto processed = editor->currentClip()->file;
    ASSERT_NE (processed, original) << "the editor re-read the clip after the service's notification";
    // -12 dB is a factor of about 0.25.
    const float factor = std::pow (10.0f, -12.0f / 20.0f);
    // The measured stretch keeps 50 ms away from both ends of the section, so its edges do not
    // affect the peak. The next check measures outside the section and must find the old level.
    EXPECT_NEAR (peakOf (processed, 0.15, 0.25), peakOf (original, 0.15, 0.25) * factor, 0.01f);
    EXPECT_NEAR (peakOf (processed, 0.6, 0.8), peakOf (original, 0.6, 0.8), 0.001f);

    // Without a selection the whole clip; a dismissed menu does nothing.
    editor->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 300.0f, 200.0f },
                                         juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                         editor.get(), editor.get(), juce::Time::getCurrentTime(), { 300.0f, 200.0f },
                                         juce::Time::getCurrentTime(), 1, false));
    ASSERT_FALSE (probe().hasRangeSelection());
    const auto steps = undoNames().size();
    // 0 is what a popup menu reports when it is closed without a choice.
    answer = 0;
    probe().getAmplifyButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (outline[0], "[Amplify whole clip]");
    EXPECT_EQ (undoNames().size(), steps);
    answer = 7;
    probe().getAmplifyButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (undoNames().size(), steps + 1);
    const auto whole = editor->currentClip()->file;
    // This stretch was outside the first section, so it has been lowered once and is compared with
    // the original times one factor.
    EXPECT_NEAR (peakOf (whole, 0.6, 0.8), peakOf (original, 0.6, 0.8) * factor, 0.01f);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (SampleEditorEditTest, ControlsFollowWhetherTheClipCanBeEdited)
{
    const auto plain = importClip ("Plain.wav", 2.0, fixtures::tone);
    // The clips are 2 s long and start 3 s apart, so they do not overlap on the track.
    const auto reversed = importClip ("Reversed.wav", 2.0, fixtures::tone, 3.0);
    const auto tempo = importClip ("Tempo.wav", 2.0, fixtures::melody, 6.0);
    const auto warped = importClip ("Warped.wav", 2.0, fixtures::tone, 9.0);
    ASSERT_TRUE (services->clips.setClipsReversed ({ reversed }, true));
    ASSERT_TRUE (services->clips.setFollowsTempo ({ tempo }, true, 120.0));
    ASSERT_TRUE (services->audioEdit.setWarpMarkers (warped, { { 1.0, 1.2 }, { 2.0, 2.0 } }));

    const juce::String cannotEdit ("Editing only works when the clip does not follow the tempo and plays forwards");
    struct Case
    {
        juce::String id;
        bool editEnabled, warpEnabled;
        juce::String lineEnd;
    };
    // Reversing blocks both kinds of editing, following the tempo blocks only the edits to the
    // material, and so does a warp, which stays editable itself. Each case also names the end of
    // the information line that tells the user why.
    const Case cases[] {
        { plain, true, true, "whole clip" },
        { reversed, false, false, cannotEdit },
        { tempo, false, true, cannotEdit },
        { warped, false, true, "Remove the warp before editing the material" },
    };
    for (const auto& c : cases)
    {
        // The clip is shown first and the mode switched after it, so each case passes through both
        // modes with the same clip.
        show (c.id);
        editor->setMode (Mode::Edit);
        for (int i = 0; i < nq::ui::SampleEditorProbe::numEditButtons; ++i)
            EXPECT_EQ (probe().getEditButton (i).isEnabled(), c.editEnabled) << c.id << " " << i;
        EXPECT_TRUE (probe().getInfoLabel().getText().endsWith (c.lineEnd)) << probe().getInfoLabel().getText();

        editor->setMode (Mode::Warp);
        EXPECT_EQ (probe().warp().getFindAttacksButton().isEnabled(), c.warpEnabled) << c.id;
        EXPECT_EQ (probe().warp().getSensitivitySlider().isEnabled(), c.warpEnabled) << c.id;
        // Removing needs an existing warp, so the button follows the markers and not the other two
        // warp controls.
        EXPECT_EQ (probe().warp().getRemoveWarpButton().isEnabled(), c.id == warped) << c.id;
    }

    // Pitch controls need a forwards clip with notes: the tempo-following melody has them.
    editor->setMode (Mode::Pitch);
    show (tempo);
    EXPECT_GT (probe().pitch().getNumNotes(), 0);
    EXPECT_TRUE (probe().pitch().getSlider (0).isEnabled());
    EXPECT_TRUE (probe().pitch().getResetNotesButton().isEnabled());
    show (reversed);
    EXPECT_FALSE (probe().pitch().getSlider (0).isEnabled());
    EXPECT_FALSE (probe().pitch().getResetNotesButton().isEnabled());
    // Only the controls that change notes are switched off; the label and the audition button stay
    // usable on a reversed clip.
    EXPECT_TRUE (probe().pitch().getLabel (0).isEnabled());
    EXPECT_TRUE (probe().pitch().getAuditionButton().isEnabled());
}

TEST_F (SampleEditorEditTest, EveryProcessIsOneNamedUndoStepAndFailuresOnlyReachOnError)
{
    const auto id = importClip ("Ten.wav", 2.0, fixtures::tone);
    show (id);
    // The capture starts before the first process, so the check at the end covers the successful
    // ones as well.
    nq::test::LogCapture log;
    const std::pair<int, juce::String> buttons[] {
        { 0, "Silence" },  { 2, "Normalize section" }, { 3, "Fade-in" },
        { 4, "Fade-out" }, { 5, "Reverse section" },   { 6, "Invert phase" }
    };
    for (const auto& [button, name] : buttons)
    {
        // The count is taken again for each button, so one process adding two steps or none is
        // found at that button.
        const auto steps = undoNames().size();
        probe().getEditButton (button).triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (undoNames().size(), steps + 1) << name;
        EXPECT_EQ (undoNames().strings.getLast(), name);
    }
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    // A reversed clip cannot be processed: the service's message goes to onError, nothing is logged.
    ASSERT_TRUE (services->clips.setClipsReversed ({ id }, true));
    const auto steps = undoNames().size();
    // The edit buttons are disabled for a reversed clip, so the process is called directly to
    // reach the service's refusal.
    editor->apply (Process::silence, 0.0f);
    ASSERT_EQ (errors.size(), 1);
    EXPECT_FALSE (errors[0].isEmpty());
    // A refused process must not leave a step that undoes nothing.
    EXPECT_EQ (undoNames().size(), steps);
    EXPECT_EQ (log.take(), juce::String());
}

TEST_F (SampleEditorEditTest, WithoutAnAudioClipTheEditorShowsItsHintAndIgnoresInput)
{
    // No clip has been shown yet, so this is the state of a newly built editor.
    EXPECT_FALSE (editor->currentClip().has_value());
    EXPECT_FALSE (probe().getRuler().isVisible());
    EXPECT_FALSE (probe().getEditButton (0).isEnabled());
    EXPECT_EQ (probe().getInfoLabel().getText(), juce::String());

    const auto id = importClip ("Ten.wav", 10.0, fixtures::tone);
    show (id);
    EXPECT_TRUE (probe().getRuler().isVisible());
    editor->zoom (0.5, 5.0);

    // The clip disappears: the editor turns back into its empty state.
    ASSERT_TRUE (services->clips.deleteClip (id));
    // The editor learns of the deletion through a message, so it still holds the old clip until
    // the pending ones are delivered.
    nq::test::deliverPendingMessages();
    EXPECT_FALSE (editor->currentClip().has_value());
    EXPECT_FALSE (probe().getRuler().isVisible());
    const auto steps = undoNames().size();
    // Neither call has a clip to work on: the process adds no undo step and, as the last check
    // confirms, reports no error.
    editor->apply (Process::silence, 0.0f);
    editor->zoom (0.5, 1.0);
    EXPECT_EQ (undoNames().size(), steps);
    editor->zoomToFit();
    EXPECT_DOUBLE_EQ (probe().getViewStart(), 0.0);
    // Without a clip the view falls back to one second from 0, so its length is never zero.
    EXPECT_DOUBLE_EQ (probe().getViewLength(), 1.0);
    const auto image = nq::test::paintComponent (*editor);
    nq::test::saveSnapshot (image, "SampleEditorEmpty");
    // The searched region is the middle three fifths of the width and half of the height.
    const auto middle = image.getBounds()
                            .reduced (image.getWidth() / 5, 0)
                            .withSizeKeepingCentre (image.getWidth() * 3 / 5, image.getHeight() / 2);
    EXPECT_TRUE (nq::test::hasColourNear (image, middle, nq::plugins::ui::theme::textSecondary, 16))
        << "the hint is written in the middle";
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (SampleEditorEditTest, EditModeSnapshot)
{
    const auto id = importClip ("Clicks.wav", 4.0, fixtures::click);
    show (id);
    // 4 s over 1000 px make 250 px a second, so the drag selects from 1 s to 2 s. Of the two
    // pixels compared at the end, 400 lies inside this band and 700 outside.
    EditorPress press (*editor, { 4 + 250, 200 });
    press.dragTo ({ 4 + 500, 200 });
    press.release();
    // The thumbnail loads in the background and repaints the editor when ready.
    juce::Image image;
    const auto area = editor->waveformArea();
    ASSERT_TRUE (nq::test::waitUntil (
        [&]
        {
            image = nq::test::paintComponent (*editor);
            // The searched box covers 50 to 80 px, or 0.2 s to 0.32 s, and the click stands at
            // 62.5 px. The editor is painted anew on each attempt, since an earlier picture would
            // never gain the waveform.
            return nq::test::hasColourNear (image, { area.getX() + 50, area.getCentreY() - 30, 30, 20 },
                                            nq::plugins::ui::theme::accent);
        }))
        << "the first click at 0.25 s is drawn in the accent colour";
    EXPECT_TRUE (nq::test::saveSnapshot (image, "SampleEditorEdit"));
    // The selection band tints the waveform area's background.
    EXPECT_NE (image.getPixelAt (area.getX() + 400, area.getY() + 20),
               image.getPixelAt (area.getX() + 700, area.getY() + 20));
}
} // namespace
