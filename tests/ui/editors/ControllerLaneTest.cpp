/*
 * Checks the lane that draws, moves and deletes a clip's controller events with the mouse.
 * Gestures write through the controller service, and the tests then read the clip and the undo
 * names back to see what was stored. The lane displays the snapshot it was last given, so a test
 * that changes events directly must call setClip before the lane can act on them. The rest covers
 * painting, the type chooser and the reporting of failed edits.
 */
#include "nq/ui/editors/ControllerLane.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/services/midi/ControllerTypes.h"

#include "LanesTestSupport.h"
#include "MouseGestures.h"
#include "nq/test/Snapshots.h"
#include "nq/test/LogCapture.h"

namespace
{
namespace theme = nq::plugins::ui::theme;
using nq::test::LaneMouse;
using nq::ui::ControllerLane;
using Points = std::vector<std::pair<double, int>>;

/** A lane 56 + 400 px wide and 72 high at 64 px a beat and a grid of 0.25 beats. */
class ControllerLaneTest : public nq::test::LanesTest
{
protected:
    // The base fixture must run first: the lane is built on its controller service and shows its
    // clip.
    void SetUp() override
    {
        LanesTest::SetUp();
        lane = std::make_unique<ControllerLane> (*controllers);
        lane->setSize (456, 72);
        lane->setClip (snapshot());
    }
    void TearDown() override
    {
        // The lane goes before the base fixture takes down the service it was built on.
        lane.reset();
        LanesTest::TearDown();
    }

    /** The clip's events of one type as (beat, value), in the clip's order. */
    Points events (int type) const
    {
        Points result;
        for (const auto& e : snapshot().controllers)
            if (e.type == type)
                result.emplace_back (e.beat, e.value);
        // Sorting pairs orders them by beat and then by value, so comparisons do not depend on how
        // the clip stores its events.
        std::sort (result.begin(), result.end());
        return result;
    }

    // Uses the lane's own mapping, so the point is right for the size, zoom and controller type at
    // the moment of the call.
    juce::Point<int> at (double beats, int value) const { return { lane->xForBeat (beats), lane->yForValue (value) }; }

    std::unique_ptr<ControllerLane> lane;
};

TEST_F (ControllerLaneTest, AFastDrawFillsEveryGridStepAndReplacesTheDrawnRange)
{
    // The events at 0.6 and 2.2 lie inside the range about to be drawn and must vanish; the one at
    // 2.25 sits exactly on its open end and must survive.
    ASSERT_TRUE (
        controllers->replaceControllerEvents (clipId, 64, 0.0, 4.0, { { 0.6, 10 }, { 2.2, 20 }, { 2.25, 30 } }));
    ASSERT_TRUE (controllers->replaceControllerEvents (clipId, 1, 0.0, 4.0, { { 1.0, 99 } }));
    lane->setClip (snapshot());

    LaneMouse mouse (*lane);
    // Beat 0.1 falls on step 0 and beat 2.1 on step 2. The single drag event skips seven steps,
    // which take the new value 64 and are not interpolated from 127. The last step is 0.25 long,
    // so the replaced range ends at 2.25.
    mouse.press (at (0.1, 127));
    mouse.dragTo (at (2.1, 64)); // one event from the first step to beat 2
    EXPECT_TRUE (lane->isGestureRunning());
    mouse.release (at (2.1, 64));

    EXPECT_EQ (events (64), (Points { { 0.0, 127 },
                                      { 0.25, 64 },
                                      { 0.5, 64 },
                                      { 0.75, 64 },
                                      { 1.0, 64 },
                                      { 1.25, 64 },
                                      { 1.5, 64 },
                                      { 1.75, 64 },
                                      { 2.0, 64 },
                                      { 2.25, 30 } }))
        << "nine points; the event at 2.25 lies outside [0, 2.25)";
    EXPECT_EQ (events (1), (Points { { 1.0, 99 } })) << "other types stay";
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Draw controller");
}

TEST_F (ControllerLaneTest, PitchBendRunsFromZeroAtTheBottomAndRestsInTheMiddle)
{
    lane->setControllerType (nq::services::controllerTypes::pitchBend);
    // Pitch bend has 14 bits, so its values run from 0 to 16383. The top value lies at y 6, not at
    // the upper edge.
    EXPECT_EQ (lane->valueForY (6), 16383);
    EXPECT_EQ (lane->valueForY (72), 0);

    const auto image = nq::test::paintComponent (*lane);
    const auto restY = lane->yForValue (8192);
    // The curve is drawn in a translucent accent colour, so the expected pixel is that colour
    // blended over the guide line beneath it.
    const auto line = theme::gridBeat.overlaidWith (theme::accent.withAlpha (0.8f)); // over the middle guide
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (400, restY), line)) << "empty lane rests at 8192";
    EXPECT_FALSE (nq::test::nearlySame (image.getPixelAt (400, restY + 12), line));

    LaneMouse mouse (*lane);
    // x 100 and x 102 are beats 0.69 and 0.72, which share one grid step, so the drag leaves one
    // event. y 90 is beyond the 72 px height and is held at value 0.
    mouse.press ({ 100, 30 });
    mouse.dragTo ({ 102, 90 }); // below the lane
    mouse.release ({ 102, 90 });
    ASSERT_EQ (events (nq::services::controllerTypes::pitchBend).size(), 1u);
    EXPECT_EQ (events (nq::services::controllerTypes::pitchBend)[0].second, 0);
}

TEST_F (ControllerLaneTest, PointsMoveOnTheGridAndARightClickDeletesOne)
{
    ASSERT_TRUE (controllers->replaceControllerEvents (clipId, 64, 0.0, 4.0, { { 1.0, 64 } }));
    lane->setClip (snapshot());

    LaneMouse mouse (*lane);
    // Beat 2 is 64 px away from the only point, at beat 1.
    mouse.click (at (2.0, 64), true);
    EXPECT_EQ (events (64).size(), 1u) << "a right click beside every point does nothing";

    mouse.press (at (1.0, 64));
    // x 10 corresponds to beat -0.72 and is held at 0, and y 0 is held at 127. Because the press
    // hit an existing point, the gesture moves it instead of drawing, as the undo name confirms.
    mouse.dragTo ({ 10, 0 }); // left of beat 0 and above the top
    mouse.release ({ 10, 0 });
    EXPECT_EQ (events (64), (Points { { 0.0, 127 } }));
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Change controller");

    // The lane needs the moved point's new position before the right click can find it at beat 0.
    lane->setClip (snapshot());
    mouse.click (at (0.0, 127), true);
    EXPECT_TRUE (events (64).empty());
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Delete controller");
}

TEST_F (ControllerLaneTest, TheHeaderAndLanesOfSixPixelsOrLessStartNothing)
{
    const auto steps = undoNames().size();
    LaneMouse mouse (*lane);
    mouse.click ({ 30, 40 });
    // x 55 is the header's last pixel; the plot begins at 56.
    mouse.click ({ 55, 40 });
    EXPECT_FALSE (lane->isGestureRunning());

    // The top value sits 6 px down, so these heights leave no room for a value scale. Painting
    // must cope with that as well as the mouse.
    for (const int height : { 6, 3 })
    {
        lane->setSize (456, height);
        mouse.press ({ 200, 1 });
        EXPECT_FALSE (lane->isGestureRunning()) << height;
        mouse.release ({ 200, 1 });
        nq::test::paintComponent (*lane);
    }
    EXPECT_EQ (undoNames().size(), steps);
    EXPECT_TRUE (snapshot().controllers.empty());
}

TEST_F (ControllerLaneTest, ATypeChoiceOnlyChangesTheDisplayAndANewSnapshotDropsAGesture)
{
    ASSERT_TRUE (controllers->replaceControllerEvents (clipId, 64, 0.0, 4.0, { { 1.0, 64 } }));
    lane->setClip (snapshot());
    const auto steps = undoNames().size();

    auto& box = lane->getTypeBox();
    EXPECT_EQ (box.getText(), "Sustain (CC64)");
    EXPECT_EQ (box.getNumItems(), 6 + 124);
    // An item's id is its controller type plus 1000; JUCE keeps id 0 for "nothing selected". The
    // synchronous notification lets the next line see the new type.
    box.setSelectedId (4103 + 1000, juce::sendNotificationSync);
    EXPECT_EQ (lane->getControllerType(), 4103);
    box.setSelectedId (7 + 1000, juce::sendNotificationSync); // from "More CCs"
    EXPECT_EQ (lane->getControllerType(), 7);
    EXPECT_EQ (undoNames().size(), steps);

    LaneMouse mouse (*lane);
    mouse.press (at (2.0, 20));
    // A new snapshot in mid-gesture cancels it, so the release that follows must neither write an
    // event nor add an undo step.
    lane->setClip (snapshot());
    EXPECT_FALSE (lane->isGestureRunning());
    mouse.release (at (2.0, 20));
    EXPECT_EQ (undoNames().size(), steps);
    EXPECT_EQ (events (64).size(), 1u);
}

TEST_F (ControllerLaneTest, AFailedEditIsLoggedAndReported)
{
    nq::test::LogCapture log;
    juce::StringArray errors;
    lane->onError = [&errors] (const juce::String& m) { errors.add (m); };
    // A copy of the real clip with just its id changed: the lane accepts the click as usual, and
    // the edit fails in the service.
    auto stale = snapshot();
    stale.clipId = "gone";
    lane->setClip (stale);
    LaneMouse (*lane).click ({ 200, 30 });
    EXPECT_EQ (errors, juce::StringArray ("MIDI clip not found."));
    EXPECT_TRUE (log.take().contains ("Controller-Lane: MIDI clip not found."));
}

TEST_F (ControllerLaneTest, SnapshotShowsAStepCurve)
{
    ASSERT_TRUE (
        controllers->replaceControllerEvents (clipId, 64, 0.0, 4.0, { { 0.5, 100 }, { 2.0, 20 }, { 3.0, 127 } }));
    lane->setClip (snapshot());
    const auto curve = nq::test::paintComponent (*lane);
    EXPECT_TRUE (nq::test::saveSnapshot (curve, "controller-lane"));
    // (The first point, near the top, lies under the type chooser.)
    for (auto [beat, value] : { std::pair { 2.0, 20 }, std::pair { 3.0, 127 } })
        EXPECT_TRUE (nq::test::hasColourNear (curve, { lane->xForBeat (beat) - 1, lane->yForValue (value) - 1, 3, 3 },
                                              theme::accent, 2))
            << "a point at beat " << beat;
    // The step holds 20 from its point to the next, not a slope.
    const int between = (lane->xForBeat (2.0) + lane->xForBeat (3.0)) / 2;
    // Halfway, at beat 2.5, a stepped curve is still at 20. A straight slope to 127 would pass
    // 73.5 there, close to the value 70 that the next check expects to be free of the curve's
    // colour.
    EXPECT_GT (nq::test::shareDiffering (curve, { between, lane->yForValue (20) - 1, 1, 3 }, theme::backgroundInput),
               0.0);
    EXPECT_FALSE (nq::test::hasColourNear (curve, { between, lane->yForValue (70) - 1, 1, 3 }, theme::accent, 40));

    lane->setClip (std::nullopt);
    const auto empty = nq::test::paintComponent (*lane);
    EXPECT_TRUE (nq::test::saveSnapshot (empty, "controller-lane-no-clip"));
    const auto plot = lane->plotArea();
    // The middle of the plot differs from the plain background because the message is written
    // there.
    EXPECT_GT (nq::test::shareDiffering (empty, plot.withSizeKeepingCentre (40, 10), theme::backgroundInput), 0.05)
        << "says there is no clip";
    EXPECT_FALSE (nq::test::hasColourNear (empty, plot, theme::accent, 40)) << "and draws no curve";
}
} // namespace
