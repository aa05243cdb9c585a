/*
 * Checks a time ruler through the services it drives and the pixels it paints. The gesture tests
 * press, drag and release on the ruler, then read the play position from the transport service and
 * the loop from the timeline service. The painting tests go the other way: they set the loop, zoom
 * or grid, render the ruler to an image and compare single pixels with theme colours. Expected
 * times and pixel columns both follow from the fixture's tempo, size and zoom, so a change to one
 * of those three shifts the numbers in the tests.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/ui/arrange/TimeRuler.h"

#include "MouseGestures.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"

namespace
{

namespace theme = nq::plugins::ui::theme;
using nq::services::GridResolution;
using nq::test::MouseGesture;

// Both grids carry the same note value, so the type is what makes them differ.
const GridResolution beatGrid { GridResolution::Type::beat, nq::services::NoteValue { 16, 0 } };
const GridResolution barGrid { GridResolution::Type::bar, nq::services::NoteValue { 16, 0 } };

/** A ruler 400 x 24 px over real services at 120 BPM in 4/4, 40 px a second from time 0. */
class TimeRulerTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        transport = std::make_unique<nq::services::TransportService> (*projectService);
        timeline = std::make_unique<nq::services::TimelineService> (*projectService);
        // At this tempo a beat lasts 0.5 s and a 4/4 bar 2 s, which is 20 px and 80 px at 40 px a
        // second.
        timeline->setTempoBpm (120.0);
        ruler = std::make_unique<nq::ui::TimeRuler> (*transport, *timeline);
        // A height of 24 divides into exact thirds of 8 px, which the pixel rows in the painting
        // tests rely on.
        ruler->setSize (400, 24);
    }

    void TearDown() override
    {
        // The ruler was built on both services, and they on the project service, so they go in
        // reverse order of creation, before the base fixture takes its part down.
        ruler.reset();
        timeline.reset();
        transport.reset();
        ServicesTest::TearDown();
    }

    // Sets zoom and scroll together. Leaving out the start scrolls back to time 0.
    void setMapping (double pixelsPerSecond, double startSeconds = 0.0)
    {
        nq::ui::TimeMapping mapping;
        mapping.pixelsPerSecond = pixelsPerSecond;
        mapping.startSeconds = startSeconds;
        ruler->setTimeMapping (mapping);
    }

    std::unique_ptr<nq::services::TransportService> transport;
    std::unique_ptr<nq::services::TimelineService> timeline;
    std::unique_ptr<nq::ui::TimeRuler> ruler;
};

TEST_F (TimeRulerTest, MovesOfThreePixelsAreClicksAndLongerDragsSetTheLoop)
{
    struct Case
    {
        float releaseX;
        bool isClick;
        // Used for drags only. The start is the earlier time whichever way the mouse went:
        // releasing at x 96 gives 2.4 to 2.5.
        double loopStart, loopEnd;
    };

    // The press is at x 100, 2.5 s; snapping is off so that every pixel is a fortieth of a second.
    const Case cases[] = {
        { 100.0f, true, 0, 0 },
        { 103.0f, true, 0, 0 },
        { 97.0f, true, 0, 0 },
        { 104.0f, false, 2.5, 2.6 },
        { 96.0f, false, 2.4, 2.5 },
        { 260.0f, false, 2.5, 6.5 },
        // Left of the ruler while the lanes start at 0: the mouse's end of the loop is time 0.
        { -50.0f, false, 0.0, 2.5 },
    };

    ruler->setSnapEnabled (false);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.releaseX);
        // Each case starts from values that none of the expected results share, so a loop or play
        // position that moved, or failed to move, shows up.
        timeline->setLoopRange ({ 10.0, 12.0 });
        timeline->setLooping (false);
        transport->setPositionSeconds (7.0);

        MouseGesture gesture (*ruler, 100.0f);
        gesture.dragTo (c.releaseX);
        gesture.releaseAt (c.releaseX);

        if (c.isClick)
        {
            // The click counts from the press, not the release: letting go at x 103 still gives
            // 2.5 s, not 2.575 s.
            EXPECT_NEAR (transport->getPositionSeconds(), 2.5, 1.0e-6);
            EXPECT_FALSE (timeline->isLooping());
            EXPECT_NEAR (timeline->getLoopRange().start, 10.0, 1.0e-6);
            EXPECT_NEAR (timeline->getLoopRange().end, 12.0, 1.0e-6);
        }
        else
        {
            // A drag that sets the loop leaves the play position alone.
            EXPECT_NEAR (transport->getPositionSeconds(), 7.0, 1.0e-6);
            EXPECT_TRUE (timeline->isLooping());
            EXPECT_NEAR (timeline->getLoopRange().start, c.loopStart, 1.0e-6);
            EXPECT_NEAR (timeline->getLoopRange().end, c.loopEnd, 1.0e-6);
        }
    }
}

TEST_F (TimeRulerTest, EveryDragEventBeyondTheToleranceMovesTheLoopEnd)
{
    ruler->setSnapEnabled (false);
    MouseGesture gesture (*ruler, 40.0f);
    // Exactly 3 px from the press, still within the tolerance, so looping stays off.
    gesture.dragTo (43.0f);
    EXPECT_FALSE (timeline->isLooping());

    // 120 px at 40 px a second is 3 s. The loop is already set here, while the button is still
    // held.
    gesture.dragTo (120.0f);
    EXPECT_TRUE (timeline->isLooping());
    EXPECT_NEAR (timeline->getLoopRange().end, 3.0, 1.0e-6);

    // The start stays at the press, 40 px or 1 s, and only the end follows the mouse to 5 s.
    gesture.dragTo (200.0f);
    EXPECT_NEAR (timeline->getLoopRange().start, 1.0, 1.0e-6);
    EXPECT_NEAR (timeline->getLoopRange().end, 5.0, 1.0e-6);

    // The release alone decides: back within the tolerance, it moves the play position as well.
    gesture.releaseAt (41.0f);
    // The position is that of the press at x 40, 1 s. The release at x 41 would be 1.025 s.
    EXPECT_NEAR (transport->getPositionSeconds(), 1.0, 1.0e-6);
}

TEST_F (TimeRulerTest, AClickMovesThePlayPositionToTheNearestGridTimeWhileSnapping)
{
    struct Case
    {
        bool snap;
        GridResolution grid;
        // Time at the ruler's left edge. With a start of 10 s, x 9 stands for 10 + 9 / 40 = 10.225
        // s.
        double startSeconds;
        float x;
        double expected;
    };

    // Beats are 0.5 s and bars 2 s at 120 BPM in 4/4.
    const Case cases[] = {
        { true, beatGrid, 0.0, 34.0f, 1.0 }, // 0.85 s
        { true, beatGrid, 0.0, 18.0f, 0.5 }, // 0.45 s
        { true, barGrid, 0.0, 34.0f, 0.0 }, // 0.85 s
        { true, barGrid, 0.0, 50.0f, 2.0 }, // 1.25 s
        { true, beatGrid, 10.0, 9.0f, 10.0 }, // 10.225 s
        { false, beatGrid, 0.0, 34.0f, 0.85 },  { false, beatGrid, 0.0, 18.0f, 0.45 },
        { false, barGrid, 10.0, 9.0f, 10.225 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + (c.snap ? " snapped" : " free") + " from " + juce::String (c.startSeconds));
        setMapping (40.0, c.startSeconds);
        ruler->setGridResolution (c.grid);
        ruler->setSnapEnabled (c.snap);
        // No case expects 30 s, so a click that did nothing fails even where the expected time is
        // 0.
        transport->setPositionSeconds (30.0);

        MouseGesture gesture (*ruler, c.x);
        gesture.releaseAt (c.x);
        EXPECT_NEAR (transport->getPositionSeconds(), c.expected, 1.0e-6);
        // The ruler's own conversion has to agree with the click, snapping included. The cast
        // loses nothing because the x values are whole.
        EXPECT_NEAR (ruler->secondsAt ((int)c.x), c.expected, 1.0e-6);
    }
}

TEST_F (TimeRulerTest, TimesLeftOfZeroBecomeZero)
{
    for (bool snap : { false, true })
    {
        ruler->setSnapEnabled (snap);
        EXPECT_EQ (ruler->secondsAt (-1), 0.0) << snap;
        // x -400 stands for -10 s, which lies on both a beat and a bar, so snapping alone would
        // leave it negative. It takes the limit at 0 to pass with snapping on.
        EXPECT_EQ (ruler->secondsAt (-400), 0.0) << snap;
        EXPECT_EQ (ruler->secondsAt (0), 0.0) << snap;
    }
}

TEST_F (TimeRulerTest, TheLoopFillsTheTopThirdInAccentWhileLoopingAndInTheStrongBorderOtherwise)
{
    struct Case
    {
        double start, end;
        bool looping;
        juce::Colour fill;
    };

    // The accent is laid over the panel at 60 percent. Blending rounds the colour channels, hence
    // the comparison with nearlySame below.
    const auto looped = theme::backgroundPanel.overlaidWith (theme::accent.withAlpha (0.6f));
    const Case cases[] = {
        { 1.0, 3.0, true, looped },
        { 1.0, 3.0, false, theme::borderStrong },
        { 2.0, 2.0, true, theme::backgroundPanel },
        { 2.0, 2.0, false, theme::backgroundPanel },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + ".." + juce::String (c.end) + (c.looping ? " looping" : ""));
        timeline->setLoopRange ({ c.start, c.end });
        timeline->setLooping (c.looping);
        // The pixel checks mean nothing if the service did not keep the range, the empty one from
        // 2 s to 2 s included.
        ASSERT_NEAR (timeline->getLoopRange().end, c.end, 1.0e-9);

        const auto image = nq::test::paintComponent (*ruler);
        // 1 s to 3 s are x 40 to 119; the top third is y 0 to 7.
        EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (80, 2), c.fill))
            << image.getPixelAt (80, 2).toDisplayString (true);
        // Opposite corners of the filled area. The columns just outside, 39 and 120, must stay
        // background: the end at 3 s is x 120 and is not itself filled.
        EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (40, 7), c.fill));
        EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (119, 0), c.fill));
        EXPECT_EQ (image.getPixelAt (39, 2), theme::backgroundPanel);
        EXPECT_EQ (image.getPixelAt (120, 2), theme::backgroundPanel);
        EXPECT_EQ (image.getPixelAt (90, 8), theme::backgroundPanel); // between the bar at x 80 and the beat at 100
    }
}

TEST_F (TimeRulerTest, BarLinesReachFromTheTopThirdAndBeatLinesFromTwoThirdsAboveABottomBorder)
{
    const auto image = nq::test::paintComponent (*ruler);

    // At 40 px a second bars are 80 px apart and beats 20 px.
    for (int x : { 80, 160 })
    {
        // Row 7 is the last of the top third and row 8 the first of the line. Row 22 is the last
        // above the border.
        EXPECT_EQ (image.getPixelAt (x, 7), theme::backgroundPanel) << x;
        EXPECT_EQ (image.getPixelAt (x, 8), theme::gridBar) << x;
        EXPECT_EQ (image.getPixelAt (x, 22), theme::gridBar) << x;
    }

    for (int x : { 20, 100, 140 })
    {
        EXPECT_EQ (image.getPixelAt (x, 15), theme::backgroundPanel) << x;
        // Two thirds of 24 is 16, the first row of a beat line.
        EXPECT_EQ (image.getPixelAt (x, 16), theme::gridBeat) << x;
        EXPECT_EQ (image.getPixelAt (x, 22), theme::gridBeat) << x;
    }

    // x 0 carries a bar line, x 50 lies between lines and x 399 is the last column: the border
    // covers all three.
    for (int x : { 0, 50, 399 })
        EXPECT_EQ (image.getPixelAt (x, 23), theme::borderSubtle) << x;
}

/** Whether anything but the background and the grid lines shows between the top third and the bottom border. */
bool hasText (const juce::Image& image)
{
    // For a height of 24 this scans rows 8 to 22. The loop's band and the bottom border have
    // colours of their own and would otherwise count as text. One differing pixel is enough.
    for (int y = image.getHeight() / 3; y < image.getHeight() - 1; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y);
                c != theme::backgroundPanel && c != theme::gridBar && c != theme::gridBeat)
                return true;

    return false;
}

TEST_F (TimeRulerTest, BarNumbersShowAtEveryZoomAndWhenOnlyOneLineIsVisible)
{
    struct Case
    {
        double pixelsPerSecond;
        GridResolution grid;
        int width;
        bool numbered;
    };

    // Bars lie 80 px apart in the first case but only 4 px apart at 2 px a second, too close for a
    // number at each line.
    const Case cases[] = {
        { 40.0, beatGrid, 400, true },
        { 20.5, beatGrid, 400, true },
        { 20.0, beatGrid, 400, true }, // the arrangement's default zoom
        { 10.0, beatGrid, 400, true },
        { 2.0, barGrid, 400, true },
        // 0 to 1.5 s holds the first bar line only.
        { 10.0, barGrid, 15, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pixelsPerSecond) + " px/s, " + juce::String (c.width) + " px");
        ruler->setSize (c.width, 24);
        setMapping (c.pixelsPerSecond);
        ruler->setGridResolution (c.grid);

        const auto image = nq::test::paintComponent (*ruler);
        EXPECT_EQ (hasText (image), c.numbered);
    }

    // The one-line case really is one line.
    EXPECT_EQ (timeline->getGridLines (0.0, 1.5, barGrid, 0.5).size(), 1);
}

TEST_F (TimeRulerTest, SnapshotsAtTwoZooms)
{
    timeline->setLoopRange ({ 2.0, 6.0 });
    timeline->setLooping (true);
    ruler->setSize (600, 24);

    // Starting at 0.5 s puts the loop at x 60 to 220 for 40 px a second and x 22.5 to 82.5 for 15.
    // The snapshots are saved at double size.
    for (auto [pixelsPerSecond, name] :
         { std::pair { 40.0, "TimeRuler_40pps" }, std::pair { 15.0, "TimeRuler_15pps" } })
    {
        setMapping (pixelsPerSecond, 0.5);
        const auto image = nq::test::paintComponent (*ruler);
        EXPECT_TRUE (hasText (image));
        EXPECT_TRUE (nq::test::saveSnapshot (image.rescaled (1200, 48, juce::Graphics::lowResamplingQuality), name));
    }
}

} // namespace
