/*
 * Renders a whole rig through a real view and checks by brightness that the pictures show
 * something and that two framings differ. render() opens a view for each picture, waits until it
 * is ready, asks for a still and waits for its callback. The thresholds are low because they only
 * tell a picture from an even surface; the saved snapshots are there to be looked at.
 */
#include "RoomSceneProbe.h"
#include "RoomTestSupport.h"

#include "nq/test/WaitUntil.h"
#include "nq/test/XDisplaySupport.h"
#include "nq/plugins/ui3d/SceneView.h"

#include "nq/test/Snapshots.h"

using nq::ampsim::ui3d::RoomSceneProbe;

namespace roomstilltest
{
using namespace nq::ampsim::roomtest;

// The weights add up to 1, so the result keeps the 0 to 255 range of the colour bytes.
double luminance (juce::Colour c) { return 0.2126 * c.getRed() + 0.7152 * c.getGreen() + 0.0722 * c.getBlue(); }

/** The mean luminance of a square of the image around a point given in fractions of its size. */
double patch (const juce::Image& image, float fx, float fy)
{
    const auto cx = (int)(fx * (float)image.getWidth()), cy = (int)(fy * (float)image.getHeight());
    double sum = 0.0;
    int n = 0;
    // The square of 40 pixels is cut at the image's edges. If nothing is left, as with an invalid
    // image, the mean is 0 instead of a division by zero.
    for (int y = juce::jmax (0, cy - 20); y < juce::jmin (image.getHeight(), cy + 20); ++y)
        for (int x = juce::jmax (0, cx - 20); x < juce::jmin (image.getWidth(), cx + 20); ++x, ++n)
            sum += luminance (image.getPixelAt (x, y));
    return n > 0 ? sum / n : 0.0;
}

class RoomStillGl : public RoomFixture
{
protected:
    void SetUp() override
    {
        // The test command always gives a display: without one this is a failure, not a skip.
        ASSERT_TRUE (nq::test::hasXDisplay()) << "needs an X display";
        // Reached only with a display, since a failed ASSERT leaves SetUp at once, and the test
        // body does not run then.
        RoomFixture::SetUp();
    }

    /** The room rendered from a framing by a view of its own. */
    juce::Image render (const nq::plugins::ui3d::Framing& framing)
    {
        nq::plugins::ui3d::SceneView view;
        // The window has the same 32:15 shape as the 960 by 450 still, so a camera fitted to the
        // view fits the still as well.
        view.setSize (640, 300);
        view.addToDesktop (0);
        view.setVisible (true);
        view.setScene (room.getComposed(), true);
        // EXPECT is used because ASSERT cannot return from a function with a result; the caller
        // tests the image instead.
        EXPECT_TRUE (nq::test::waitUntil ([&] { return view.isReady() || view.hasFailed(); }));
        EXPECT_FALSE (view.hasFailed()) << view.getFailureMessage();
        juce::Image still;
        bool delivered = false;
        view.renderStill (room.getComposed(), view.cameraFor (framing), 960, 450,
                          [&] (juce::Image image)
                          {
                              still = image;
                              delivered = true;
                          });
        // The callback writes to the locals above, so the function waits for it. If the view
        // fails, the image stays invalid.
        EXPECT_TRUE (nq::test::waitUntil ([&] { return delivered || view.hasFailed(); }));
        view.removeFromDesktop();
        return still;
    }
};

TEST_F (RoomStillGl, TheDefaultRigShowsItsRoomFromTheHomeFraming)
{
    const auto ids =
        route ({ "input", "fx:overdrive", "fx:fuzz", "amp", "cab", "fx:reverb", "output" }, { { 0, "out", 1, "in" },
                                                                                              { 1, "out", 2, "in" },
                                                                                              { 2, "out", 3, "in" },
                                                                                              { 3, "out", 4, "in" },
                                                                                              { 4, "out", 5, "in" },
                                                                                              { 5, "out", 6, "in" } });
    // The drink and the recorder state are set before the first render, which takes the composed
    // scene as it is then.
    RoomSceneProbe (room).placeDrink (room.findItem (ids[3]), 2);
    room.setRecorderState (1, -1, true);
    const auto whole = render (room.getHomeFraming());
    ASSERT_TRUE (whole.isValid());
    nq::test::saveSnapshot (whole, "room3d-home");
    const auto centre = patch (whole, 0.5f, 0.55f);
    // Averaging the two upper corners keeps a light on one side from deciding the comparison.
    const auto corner = (patch (whole, 0.03f, 0.05f) + patch (whole, 0.97f, 0.05f)) / 2;
    EXPECT_GT (std::abs (centre - corner), 3.0) << "the rig stands out of the room";

    const auto amp = render (room.getItemFraming (room.findItem (ids[3])));
    ASSERT_TRUE (amp.isValid());
    nq::test::saveSnapshot (amp, "room3d-amp");
    EXPECT_GT (std::abs (patch (amp, 0.5f, 0.5f) - patch (whole, 0.5f, 0.5f)), 1.0) << "the amp's framing comes close";
}
} // namespace roomstilltest
