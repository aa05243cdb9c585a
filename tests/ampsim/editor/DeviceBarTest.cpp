/*
 * Drives a breadcrumb bar and a zoom animation directly, with no editor around them. The bar tests
 * set a trail or a width, send hand-made mouse events and read back text, bounds and the indices
 * reported through onTrailClick. The zoom tests call start() first, then set the progress by hand
 * to look at one moment, let the animation run out, or end it with finish(). Colours are checked
 * on images painted in memory.
 */
#include "EditorTestSupport.h"

#include "nq/ampsim/editor/DeviceBar.h"
#include "nq/ampsim/editor/ZoomTransition.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/test/WaitUntil.h"

#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace devicebartest
{
using namespace nq::ampsim;
using editortest::mouseAt;
using editortest::near;
namespace theme = nq::plugins::ui::theme;

TEST (DeviceBar, KeepsTheTrailUpToTheFirstEmptyEntryAndLeavesTheLastInert)
{
    DeviceBar bar;
    bar.setSize (900, 36);
    juce::StringArray clicks;
    bar.onTrailClick = [&] (int index) { clicks.add (juce::String (index)); };

    // The text after the empty entry is dropped and "Rig" is put in front, so four entries give
    // three crumbs with the indices 0 to 2.
    bar.setTrail ({ "Plexi", "Circuit", "", "Part" });
    EXPECT_EQ (bar.getTrail(), (juce::StringArray { "Rig", "Plexi", "Circuit" }));
    EXPECT_EQ (bar.getTrailText(), "Rig" + DeviceBar::separator + "Plexi" + DeviceBar::separator + "Circuit");

    const auto first = bar.getCrumbBounds (0).getCentre();
    const auto last = bar.getCrumbBounds (2).getCentre();
    EXPECT_EQ (bar.levelAt (first), 0);
    bar.mouseMove (mouseAt (bar, first.toFloat()));
    EXPECT_EQ (bar.getHovered(), 0);
    bar.mouseMove (mouseAt (bar, last.toFloat()));
    EXPECT_EQ (bar.getHovered(), -1) << "the current place never hovers";
    // The release on the last crumb must add nothing: the list ends up with "1" from crumb 1 and
    // "0" from the back button, and an extra entry would break the count.
    bar.mouseUp (mouseAt (bar, last.toFloat()));
    bar.mouseUp (mouseAt (bar, bar.getCrumbBounds (1).getCentre().toFloat()));
    bar.getBackButton().triggerClick();
    // triggerClick() posts its click as a message instead of calling the handler at once, so the
    // message loop has to run before the "0" can arrive.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    EXPECT_TRUE (nq::test::waitUntil ([&] { return clicks.size() == 2; }));
    EXPECT_EQ (clicks, (juce::StringArray { "1", "0" }));

    // An empty trail leaves "Rig" alone, bold in the primary text colour and not clickable.
    bar.setTrail ({});
    EXPECT_EQ (bar.getTrail(), juce::StringArray { "Rig" });
    bar.mouseUp (mouseAt (bar, bar.getCrumbBounds (0).getCentre().toFloat()));
    EXPECT_EQ (clicks.size(), 2);

    bar.setTrail ({ "Plexi", "Front panel" });
    bar.setCircuitShown (false);
    const auto image = editortest::paintImage (bar);
    nq::test::saveSnapshot (image, "device-bar");
    // The front tab is on: its inside is tinted with the accent colour.
    const auto front = bar.getFrontTab().getBounds();
    const auto inside = image.getPixelAt (front.getX() + 4, front.getCentreY());
    EXPECT_GT (inside.getBlue(), inside.getRed() + 10);
    EXPECT_TRUE (near (image.getPixelAt (2, 2), theme::backgroundPanel));
}

TEST (DeviceBar, ANarrowBarGivesWidthToTheBackButtonThenTheTabsThenTheTrail)
{
    DeviceBar bar;
    bar.setTrail ({ "Plexi", "Front panel" });
    const int circuitWidth = bar.getCircuitTab().getPreferredWidth();
    struct Case
    {
        int width, back, circuit, front;
    };
    // Each width adds up what fits: 16 that no control gets, up to 28 for the back button, a gap
    // of 6, the circuit tab, a gap of 4, then the front tab. At 80 = 16 + 28 + 6 + 30 the circuit
    // tab is cut to 30 and the front tab gets nothing.
    const Case cases[] = { { 16 + 20, 20, 0, 0 },
                           { 16 + 28 + 6 + 30, 28, 30, 0 },
                           { 16 + 28 + 6 + circuitWidth + 4 + 10, 28, circuitWidth, 10 } };
    for (const auto& c : cases)
    {
        bar.setSize (c.width, 36);
        EXPECT_EQ (bar.getBackButton().getWidth(), c.back) << c.width;
        EXPECT_EQ (bar.getCircuitTab().getWidth(), c.circuit) << c.width;
        EXPECT_EQ (bar.getFrontTab().getWidth(), c.front) << c.width;
        for (int i = 0; i < bar.getTrail().size(); ++i)
            EXPECT_EQ (bar.getCrumbBounds (i).getWidth(), 0) << c.width << " crumb " << i;
    }
    bar.setSize (900, 36);
    EXPECT_GT (bar.getCrumbBounds (1).getX(), bar.getCrumbBounds (0).getRight());
}

TEST (ZoomTransition, CentresOnThirtyPercentWhenTheFocusIsUnusable)
{
    struct Case
    {
        juce::Rectangle<int> focus;
        juce::Rectangle<float> expected;
    };
    // Bounds (100, 50, 400, 200): 30 % is 120 × 60, centred at (200, 100) of the overlay.
    const juce::Rectangle<float> fallback (140.0f, 70.0f, 120.0f, 60.0f);
    // The first focus lies outside the bounds and the second is 23 wide, one short of the 24 that
    // the third shows to be enough. The third is kept and only moved into overlay coordinates:
    // (200 - 100, 100 - 50) gives (100, 50).
    const Case cases[] = { { { 1000, 1000, 50, 50 }, fallback },
                           { { 200, 100, 23, 100 }, fallback },
                           { { 200, 100, 24, 30 }, { 100.0f, 50.0f, 24.0f, 30.0f } } };
    for (const auto& c : cases)
    {
        ZoomTransition zoom;
        zoom.start ({}, {}, { 100, 50, 400, 200 }, c.focus, true);
        const auto focus = zoom.getFocus();
        EXPECT_NEAR (focus.getX(), c.expected.getX(), 0.01f) << c.focus.toString();
        EXPECT_NEAR (focus.getY(), c.expected.getY(), 0.01f) << c.focus.toString();
        EXPECT_NEAR (focus.getWidth(), c.expected.getWidth(), 0.01f) << c.focus.toString();
        EXPECT_NEAR (focus.getHeight(), c.expected.getHeight(), 0.01f) << c.focus.toString();
        EXPECT_TRUE (zoom.isVisible());
        zoom.finish();
        EXPECT_FALSE (zoom.isVisible());
        EXPECT_EQ (zoom.getProgress(), 1.0);
    }
}

TEST (ZoomTransition, PaintsOnlyItsBackgroundWithoutImagesAndHidesAfterItsTime)
{
    juce::Component parent;
    parent.setSize (400, 300);
    ZoomTransition zoom;
    parent.addChildComponent (zoom);
    // The first image is null, so one of the two pictures is absent and plain background is
    // painted, though the timing still runs.
    zoom.start ({}, juce::Image (juce::Image::RGB, 10, 10, true), { 0, 0, 400, 300 }, { 100, 100, 100, 100 }, true);
    zoom.setProgress (0.5);
    const auto image = editortest::paintImage (zoom);
    EXPECT_TRUE (near (image.getPixelAt (150, 150), theme::backgroundBase));
    EXPECT_TRUE (zoom.isRunning());
    EXPECT_TRUE (nq::test::waitUntil ([&] { return !zoom.isRunning(); }));
    EXPECT_FALSE (zoom.isVisible());
    EXPECT_EQ (zoom.getProgress(), 1.0);
}

TEST (ZoomTransition, GrowsTheDeviceOutOfItsPlaceOnTheRig)
{
    juce::Image rig (juce::Image::RGB, 400, 300, true), device (juce::Image::RGB, 400, 300, true);
    rig.clear (rig.getBounds(), juce::Colours::red);
    device.clear (device.getBounds(), juce::Colours::blue);
    ZoomTransition zoom;
    zoom.start (rig, device, { 0, 0, 400, 300 }, { 100, 100, 80, 60 }, true);
    zoom.setProgress (0.0);
    auto image = editortest::paintImage (zoom);
    // The point (20, 20) lies outside the device's place at (100, 100, 80, 60), so it shows the
    // rig at the start and turns blue only once the device has grown over it.
    EXPECT_TRUE (near (image.getPixelAt (20, 20), juce::Colours::red));
    zoom.setProgress (1.0);
    image = editortest::paintImage (zoom);
    EXPECT_TRUE (near (image.getPixelAt (20, 20), juce::Colours::blue));
    zoom.finish();
}
} // namespace devicebartest
