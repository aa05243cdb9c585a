#include "nq/plugins/ui/Theme.h"
#include "nq/ui/arrange/OverviewBar.h"

#include "MouseGestures.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{

namespace theme = nq::plugins::ui::theme;
using nq::test::MouseGesture;
using nq::ui::OverviewBar;
using Grip = OverviewBar::Grip;

/** An overview 400 x 30 px over 40 s (10 px a second) whose frame shows 10 s to 20 s and records its reports. */
struct Overview
{
    Overview()
    {
        bar.setSize (400, 30);
        bar.setContent ({}, 40.0);
        bar.setVisibleRange (10.0, 20.0);
        bar.onVisibleRangeChanged = [this] (double start, double end) { reports.push_back ({ start, end }); };
    }

    OverviewBar bar;
    std::vector<std::pair<double, double>> reports;
};

TEST (OverviewBar, MapsTheWholeProjectOntoTheWidth)
{
    Overview o;
    EXPECT_DOUBLE_EQ (o.bar.secondsToX (20.0), 200.0);
    EXPECT_DOUBLE_EQ (o.bar.xToSeconds (100.0), 10.0);
    EXPECT_DOUBLE_EQ (o.bar.secondsToX (55.0), 550.0); // past the end is simply further right

    o.bar.setContent ({}, 0.25); // at least a second
    EXPECT_DOUBLE_EQ (o.bar.getTotalSeconds(), 1.0);
    EXPECT_DOUBLE_EQ (o.bar.xToSeconds (200.0), 0.5);

    o.bar.setSize (0, 30); // no width: x is taken against 1 px
    EXPECT_DOUBLE_EQ (o.bar.xToSeconds (0.5), 0.5);
    EXPECT_DOUBLE_EQ (o.bar.secondsToX (0.5), 0.0);
}

TEST (OverviewBar, SetVisibleRangeKeepsAThousandthOfASecondAndReportsNothing)
{
    const std::tuple<double, double, double> cases[] = {
        { 5.0, 5.0, 5.001 }, { 5.0, 3.0, 5.001 }, { 5.0, 5.0005, 5.001 }, { 2.0, 9.0, 9.0 }
    };

    for (auto [start, end, expectedEnd] : cases)
    {
        Overview o;
        o.bar.setVisibleRange (start, end);
        EXPECT_DOUBLE_EQ (o.bar.getVisibleStart(), start);
        EXPECT_NEAR (o.bar.getVisibleEnd(), expectedEnd, 1.0e-12) << start << ".." << end;
        EXPECT_TRUE (o.reports.empty());
    }
}

TEST (OverviewBar, GripsTheEdgesWithinFivePixelsBeforeTheBody)
{
    struct Case
    {
        double frameStart, frameEnd, x;
        Grip grip;
    };

    // Frames in seconds at 10 px a second.
    const Case cases[] = {
        { 10, 20, 100, Grip::leftEdge },
        { 10, 20, 95, Grip::leftEdge },
        { 10, 20, 105, Grip::leftEdge },
        { 10, 20, 94.9, Grip::none },
        { 10, 20, 105.1, Grip::body },
        { 10, 20, 150, Grip::body },
        { 10, 20, 194.9, Grip::body },
        { 10, 20, 195, Grip::rightEdge },
        { 10, 20, 205, Grip::rightEdge },
        { 10, 20, 205.1, Grip::none },
        { 10, 20, 20, Grip::none },
        // A frame narrower than 10 px: the left edge wins where both reach.
        { 10, 10.6, 103, Grip::leftEdge },
        { 10, 10.6, 110, Grip::rightEdge },
    };

    for (const auto& c : cases)
    {
        Overview o;
        o.bar.setVisibleRange (c.frameStart, c.frameEnd);
        EXPECT_EQ (o.bar.gripAt (c.x), c.grip) << c.frameStart << ".." << c.frameEnd << " at " << c.x;
    }
}

TEST (OverviewBar, TheCursorShowsWhatTheMouseWouldGrip)
{
    Overview o;
    const std::pair<float, juce::MouseCursor::StandardCursorType> cases[] = {
        { 100.0f, juce::MouseCursor::LeftRightResizeCursor },
        { 200.0f, juce::MouseCursor::LeftRightResizeCursor },
        { 150.0f, juce::MouseCursor::DraggingHandCursor },
        { 300.0f, juce::MouseCursor::PointingHandCursor },
    };

    for (auto [x, cursor] : cases)
    {
        MouseGesture::moveOver (o.bar, x);
        EXPECT_TRUE (o.bar.getMouseCursor() == juce::MouseCursor (cursor)) << x;
    }
}

TEST (OverviewBar, AClickBesideTheFrameCentresItThereAndTheDragMovesIt)
{
    struct Case
    {
        float pressX;
        double centredStart;
    };

    // The frame is 10 s wide; T is the pressed x over 10.
    const Case cases[] = {
        { 300.0f, 25.0 }, // T 30 s, right of the frame
        { 380.0f, 33.0 },
        { 30.0f, 0.0 }, // T 3 s would start the frame at -2 s
        { 50.0f, 0.0 }, // T 5 s: exactly 0
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pressX);
        Overview o;
        MouseGesture gesture (o.bar, c.pressX);
        ASSERT_EQ (o.reports.size(), 1u);
        EXPECT_NEAR (o.reports[0].first, c.centredStart, 1.0e-9);
        EXPECT_NEAR (o.reports[0].second, c.centredStart + 10.0, 1.0e-9);
        EXPECT_NEAR (o.bar.getVisibleStart(), c.centredStart, 1.0e-9);

        // 40 px to the right is 4 s later; the width stays.
        gesture.dragTo (c.pressX + 40.0f);
        ASSERT_EQ (o.reports.size(), 2u);
        EXPECT_NEAR (o.bar.getVisibleStart(), c.centredStart + 4.0, 1.0e-9);
        EXPECT_NEAR (o.bar.getVisibleEnd(), c.centredStart + 14.0, 1.0e-9);
        EXPECT_EQ (o.reports[1], std::make_pair (o.bar.getVisibleStart(), o.bar.getVisibleEnd()));
        gesture.releaseAt (c.pressX + 40.0f);

        // The press is over: moving the mouse is not a drag any more.
        o.bar.mouseDrag (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 15.0f }, {},
                                           0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &o.bar, &o.bar, juce::Time(), { 0.0f, 15.0f },
                                           juce::Time(), 1, true));
        EXPECT_EQ (o.reports.size(), 2u);
    }
}

TEST (OverviewBar, DraggingTheFrameOrItsEdgesScrollsAndZoomsWithinLimits)
{
    struct Case
    {
        const char* what;
        float pressX, dragX;
        double start, end;
    };

    // The frame is 10 s to 20 s, x 100 to 200.
    const Case cases[] = {
        { "body right", 150.0f, 230.0f, 18.0, 28.0 },        { "body left", 150.0f, 100.0f, 5.0, 15.0 },
        { "body before 0", 150.0f, 20.0f, 0.0, 10.0 },       { "body far past the end", 150.0f, 900.0f, 85.0, 95.0 },
        { "left edge in", 100.0f, 140.0f, 14.0, 20.0 },      { "left edge out", 100.0f, 30.0f, 3.0, 20.0 },
        { "left edge before 0", 100.0f, -80.0f, 0.0, 20.0 }, { "left edge past the right", 100.0f, 260.0f, 19.5, 20.0 },
        { "right edge out", 200.0f, 320.0f, 10.0, 32.0 },    { "right edge past the left", 200.0f, 40.0f, 10.0, 10.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Overview o;
        MouseGesture gesture (o.bar, c.pressX);
        EXPECT_TRUE (o.reports.empty()); // pressing the frame moves nothing
        gesture.dragTo (c.dragX);
        gesture.releaseAt (c.dragX);

        EXPECT_NEAR (o.bar.getVisibleStart(), c.start, 1.0e-9);
        EXPECT_NEAR (o.bar.getVisibleEnd(), c.end, 1.0e-9);
        ASSERT_EQ (o.reports.size(), 1u);
        EXPECT_NEAR (o.reports[0].first, c.start, 1.0e-9);
        EXPECT_NEAR (o.reports[0].second, c.end, 1.0e-9);
    }
}

TEST (OverviewBar, ReportsWithoutACallbackAreSkipped)
{
    OverviewBar bar;
    bar.setSize (400, 30);
    bar.setContent ({}, 40.0);
    MouseGesture gesture (bar, 300.0f);
    gesture.dragTo (320.0f);
    gesture.releaseAt (320.0f);
    EXPECT_NEAR (bar.getVisibleStart(), 31.5, 1.0e-9);
    EXPECT_NEAR (bar.getVisibleEnd(), 32.5, 1.0e-9);
}

std::vector<OverviewBar::Row> rowsOfFullLength (int count, juce::Colour colour)
{
    std::vector<OverviewBar::Row> rows;

    for (int i = 0; i < count; ++i)
        rows.push_back ({ colour, { { 0.0, 40.0 } } });

    return rows;
}

/** The y of the pixels in a column that show the colour (over the background, in or out of the frame). */
std::vector<int> rowsInColumn (const juce::Image& image, int x, juce::Colour colour)
{
    std::vector<int> ys;
    const auto plain = theme::backgroundPanel.overlaidWith (colour.withAlpha (0.85f));
    const auto shaded = plain.overlaidWith (juce::Colours::black.withAlpha (0.35f));

    for (int y = 0; y < image.getHeight(); ++y)
        if (const auto c = image.getPixelAt (x, y); nq::test::nearlySame (c, plain) || nq::test::nearlySame (c, shaded))
            ys.push_back (y);

    return ys;
}

TEST (OverviewBar, RowsShareTheHeightBetweenOneAndSixPixelsAndThoseThatDoNotFitAreLeftOut)
{
    struct Case
    {
        int rows;
        int height;
        int firstY, lastY, count;
    };

    const auto colour = juce::Colour (0xFF30C060);
    const Case cases[] = {
        // 100 tracks in 30 px: 24 px of rows, 1 px each, so 24 rows from y 3 to 26.
        { 100, 30, 3, 26, 24 },
        // Two tracks: rows clamp to 6 px, 5 px of colour each.
        { 2, 30, 3, 13, 10 },
        // 8 tracks in 30 px: 3 px rows with 2 px of colour.
        { 8, 30, 3, 25, 16 },
        // No room at all: a 1 px row would already be too low.
        { 3, 6, -1, -1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rows) + " rows in " + juce::String (c.height));
        OverviewBar bar;
        bar.setSize (400, c.height);
        bar.setContent (rowsOfFullLength (c.rows, colour), 40.0);
        bar.setVisibleRange (10.0, 20.0);

        const auto image = nq::test::paintComponent (bar);
        const auto ys = rowsInColumn (image, 300, colour);
        ASSERT_EQ ((int)ys.size(), c.count);

        if (c.count > 0)
        {
            EXPECT_EQ (ys.front(), c.firstY);
            EXPECT_EQ (ys.back(), c.lastY);
        }
    }
}

TEST (OverviewBar, ShadesOutsideTheFrameAndOutlinesItInTheAccent)
{
    Overview o;
    o.bar.setContent ({ { juce::Colours::orange, { { 12.0, 0.01 }, { 30.0, 4.0 } } } }, 40.0);
    const auto image = nq::test::paintComponent (o.bar);
    const auto shade = theme::backgroundPanel.overlaidWith (juce::Colours::black.withAlpha (0.35f));

    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (50, 10), shade));
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (300, 20), shade));
    EXPECT_EQ (image.getPixelAt (150, 20), theme::backgroundPanel);
    EXPECT_EQ (image.getPixelAt (150, 29), theme::borderSubtle);
    // The outline lies inside the frame's rectangle (x 100 to 200, y 0.5 to 29.5): its sides cover x 100 and 199,
    // its top y 1 and its bottom y 28 fully.
    for (auto [x, y] : { std::pair { 100, 15 }, std::pair { 199, 15 }, std::pair { 150, 1 }, std::pair { 150, 28 } })
        EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (x, y), theme::accent))
            << x << "," << y << ": " << image.getPixelAt (x, y).toDisplayString (true);
    // A clip a tenth of a pixel long is still 1 px wide; the long one spans its 40 px.
    EXPECT_EQ (rowsInColumn (image, 120, juce::Colours::orange).size(), 5u);
    EXPECT_EQ (rowsInColumn (image, 121, juce::Colours::orange).size(), 0u);
    EXPECT_EQ (rowsInColumn (image, 339, juce::Colours::orange).size(), 5u);
    EXPECT_EQ (rowsInColumn (image, 340, juce::Colours::orange).size(), 0u);
}

TEST (OverviewBar, Snapshot)
{
    Overview o;
    o.bar.setSize (600, 30);
    std::vector<OverviewBar::Row> rows = {
        { juce::Colour (0xFFE5484D), { { 0.0, 8.0 }, { 12.0, 6.0 } } },
        { juce::Colour (0xFF30C060), { { 4.0, 20.0 } } },
        { juce::Colour (0xFF4F8CFF), { { 16.0, 3.0 }, { 22.0, 3.0 }, { 28.0, 3.0 } } },
        { juce::Colour (0xFFE0B030), { { 30.0, 10.0 } } },
    };
    o.bar.setContent (std::move (rows), 40.0);
    o.bar.setVisibleRange (10.0, 20.0);
    const auto image = nq::test::paintComponent (o.bar);
    EXPECT_EQ (rowsInColumn (image, 300, juce::Colour (0xFF30C060)).size(), 5u);
    EXPECT_TRUE (
        nq::test::saveSnapshot (image.rescaled (1200, 60, juce::Graphics::lowResamplingQuality), "OverviewBar"));
}

} // namespace
