/*
 * Tests zooming, scrolling and painting in the arrangement view through its zoom calls, mouse
 * wheel and drag gestures, and file drags. Most tests add their tracks first, call openView() and
 * then pick a known state with setMapping(). One shared value ties them together: the time mapping
 * (start in seconds and pixels per second), against which the ruler, the scroll bar and the
 * overview are checked. Painting is judged by pixels sampled from component snapshots, some of
 * which are also saved as pictures. Where the view updates later, settle() or a direct
 * timerCallback() has to come before the check.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/ui/arrange/TimeRuler.h"

#include "ArrangeViewFixture.h"
#include "DrawnTexts.h"
#include "MouseGestures.h"
#include "nq/test/Snapshots.h"

namespace
{
namespace theme = nq::plugins::ui::theme;
using nq::test::ArrangePeerMouse;
using nq::test::ArrangeViewTest;
using nq::test::nearlySame;
using nq::ui::ArrangeView;

TEST_F (ArrangeViewTest, ZoomStaysWithinItsLimitsAndNeverStartsBeforeZero)
{
    openView();
    const double laneWidth = probe().getLaneWidth();
    // Later figures rest on this width: showing 10 s across 980 px gives 98 px/s.
    ASSERT_EQ (laneWidth, 980.0);

    struct Case
    {
        double pixelsPerSecond;
        bool zoomIn;
        double expected;
    };

    // 2000 and 2 px/s are the limits, so a step past either leaves the zoom alone. Between them
    // one step is a factor of 1.6: 100 * 1.6 = 160 and 100 / 1.6 = 62.5.
    const Case cases[] = {
        { 2000.0, true, 2000.0 }, { 2.0, false, 2.0 }, { 100.0, true, 160.0 }, { 100.0, false, 62.5 }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pixelsPerSecond);
        setMapping (c.pixelsPerSecond);
        // Makes sure the starting zoom was really taken over; otherwise an unchanged value at a
        // limit would prove nothing about zoomStep().
        ASSERT_DOUBLE_EQ (view->getTimeMapping().pixelsPerSecond, c.pixelsPerSecond);
        view->zoomStep (c.zoomIn);
        EXPECT_DOUBLE_EQ (view->getTimeMapping().pixelsPerSecond, c.expected);
        // The play position (0) is in view, so it stays where it was.
        EXPECT_DOUBLE_EQ (view->getTimeMapping().startSeconds, 0.0);
    }

    // Zooming out around 2 s from 0.5 s would start at -0.4 s.
    setMapping (100.0, 0.5);
    // The anchor lies 150 px into the lane, which is 2.4 s at 62.5 px/s. Keeping it there would
    // need a negative start, so the limit at zero wins and the anchor moves.
    view->zoomAt (2.0, false);
    EXPECT_DOUBLE_EQ (view->getTimeMapping().startSeconds, 0.0);

    // Around an anchor in view, the anchor keeps its (whole) x.
    setMapping (100.0, 5.0);
    // The anchor is at x (7 - 5) * 100 = 200. At 160 px/s those 200 px are 1.25 s, so the view has
    // to start at 5.75 s for 7 s to stay put.
    const int anchorX = view->getTimeMapping().secondsToX (7.0);
    view->zoomAt (7.0, true);
    EXPECT_NEAR (view->getTimeMapping().pixelsPerSecond, 160.0, 1e-9);
    EXPECT_NEAR (view->getTimeMapping().xToSeconds (anchorX), 7.0, 1e-9);

    // The start is cut to zero before the scale is worked out, so the width is shared by the 10 s
    // from 0 to 10 and not by the 15 s asked for.
    view->showTimeRange (-5.0, 10.0);
    EXPECT_DOUBLE_EQ (view->getTimeMapping().startSeconds, 0.0);
    EXPECT_DOUBLE_EQ (view->getTimeMapping().pixelsPerSecond, laneWidth / 10.0);
    // A range without length gives no scale of its own, as the width would be divided by zero; the
    // view then uses the largest zoom and still moves to the start.
    view->showTimeRange (3.0, 3.0);
    EXPECT_DOUBLE_EQ (view->getTimeMapping().startSeconds, 3.0);
    EXPECT_DOUBLE_EQ (view->getTimeMapping().pixelsPerSecond, 2000.0);

    // An empty project at 120 BPM in 4/4 shows 16 bars of 2 s plus 2 %.
    view->zoomToProject();
    EXPECT_DOUBLE_EQ (view->getTimeMapping().startSeconds, 0.0);
    EXPECT_NEAR (view->getVisibleRange().second, 32.64, 1e-9);
    // With nothing selected the call reports false and must leave the range shown by
    // zoomToProject() untouched.
    EXPECT_FALSE (view->zoomToSelection());
    EXPECT_NEAR (view->getVisibleRange().second, 32.64, 1e-9);
}

TEST_F (ArrangeViewTest, FittingShowsTheContentOrTheSelectedClipsWithMargins)
{
    auto& track = audioTrack ("A");
    const auto early = addClip (track, 10.0, 2.0);
    addClip (track, 48.0, 2.0);
    openView();

    // The last clip ends at 50 s, and 2 % on top makes 51. The timeline length is a separate
    // figure that reaches further, to 80 s here.
    view->zoomToProject();
    EXPECT_NEAR (view->getVisibleRange().second, 51.0, 1e-9);
    EXPECT_NEAR (probe().getTimelineLengthSeconds(), 80.0, 1e-9);

    // The clip spans 10 to 12 s and gets 5 % of its length, 0.1 s, on both sides. The project fit
    // differs: it starts at zero and adds its margin at the end.
    probe().selectClip (early, {});
    ASSERT_TRUE (view->zoomToSelection());
    EXPECT_NEAR (view->getVisibleRange().first, 9.9, 1e-9);
    EXPECT_NEAR (view->getVisibleRange().second, 12.1, 1e-9);

    // The scroll bar follows; moving it scrolls the lanes.
    auto* bar = [&]() -> juce::ScrollBar*
    {
        for (auto* child : view->getChildren())
            if (auto* found = dynamic_cast<juce::ScrollBar*> (child))
                return found;
        return nullptr;
    }();
    ASSERT_NE (bar, nullptr);
    EXPECT_NEAR (bar->getCurrentRangeStart(), 9.9, 1e-9);
    // The synchronous notification runs the scroll bar's listeners before the call returns, so the
    // mapping can be read on the next line without settling.
    bar->setCurrentRangeStart (20.0, juce::sendNotificationSync);
    EXPECT_NEAR (view->getTimeMapping().startSeconds, 20.0, 1e-9);
    EXPECT_EQ (row (0).lane->getComponentID(), "lane0");
}

TEST_F (ArrangeViewTest, TheWheelZoomsWithCtrlScrollsTimeWithShiftOrSidewaysAndOtherwiseTheRows)
{
    // Twelve rows are more than the viewport can show. If they all fitted, its position could not
    // leave 0 and the plain wheel at the end would have nothing to scroll.
    for (int i = 0; i < 12; ++i)
        audioTrack ("T" + juce::String (i));
    openView();
    setMapping (100.0, 10.0);
    ArrangePeerMouse mouse (*view);
    auto* viewport = row (0).lane->findParentComponentOfClass<juce::Viewport>();
    ASSERT_NE (viewport, nullptr);

    // Ctrl: zoom by 1.2 around the mouse, which keeps its time.
    const auto at = inLane (0, 12.0);
    mouse.wheel (at, 0.0f, 0.5f, juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR (view->getTimeMapping().pixelsPerSecond, 120.0, 1e-9);
    EXPECT_NEAR (probe().secondsAtLocalX (at.x, false), 12.0, 1e-9);
    // The opposite turn divides by the same 1.2, so in and out cancel and the zoom is back at 100.
    // The rows must not have scrolled along with it.
    mouse.wheel (at, 0.0f, -0.5f, juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR (view->getTimeMapping().pixelsPerSecond, 100.0, 1e-9);
    EXPECT_EQ (viewport->getViewPositionY(), 0);

    // Shift or a sideways wheel: half a lane width (4.9 s at 100 px/s) per unit.
    setMapping (100.0, 10.0);
    // A positive turn goes back in time, to 5.1 s. The sideways turn of -1 then goes forward by
    // the same 4.9 s and lands on 10 again.
    mouse.wheel (at, 0.0f, 1.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (view->getTimeMapping().startSeconds, 10.0 - 4.9, 1e-9);
    mouse.wheel (at, -1.0f, 0.0f);
    EXPECT_NEAR (view->getTimeMapping().startSeconds, 10.0, 1e-9);
    // Five units would go back 24.5 s from 10 s, so the start stops at zero.
    mouse.wheel (at, 0.0f, 5.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_DOUBLE_EQ (view->getTimeMapping().startSeconds, 0.0);
    EXPECT_EQ (viewport->getViewPositionY(), 0);

    // A plain wheel scrolls the rows, not the time.
    mouse.wheel (at, 0.0f, -1.0f);
    EXPECT_GT (viewport->getViewPositionY(), 0);
    EXPECT_DOUBLE_EQ (view->getTimeMapping().startSeconds, 0.0);
    EXPECT_NEAR (view->getTimeMapping().pixelsPerSecond, 100.0, 1e-9);
}

TEST_F (ArrangeViewTest, CtrlWheelKeepsTheTimeUnderTheMouseWhereverItPoints)
{
    audioTrack ("A");
    audioTrack ("B");
    openView();
    ArrangePeerMouse mouse (*view);
    // y of the ruler, the signature track, the marker track and a lane, in view coordinates
    const int rulerY = 12, signatureY = 24 + 27, markerY = 24 + 54 + 10;
    struct Case
    {
        const char* where;
        // -1 stands for a lane: the y that inLane() returned is then kept.
        int y;
        double seconds; // under the mouse
        double startSeconds, pixelsPerSecond;
        float delta;
    };
    // The zooming-out cases start scrolled so that the limit at zero stays out of play. For
    // example, 4 s lies 300 px in at 150 px/s; at 125 px/s that is 2.4 s, so the start becomes 1.6
    // s. From a start of 0 the time under the mouse could not be kept.
    const Case cases[] {
        { "a lane at bar 2, the default zoom, in", -1, 2.0, 0.0, 20.0, 0.5f },
        { "a lane at bar 3, zoomed in, out", -1, 4.0, 2.0, 150.0, -0.5f },
        { "the ruler at bar 3, in", rulerY, 4.0, 0.0, 20.0, 0.5f },
        { "the ruler scrolled, out", rulerY, 31.0, 30.0, 60.0, -0.5f },
        { "the signature track, in", signatureY, 6.0, 0.0, 20.0, 0.5f },
        { "the marker track, in", markerY, 6.0, 0.0, 20.0, 0.5f },
    };
    for (const auto& c : cases)
    {
        setMapping (c.pixelsPerSecond, c.startSeconds);
        auto at = inLane (0, c.seconds);
        if (c.y >= 0)
            at.y = c.y;
        // The mouse sits on a whole pixel, so its real time may differ a little from the case's.
        // That real time is what has to survive the zoom; the 0.05 s allowed here is one pixel at
        // 20 px/s.
        const auto before = probe().secondsAtLocalX (at.x, false);
        ASSERT_NEAR (before, c.seconds, 0.05) << c.where;
        mouse.wheel (at, 0.0f, c.delta, juce::ModifierKeys::ctrlModifier);
        // Without this check a wheel event that reached nothing would pass, since an unchanged
        // mapping keeps the time under the mouse as well.
        EXPECT_NE (view->getTimeMapping().pixelsPerSecond, c.pixelsPerSecond) << c.where;
        EXPECT_NEAR (probe().secondsAtLocalX (at.x, false), before, 1e-6) << c.where;
    }
}

TEST_F (ArrangeViewTest, TheRulerNumbersBarsAtEveryZoomWithoutCrowdingThem)
{
    audioTrack ("A");
    openView();
    nq::ui::TimeRuler* ruler = nullptr;
    for (auto* child : view->getChildren())
        if (auto* r = dynamic_cast<nq::ui::TimeRuler*> (child))
            ruler = r;
    ASSERT_NE (ruler, nullptr);
    EXPECT_DOUBLE_EQ (view->getTimeMapping().pixelsPerSecond, 20.0) << "the view starts at the default zoom";

    // Bars of 2 s; the ruler is 980 px wide. Far in, every bar; far out, every few, still from bar 1.
    struct Case
    {
        double pixelsPerSecond;
        int atLeast; // numbers drawn
        bool everyBar;
    };
    // At 20 px/s the 980 px hold 49 s, about 24 bars, and at 200 px/s about two and a half. At 5
    // and 2 px/s they hold 98 and 245 bars, too many to number each one. The minimums stay below
    // what fits.
    const Case cases[] { { 20.0, 20, true }, { 200.0, 2, true }, { 5.0, 10, false }, { 2.0, 6, false } };
    for (const auto& c : cases)
    {
        // The first case leaves the mapping alone, so it tests the zoom the view opens with and
        // not one set by the test.
        if (c.pixelsPerSecond != 20.0)
            setMapping (c.pixelsPerSecond);
        juce::Array<int> numbers;
        // Keeps the texts made of digits, so other text the ruler may draw does not count as a bar
        // number.
        for (const auto& text : nq::test::textsDrawnBy (*ruler))
            if (text.containsOnly ("0123456789"))
                numbers.add (text.getIntValue());
        ASSERT_GE (numbers.size(), c.atLeast)
            << c.pixelsPerSecond << " px/s: " << nq::test::textsDrawnBy (*ruler).joinIntoString ("|").toStdString()
            << " width " << ruler->getWidth();
        EXPECT_EQ (numbers.getFirst(), 1) << c.pixelsPerSecond;
        for (int i = 1; i < numbers.size(); ++i)
        {
            const int step = numbers[i] - numbers[i - 1];
            // When bars are skipped, the first gap sets the step for the rest: 1, 5, 9 would pass,
            // 1, 5, 10 would not.
            EXPECT_TRUE (c.everyBar ? step == 1 : step > 1 && step == numbers[1] - numbers[0])
                << c.pixelsPerSecond << " px/s: " << numbers[i - 1] << " then " << numbers[i];
        }
        nq::test::saveSnapshot (nq::test::paintComponent (*ruler),
                                "ruler-" + juce::String (c.pixelsPerSecond) + "-px-per-second");
    }
}

TEST_F (ArrangeViewTest, PaintsThePlayCursorTheRangeAndTheNewTrackBand)
{
    auto& a = audioTrack ("A");
    audioTrack ("B");
    openView (1000, 500);
    setMapping (100.0);
    settle();

    // Takes a new snapshot of the whole view at each call, so the colour belongs to the state at
    // that moment. Colours needed for comparison must be read before the change.
    auto pixel = [this] (juce::Point<int> at)
    { return view->createComponentSnapshot (view->getLocalBounds()).getPixelAt (at.x, at.y); };

    // The play cursor at 3 s is a line at lane x 300, drawn only while in view.
    transport->setPositionSeconds (3.0);
    // Called directly so that the cursor takes up the new position now and the test need not wait
    // for the timer.
    view->timerCallback();
    const juce::Point<int> cursor (220 + 300, 300);
    EXPECT_TRUE (nearlySame (pixel (cursor), theme::accent));
    EXPECT_TRUE (nearlySame (pixel ({ cursor.x, 60 }), theme::accent));
    // With the view starting at 4 s, the cursor at 3 s would lie 100 px left of the lanes, over
    // the headers. The first sample, x 220, is the lanes' left edge.
    setMapping (100.0, 4.0);
    view->timerCallback();
    for (int x = 220; x < 1000; x += 97)
        EXPECT_FALSE (nearlySame (pixel ({ x, 150 }), theme::accent)) << x;

    // A range over the first row: outlined in the accent colour, tinted inside, nothing on the second row.
    setMapping (100.0);
    view->setTool (nq::ui::Tool::range);
    const auto inside = inLane (0, 1.5);
    const auto otherRow = inLane (1, 1.5);
    // Both colours are read after the tool change and before the drag, so the range is the one
    // thing that differs in the comparisons below.
    const auto plainInside = pixel (inside);
    const auto plainOther = pixel (otherRow);
    ArrangePeerMouse mouse (*view);
    mouse.drag (inLane (0, 1.0), inLane (0, 2.0));
    ASSERT_TRUE (view->getRangeSelection().has_value());
    ASSERT_EQ (view->getRangeSelection()->tracks, juce::Array<nq::te::AudioTrack*> (&a));
    EXPECT_TRUE (nearlySame (pixel (inLane (0, 1.0)), theme::accent));
    EXPECT_FALSE (nearlySame (pixel (inside), plainInside));
    EXPECT_TRUE (nearlySame (pixel (inside), plainInside.interpolatedWith (theme::accent, 0.22f)));
    EXPECT_TRUE (nearlySame (pixel (otherRow), plainOther));
    // Kept before the selection is cleared, because the picture saved at the end has to show the
    // range.
    const auto withRange = view->createComponentSnapshot (view->getLocalBounds());
    view->performRangeAction (ArrangeView::RangeAction::clearSelection);
    EXPECT_TRUE (nearlySame (pixel (inside), plainInside));

    // Files dragged below the rows: a 72 px band over the lanes at the viewport's bottom with the
    // drop line and "New audio track".
    const juce::Point<int> below (220 + 200, 500 - 12 - 20);
    // One point is 5 px above the viewport's bottom, inside the band, the other 80 px above it,
    // just outside the 72 px. At x 700 both are clear of the drop line at 420 and of the label.
    const auto bandPlain = pixel ({ 700, 500 - 12 - 5 });
    const auto abovePlain = pixel ({ 700, 500 - 12 - 80 });
    const auto wav = (folder / "band.wav").getFullPathName();
    view->fileDragMove ({ wav }, below.x, below.y);
    ASSERT_TRUE (probe().getDropPreview().has_value());
    EXPECT_EQ (probe().getDropPreview()->label, "New audio track");
    const auto image = view->createComponentSnapshot (view->getLocalBounds());
    EXPECT_TRUE (nearlySame (image.getPixelAt (420, 500 - 12 - 40), theme::meterLow));
    EXPECT_TRUE (
        nearlySame (image.getPixelAt (700, 500 - 12 - 5), bandPlain.interpolatedWith (theme::meterLow, 0.18f)));
    EXPECT_TRUE (nearlySame (image.getPixelAt (700, 500 - 12 - 80), abovePlain));

    int labelPixels = 0;
    // Searches the label's place at the top of the band. It begins at x 424 so that the drop line
    // at 420 is not counted, and asks for a modest number of pixels because smoothed letter edges
    // differ from the pure colour.
    for (int y = 500 - 12 - 72 + 4; y < 500 - 12 - 72 + 20; ++y)
        for (int x = 424; x < 564; ++x)
            labelPixels += nearlySame (image.getPixelAt (x, y), theme::meterLow) ? 1 : 0;
    EXPECT_GT (labelPixels, 30);

    EXPECT_TRUE (nq::test::saveSnapshot (withRange, "ArrangeViewRange"));
    EXPECT_TRUE (
        nearlySame (withRange.getPixelAt (inside.x, inside.y), plainInside.interpolatedWith (theme::accent, 0.22f)))
        << "the range's tint is in the kept picture";
    EXPECT_TRUE (nq::test::saveSnapshot (image, "ArrangeViewDropBand"));
    view->fileDragExit ({ wav });
}
} // namespace

namespace
{
/** A small project of every row kind, painted whole for a person to look at. */
TEST_F (ArrangeViewTest, SnapshotOfASmallProject)
{
    auto& drums = audioTrack ("Drums");
    auto& bass = audioTrack ("Bass");
    auto& keys = midiTrack ("Keys");
    auto& synth = midiTrack ("Synth");
    auto created = tracks->createGroupTrack ("Bus");
    ASSERT_TRUE (created) << nq::test::messageOf (created);
    auto& box = folderTrack ("Strings");
    auto& violin = audioTrack ("Violin");
    auto& cello = audioTrack ("Cello");
    ASSERT_TRUE (tracks->moveIntoFolder (violin, &box));
    ASSERT_TRUE (tracks->moveIntoFolder (cello, &box));

    const auto beat = addClip (drums, 0.0, 4.0);
    addClip (drums, 4.0, 4.0);
    const auto line = addClip (bass, 2.0, 6.0);
    ASSERT_TRUE (clips->setClipsMuted ({ line }, true));
    addClip (violin, 1.0, 3.0);
    addClip (cello, 5.0, 2.5);

    for (auto* track : { &keys, &synth })
    {
        auto midi = midiClips->createEmptyClip (*track, track == &keys ? 0.0 : 4.0, 4.0);
        ASSERT_TRUE (midi) << nq::test::messageOf (midi);
        // The pitches jump about within one octave (60, 65, 70, 63, 68, 61, 66, 71), and a length
        // of 0.75 leaves a gap before the next note.
        for (int n = 0; n < 8; ++n)
            ASSERT_TRUE (midiClips->addNote (*midi, 60 + (n * 5) % 12, n * 1.0, 0.75, 100));
    }

    ASSERT_TRUE (signatures->insertTempoPoint (8.0, 100.0, false));
    ASSERT_TRUE (markers->addMarker (0.0, "Intro"));
    ASSERT_TRUE (markers->addMarker (8.0, "Verse"));

    openView (1400, 900);
    // The steps build on each other: the lane is shown, then given a parameter, and the parameter
    // is read back from the lane so that the points go to the one it displays.
    probe().setAutomationShown (bass, true);
    settle();
    const auto parameters = automation->getParameters (bass);
    ASSERT_FALSE (parameters.isEmpty());
    automation->setLaneParameter (bass, 0, parameters[0].id);
    settle();
    const auto parameter = automation->getLaneParameter (bass, 0);
    ASSERT_TRUE (parameter.has_value());
    ASSERT_TRUE (automation->addPoint (bass, parameter->id, 1.0, 0.2f));
    ASSERT_TRUE (automation->addPoint (bass, parameter->id, 6.0, 0.9f));
    view->showTimeRange (0.0, 12.0);
    probe().selectClip (beat, {});
    transport->setPositionSeconds (3.0);
    view->timerCallback();
    settle();

    // Seven tracks, counting the bus and the two inside the folder; the folder itself is listed
    // apart. The row numbers used below depend on this order.
    ASSERT_EQ (probe().getTrackRows().size(), 7u);
    ASSERT_EQ (probe().getFolderRows().size(), 1u);
    EXPECT_TRUE (row (1).automationShown);
    const auto shot = view->createComponentSnapshot (view->getLocalBounds());
    EXPECT_TRUE (nq::test::saveSnapshot (shot, "ArrangeViewProject"));
    // The drums' first clip against the same stretch of the empty bus lane (its grid lines at the same x).
    auto stretchOf = [&] (int rowIndex)
    {
        // The stretch from 0.5 to 2.5 s stays inside the clip and ends before the play cursor at 3
        // s, so neither the clip's edges nor the cursor enter the comparison.
        const auto from = inLane (rowIndex, 0.5, -10), to = inLane (rowIndex, 2.5, 10);
        return shot.getClippedImage (juce::Rectangle<int>::leftTopRightBottom (from.x, from.y, to.x, to.y));
    };
    ASSERT_EQ (row (4).track->getName(), "Bus");
    const auto drumsClip = stretchOf (0), emptyLane = stretchOf (4);
    // More than half of the pixels must differ, so an outline or a name alone would not be enough.
    EXPECT_GT (nq::test::countChangedPixels (drumsClip, emptyLane, drumsClip.getBounds()),
               drumsClip.getWidth() * drumsClip.getHeight() / 2)
        << "a clip's body stands out from its lane";
    const int cursorX = inLane (0, 3.0).x;
    EXPECT_TRUE (nq::test::hasColourNear (shot, { cursorX, 0, 1, shot.getHeight() }, theme::accent, 2))
        << "the play cursor";
}
} // namespace

namespace
{
TEST_F (ArrangeViewTest, TheOverviewShowsEveryRowsClipsAndFollowsTheVisibleRange)
{
    auto& a = audioTrack ("A");
    audioTrack ("B");
    addClip (a, 4.0, 2.0);
    addClip (a, 90.0, 10.0);
    openView();
    view->setOverviewShown (true);
    ASSERT_TRUE (view->isOverviewShown());

    nq::ui::OverviewBar* overview = nullptr;
    for (auto* child : view->getChildren())
        if (overview == nullptr)
            overview = dynamic_cast<nq::ui::OverviewBar*> (child);
    ASSERT_NE (overview, nullptr);
    // The bar spans the lanes and leaves out the 220 px of headers, so its x range matches that of
    // the lanes below.
    EXPECT_EQ (overview->getBounds(), juce::Rectangle<int> (220, 0, 980, 30));
    // The last clip ends at 100 s; the overview's total goes 10 s beyond it.
    EXPECT_NEAR (overview->getTotalSeconds(), 110.0, 1e-9);

    view->showTimeRange (20.0, 40.0);
    EXPECT_NEAR (overview->getVisibleStart(), 20.0, 1e-9);
    EXPECT_NEAR (overview->getVisibleEnd(), 40.0, 1e-9);

    // The rows start below the overview; hiding it gives the room back.
    const int rowsWithOverview = inView (*row (0).header).getY();
    view->setOverviewShown (false);
    EXPECT_EQ (inView (*row (0).header).getY(), rowsWithOverview - 30);
}
} // namespace
