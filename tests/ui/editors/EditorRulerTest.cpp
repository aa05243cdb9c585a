/*
 * Checks the time ruler of the editors in three ways: its label arithmetic as plain static
 * functions, its mouse handling through the position a real transport ends up with, and its
 * drawing through pixels read from painted images. The fixture gives the ruler two functions that
 * map between x and seconds, and each test swaps them to scroll the ruler. Expected columns and
 * times therefore follow from that mapping, 100 px to the second.
 */
#include "nq/ui/editors/EditorRuler.h"

#include "nq/plugins/ui/Theme.h"

#include "LanesTestSupport.h"
#include "MouseGestures.h"
#include "nq/test/Snapshots.h"
#include "nq/services/timeline/TransportService.h"

namespace
{
namespace theme = nq::plugins::ui::theme;
using nq::test::LaneMouse;
using nq::ui::EditorRuler;

/** Counts the repaints a component asks for: the framework hands every one to its cached image. */
struct RulerRepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // Returning false ends the repaint here, so it is counted without going on to a parent or
    // window.
    bool invalidateAll() override
    {
        ++repaints;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++repaints;
        return false;
    }
    void releaseResources() override {}
    int repaints = 0;
};

/** A ruler 600 x 30 px over real services at 120 BPM, mapping x linearly from a start second. */
class EditorRulerTest : public nq::test::LanesTest
{
protected:
    void SetUp() override
    {
        LanesTest::SetUp();
        transport = std::make_unique<nq::services::TransportService> (*projectService);
        ruler = std::make_unique<EditorRuler> (*transport, *timeline);
        ruler->setSize (600, 30);
        map (0.0, 0.01);
    }
    void TearDown() override
    {
        // The ruler was built on the transport and the timeline, so it goes before either.
        ruler.reset();
        transport.reset();
        LanesTest::TearDown();
    }

    void map (double startSeconds, double secondsPerPixel)
    {
        // Both functions copy the two numbers and must stay inverses of each other. With a start
        // of 1.0 and 0.01 s a pixel, x 600 is 7.0 s and 7.0 s is x 600 again.
        ruler->xToSeconds = [=] (double x) { return startSeconds + x * secondsPerPixel; };
        ruler->secondsToX = [=] (double s) { return (s - startSeconds) / secondsPerPixel; };
    }

    std::unique_ptr<nq::services::TransportService> transport;
    std::unique_ptr<EditorRuler> ruler;
};

TEST (EditorRulerLabels, TheStepIsTheFirstSixtyFourPixelsWideAndTheLabelFollowsIt)
{
    struct Case
    {
        double secondsPerPixel;
        double step;
        double at;
        const char* label;
    };
    // A step must span at least 64 px: at 0.005 s a pixel 0.5 s is 100 px wide, and at 0.05 s a
    // pixel 5 s is exactly 100 px too. The step also sets the decimals of the label: one for 0.5,
    // two for 0.01, none for whole seconds.
    const Case cases[] = {
        { 0.005, 0.5, 2.5, "0:02.5" }, // 0.2 s would be only 40 px
        { 0.0001, 0.01, 7.25, "0:07.25" },       { 1.0, 120.0, 120.0, "2:00" }, { 0.05, 5.0, 65.0, "1:05" },
        { 300.0 / 63.9, 600.0, 600.0, "10:00" }, // even 300 s is too close: the fallback
        { 100.0, 600.0, 1200.0, "20:00" },
    };
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (EditorRuler::labelStepSeconds (c.secondsPerPixel), c.step) << c.secondsPerPixel;
        EXPECT_EQ (EditorRuler::timeLabel (c.at, c.step), c.label) << c.at;
    }
}

TEST_F (EditorRulerTest, APressMovesTheTransportToTheTimeAtTheClampedXNeverBeforeZero)
{
    map (1.0, 0.01);
    LaneMouse mouse (*ruler);
    // Unclamped, x -20 would be 0.8 s and x 900 would be 10.0 s.
    mouse.press ({ -20, 10 });
    EXPECT_DOUBLE_EQ (transport->getPositionSeconds(), 1.0) << "the time at x 0";
    mouse.dragTo ({ 900, 10 });
    EXPECT_DOUBLE_EQ (transport->getPositionSeconds(), 7.0) << "the time at the right edge";
    mouse.release ({ 900, 10 });

    map (-3.0, 0.01);
    mouse.press ({ -20, 10 });
    EXPECT_DOUBLE_EQ (transport->getPositionSeconds(), 0.0) << "a negative time becomes 0";

    ruler->xToSeconds = nullptr;
    // The press above left 0.0, so a position of 2.0 shows whether the call moved anything.
    transport->setPositionSeconds (2.0);
    ruler->movePlayheadTo (100);
    EXPECT_DOUBLE_EQ (transport->getPositionSeconds(), 2.0) << "no mapping, no move";
}

TEST_F (EditorRulerTest, ThePlayHeadIsDrawnUpToEightPixelsOutsideAndRepaintsOnlyOnAChange)
{
    EXPECT_TRUE (EditorRuler::isPlayheadDrawn (-8.0f, 600));
    EXPECT_TRUE (EditorRuler::isPlayheadDrawn (608.0f, 600));
    EXPECT_FALSE (EditorRuler::isPlayheadDrawn (-9.0f, 600));
    EXPECT_FALSE (EditorRuler::isPlayheadDrawn (609.0f, 600));
    // NaN compares false with every number, so a check written as "not too far left and not too
    // far right" would let it through.
    EXPECT_FALSE (EditorRuler::isPlayheadDrawn (std::numeric_limits<float>::quiet_NaN(), 600));

    ruler->setPlayheadSeconds (3.0);
    const auto image = nq::test::paintComponent (*ruler);
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (300, 20), theme::textPrimary)) << "the line at x 300";
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (300, 2), theme::textPrimary)) << "the head";

    auto* counter = new RulerRepaintCounter();
    // An invisible component drops its repaints before they reach the cached image, and the
    // counter would stay at 0.
    ruler->setVisible (true);
    ruler->setCachedComponentImage (counter); // owned by the ruler
    // Installing the image can ask for a repaint itself; the counts below add up from this zero.
    counter->repaints = 0;

    ruler->setPlayheadSeconds (3.0);
    EXPECT_EQ (counter->repaints, 0) << "an equal value";
    ruler->setPlayheadSeconds (3.5);
    EXPECT_EQ (counter->repaints, 1);
    ruler->setPlayheadSeconds (std::nullopt);
    EXPECT_EQ (counter->repaints, 2) << "a value to none repaints";
    ruler->setPlayheadSeconds (std::nullopt);
    EXPECT_EQ (counter->repaints, 2);
    EXPECT_FALSE (ruler->getPlayheadSeconds().has_value());
}

TEST_F (EditorRulerTest, BarsAndTimeLabelsStartAtZeroAndWithoutAProjectOnlyTimeIsDrawn)
{
    // Time 0 now lies at x 100, since (0 - -1.0) / 0.01 is 100.
    map (-1.0, 0.01); // scrolled a second before the start
    ruler->setPlayheadSeconds (2.0);
    const auto image = nq::test::paintComponent (*ruler);
    EXPECT_TRUE (nq::test::saveSnapshot (image, "editor-ruler"));
    for (int x = 0; x < 99; ++x)
        EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (x, 3), theme::backgroundPanel))
            << "nothing before time 0, x " << x;
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (100, 3), theme::gridBar)) << "bar 1 at time 0";

    // The same column is read again without a project: the bar line at y 3 must go, while the tick
    // of the time scale at y 27 needs no tempo and stays.
    closeProject();
    const auto bare = nq::test::paintComponent (*ruler);
    EXPECT_TRUE (nq::test::saveSnapshot (bare, "editor-ruler-no-project"));
    EXPECT_TRUE (nq::test::nearlySame (bare.getPixelAt (100, 3), theme::backgroundPanel)) << "no grid lines";
    EXPECT_TRUE (nq::test::nearlySame (bare.getPixelAt (100, 27), theme::textSecondary)) << "the tick at 0:00 stays";
    EXPECT_TRUE (nq::test::nearlySame (bare.getPixelAt (5, 15), theme::borderSubtle)) << "the middle line";
}
} // namespace
