/*
 * Drives the automation lane and its header with mouse events and control changes, then checks
 * what reaches the automation service: points, undo step names, lane parameters and the track's
 * mode. The lane fixture puts volume on lane 0 of one track and shows it in a window; the header
 * fixture builds on it, adds a lane without a parameter and gives both lanes a header. Service
 * changes reach the components by message, so the tests deliver pending messages or call refresh()
 * before they rely on what a component shows. Undo names are compared before and after a gesture
 * to prove how many steps it made.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/te/model/VolumeAndPanPlugin.h"
#include "nq/ui/lanes/AutomationHeader.h"
#include "nq/ui/lanes/AutomationLane.h"

#include "AutomPeerMouse.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"
#include "nq/test/XDisplayAvailable.h"

namespace
{
namespace theme = nq::plugins::ui::theme;
using nq::services::AutomationPoint;
using P = juce::Point<float>;

/** Keeps the log lines written while it lives. */
class LogLines : public juce::Logger
{
public:
    // JUCE does not own the current logger, so the one in place is remembered here and put back by
    // the destructor. Nested objects of this type must therefore end in reverse order.
    LogLines() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogLines() override { juce::Logger::setCurrentLogger (previous); }
    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::Logger* previous;
};

/** A 400 x 60 lane on the volume of a track, in a window of its own, over real services at
    120 BPM; 40 pixels a second from time 0 and snapping off, so x 100 is 2.5 s. */
class AutomationLaneTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // A fatal failure here leaves SetUp() early; GoogleTest then skips the test body but still
        // runs TearDown(), where resetting empty pointers does nothing.
        ASSERT_TRUE (nq::test::xDisplayAvailable());
        automation = std::make_unique<nq::services::AutomationService> (*projectService);
        timeline = std::make_unique<nq::services::TimelineService> (*projectService);
        timeline->setTempoBpm (120.0);
        track = &addTrack ("Strings");
        volumeId = track->getVolumePlugin()->getItemID().toString() + "/volume";
        // This becomes lane 0, the index the AutomationLane below is built with.
        automation->addLane (*track, volumeId);
        lane = std::make_unique<nq::ui::AutomationLane> (*automation, *timeline, *track, 0, juce::Colours::orange);
        lane->setSize (400, 60);
        lane->onPressed = [this] { ++presses; };
        setSnapping (false);
        mouse = std::make_unique<nq::test::AutomPeerMouse> (*lane);
    }

    void TearDown() override
    {
        // Users go before what they use: the mouse works on the lane, the lane on both services,
        // and the services on the base fixture's project.
        mouse.reset();
        lane.reset();
        timeline.reset();
        automation.reset();
        ServicesTest::TearDown();
    }

    void setSnapping (bool on)
    {
        nq::ui::LaneSettings settings;
        settings.snapEnabled = on;
        lane->setSettings (settings);
    }

    juce::Array<AutomationPoint> points() const { return automation->getPoints (*track, volumeId); }
    /** Removes every point and lets the lane hear of it. */
    void clearPoints()
    {
        // The first call in a test finds no points, so clearing an empty lane has to succeed as
        // well.
        ASSERT_TRUE (automation->clearPoints (*track, volumeId));
        // The lane picks up the change by message. Undelivered, it would still hold the old
        // points, and the next press could grab one that is gone.
        nq::test::deliverPendingMessages();
    }

    std::unique_ptr<nq::services::AutomationService> automation;
    std::unique_ptr<nq::services::TimelineService> timeline;
    // Not owned here; it points at the track that addTable-style setup in SetUp() created through
    // addTrack().
    nq::te::AudioTrack* track = nullptr;
    // The volume plugin's item ID followed by "/volume"; the service calls for points take the
    // parameter in this form.
    juce::String volumeId;
    std::unique_ptr<nq::ui::AutomationLane> lane;
    std::unique_ptr<nq::test::AutomPeerMouse> mouse;
    // Counts calls of the lane's onPressed, which is how the lane asks for its track to be
    // selected.
    int presses = 0;
};

TEST_F (AutomationLaneTest, AClickSetsAPointWhereTheMarginsHoldTheExtremes)
{
    struct Case
    {
        // With 6 pixels of margin at top and bottom, 48 pixels carry the range: y 18 gives (54 -
        // 18) / 48 = 0.75. Presses inside a margin, at y 1 or y 59, are held at the nearest
        // extreme.
        float y;
        float value; // the volume runs from 0 to 1
    };
    // 60 pixels high: the range spans y 54 (minimum) up to y 6 (maximum).
    const Case cases[] = { { 1.0f, 1.0f },  { 6.0f, 1.0f },  { 18.0f, 0.75f },
                           { 30.0f, 0.5f }, { 54.0f, 0.0f }, { 59.0f, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.y);
        clearPoints();
        // Keeps this click apart from the one before. Two clicks in a row at one place count as a
        // double-click, which removes the point.
        mouse->pause();
        mouse->click ({ 100.0f, c.y });
        const auto added = points();
        ASSERT_EQ (added.size(), 1);
        EXPECT_DOUBLE_EQ (added[0].seconds, 2.5);
        EXPECT_FLOAT_EQ (added[0].value, c.value);
        EXPECT_EQ (undoNames().strings.getLast(), "Set automation point");
    }
    // One call per case shows that a press which sets a point also reports itself, exactly once.
    EXPECT_EQ (presses, (int)std::size (cases));
}

TEST_F (AutomationLaneTest, NewPointsFollowTheDragSnapToTheGridAndStopAtTimeZero)
{
    struct Case
    {
        bool snap;
        // Snapping rounds to the nearest grid line: x 107 is 2.675 s and becomes 2.5 s, x 165 is
        // 4.125 s and becomes 4.0 s. Unsnapped, x 171 stays at 4.275 s. An x of -60 would be -1.5
        // s and stops at 0.
        float pressX, dragX;
        double seconds;
    };
    // At 120 BPM the beat grid is every half second, 20 pixels.
    const Case cases[] = {
        { true, 107.0f, 107.0f, 2.5 },  { true, 107.0f, 165.0f, 4.0 }, { false, 107.0f, 171.0f, 171.0 / 40.0 },
        { false, 100.0f, -60.0f, 0.0 }, { true, 100.0f, -60.0f, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pressX) + " to " + juce::String (c.dragX) + (c.snap ? " snapped" : ""));
        clearPoints();
        setSnapping (c.snap);
        // Counted after clearing, so that only the gesture's own step is measured.
        const int steps = undoNames().size();
        mouse->pause();
        mouse->press ({ c.pressX, 30.0f });
        // A halfway stop at another height makes the drag report more than one position. The
        // result must come from the last one alone, and the moves must not add steps of their own.
        mouse->dragTo ({ (c.pressX + c.dragX) / 2.0f, 20.0f });
        mouse->dragTo ({ c.dragX, 18.0f });
        mouse->release ({ c.dragX, 18.0f });
        const auto moved = points();
        ASSERT_EQ (moved.size(), 1);
        EXPECT_NEAR (moved[0].seconds, c.seconds, 1e-9);
        EXPECT_FLOAT_EQ (moved[0].value, 0.75f);
        EXPECT_EQ (undoNames().size(), steps + 1) << "the drag belongs to the step that set the point";
        EXPECT_EQ (undoNames().strings.getLast(), "Set automation point");
    }
}

TEST_F (AutomationLaneTest, APressWithinNinePixelsTakesTheLaterPointAndDragsItInOneStep)
{
    struct Case
    {
        P press;
        // Reach is the straight distance in pixels, with 9 still inside. At x 94 the later point
        // is 10 away and the earlier one 6, so the earlier is taken; at x 90 even the earlier is
        // 10 away and a new point is set.
        int taken; // the point's index, -1 when the press sets a new point
    };
    // Points at x 100 and x 104, both on the middle line (y 30).
    const Case cases[] = {
        { { 102.0f, 30.0f }, 1 },
        { { 98.0f, 30.0f }, 1 }, // 6 px from the later point, 2 px from the earlier one
        { { 95.0f, 30.0f }, 1 }, // exactly 9 px from the later point
        { { 94.0f, 30.0f }, 0 },
        { { 100.0f, 39.0f }, 0 }, // 9 px below the earlier point, about 9.8 px from the later one
        { { 91.0f, 30.0f }, 0 },
        { { 90.0f, 30.0f }, -1 },
    };
    const double times[] = { 2.5, 2.6 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.press.toString());
        clearPoints();
        for (const double t : times)
            ASSERT_TRUE (automation->addPoint (*track, volumeId, t, 0.5f));
        // The points were added behind the lane's back; it must hear of them before the press can
        // hit one.
        nq::test::deliverPendingMessages();
        const auto steps = undoNames();
        mouse->pause();
        mouse->press (c.press);
        // Straight up to y 6, which is value 1.0, while x stays. The moved point can then be told
        // from the untouched one at 0.5.
        mouse->dragTo ({ c.press.x, 6.0f });
        mouse->release ({ c.press.x, 6.0f });
        const auto after = points();
        EXPECT_EQ (undoNames().size(), steps.size() + 1);

        // A new point leaves three in the lane, so the checks below, which expect one moved and
        // one kept, do not apply.
        if (c.taken < 0)
        {
            EXPECT_EQ (after.size(), 3);
            EXPECT_EQ (undoNames().strings.getLast(), "Set automation point");
            continue;
        }
        // The taken point is now at the top, at the press's time; the other one is where it was.
        ASSERT_EQ (after.size(), 2);
        // The index alone does not tell which point moved. A press at x 98 takes the later point
        // and brings it to 2.45 s, ahead of the other at 2.5 s, so the untouched point is found by
        // its value.
        const int kept = after[0].value == 0.5f ? 0 : 1;
        EXPECT_FLOAT_EQ (after[kept].value, 0.5f);
        EXPECT_FLOAT_EQ (after[1 - kept].value, 1.0f);
        EXPECT_DOUBLE_EQ (after[kept].seconds, times[1 - c.taken]);
        EXPECT_EQ (undoNames().strings.getLast(), "Move automation point");
    }

    // A press on a point that does not move it (the one just set at x 90) is no step at all.
    const auto steps = undoNames();
    // The last case ended at this very spot; without the pause the click could count as the second
    // half of a double-click and remove the point.
    mouse->pause();
    mouse->click ({ 90.0f, 6.0f });
    EXPECT_EQ (undoNames(), steps);
}

TEST_F (AutomationLaneTest, ADoubleClickLeavesNoPointAndARightClickRemovesOnlyOnAPoint)
{
    // No pause between these two clicks, so the second is a double-click. The first sets a point
    // and the second lands on it and removes it, which leaves two undo steps rather than none.
    mouse->click ({ 200.0f, 30.0f });
    mouse->click ({ 200.0f, 30.0f });
    EXPECT_TRUE (points().isEmpty());
    const auto names = undoNames();
    // Guards the two index reads from the end of the list.
    ASSERT_GE (names.size(), 2);
    EXPECT_EQ (names[names.size() - 2], "Set automation point");
    EXPECT_EQ (names[names.size() - 1], "Remove automation point");
    EXPECT_EQ (presses, 2);

    ASSERT_TRUE (automation->addPoint (*track, volumeId, 2.5, 0.5f));
    // Updates the lane directly instead of waiting for the message, so the point at x 100, y 30
    // can be hit.
    lane->refresh();
    const auto steps = undoNames();
    mouse->pause();
    mouse->click ({ 150.0f, 30.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (points().size(), 1);
    EXPECT_EQ (undoNames(), steps) << "a right-click beside the points does nothing";
    mouse->pause();
    // 3 pixels right and 2 below the point is about 3.6 away, well within reach; the earlier
    // right-click was 50 away.
    mouse->click ({ 103.0f, 32.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (points().isEmpty());
    EXPECT_EQ (undoNames().strings.getLast(), "Remove automation point");
}

TEST_F (AutomationLaneTest, AFailingMoveIsLoggedAndShownNowhere)
{
    ASSERT_TRUE (automation->addPoint (*track, volumeId, 2.5, 0.5f));
    lane->refresh();
    // Set up before the press, so a line logged by the press itself would also fail the exact
    // comparison below.
    LogLines log;
    mouse->press ({ 100.0f, 30.0f });
    // The point goes while the lane still drags it: the service's notice comes a turn later.
    ASSERT_TRUE (automation->clearPoints (*track, volumeId));
    mouse->dragTo ({ 140.0f, 10.0f });
    mouse->release ({ 140.0f, 10.0f });

    // The drag and the release together may log one line only; a list with a second entry would
    // not compare equal.
    EXPECT_EQ (log.lines, juce::StringArray ("Automation fehlgeschlagen: Automation point does not exist."));
    EXPECT_TRUE (points().isEmpty());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // The lane sits on the desktop itself, so a message box or other window would turn up here as
    // a different component.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        EXPECT_EQ (juce::Desktop::getInstance().getComponent (i), lane.get()) << "no window besides the lane's";
}

TEST_F (AutomationLaneTest, WithoutAParameterAPressOnlyAsksForTheTrack)
{
    // An empty parameter leaves the lane in place with nothing to automate. The press must still
    // reach onPressed, but must neither set a point nor add an undo step.
    automation->setLaneParameter (*track, 0, {});
    nq::test::deliverPendingMessages();
    const auto steps = undoNames();
    mouse->click ({ 100.0f, 30.0f });
    EXPECT_EQ (presses, 1);
    EXPECT_TRUE (points().isEmpty());
    EXPECT_EQ (undoNames(), steps);
}

/** Headers of lanes 0 and 1 of the same track as the lane fixture's. */
class AutomationHeaderTest : public AutomationLaneTest
{
protected:
    void SetUp() override
    {
        AutomationLaneTest::SetUp();
        // A skip in the base SetUp() only returns from that function, so it has to be checked
        // again before the track is used.
        if (IsSkipped())
            return;
        // Lane 1, with no parameter chosen.
        automation->addLane (*track, {});
        for (int i = 0; i < 2; ++i)
        {
            headers[i] = std::make_unique<nq::ui::AutomationHeader> (*automation, *track, i);
            headers[i]->setSize (200, 60);
            // Both headers share one counter.
            headers[i]->onPressed = [this] { ++headerPresses; };
        }
    }

    void TearDown() override
    {
        // The headers refer to the automation service, which the base TearDown() destroys.
        for (auto& header : headers)
            header.reset();
        AutomationLaneTest::TearDown();
    }

    juce::ComboBox& parameterBox (int lane)
    {
        // The controls are reached by child index: 0 parameter box, 1 mode box, 2 add button, 3
        // remove button. Adding a child to the header ahead of these shifts the indices.
        return *dynamic_cast<juce::ComboBox*> (headers[lane]->getChildComponent (0));
    }
    juce::ComboBox& modeBox (int lane) { return *dynamic_cast<juce::ComboBox*> (headers[lane]->getChildComponent (1)); }
    juce::Button& addButton (int lane) { return *dynamic_cast<juce::Button*> (headers[lane]->getChildComponent (2)); }
    juce::Button& removeButton (int lane)
    {
        return *dynamic_cast<juce::Button*> (headers[lane]->getChildComponent (3));
    }

    /** Lane 0's header and lane side by side, as the arrangement shows an automation row. */
    juce::Image paintRow()
    {
        auto image = nq::test::makeBackdrop (600, 60, theme::backgroundPanel);
        juce::Graphics g (image);
        headers[0]->paintEntireComponent (g, false);
        // The origin moves past the 200 pixel header, so the lane paints in its own coordinates
        // and its x 220 lands at image x 420. The clip region is set after that, in lane
        // coordinates, and keeps the lane inside its 400 pixels.
        g.setOrigin (200, 0);
        g.reduceClipRegion (lane->getLocalBounds());
        lane->paintEntireComponent (g, false);
        return image;
    }

    std::unique_ptr<nq::ui::AutomationHeader> headers[2];
    int headerPresses = 0;
};

TEST_F (AutomationHeaderTest, ModeBoxOnlyOnTheFirstLaneSetsTheWholeTracksMode)
{
    EXPECT_TRUE (modeBox (0).isVisible());
    EXPECT_FALSE (modeBox (1).isVisible());
    // ComboBox ids start at 1 because JUCE keeps 0 for "nothing selected", while item indices
    // start at 0. Id 3 below is thus not the item at index 3, which is Write.
    EXPECT_EQ (modeBox (0).getSelectedId(), 1);
    EXPECT_EQ (modeBox (0).getItemText (3),
               nq::services::AutomationService::getModeName (nq::services::AutomationMode::Write));

    modeBox (0).setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (automation->getMode (*track), nq::services::AutomationMode::Latch);
    EXPECT_EQ (undoNames().strings.getLast(), "Automation mode");
    // The other header learns of the new mode by message, so its box is only up to date after
    // this.
    nq::test::deliverPendingMessages();
    EXPECT_EQ (modeBox (1).getSelectedId(), 3) << "the hidden box follows the track";
}

TEST_F (AutomationHeaderTest, TheModeBoxSaysWhenWritingIsOffAndNothingIsRecorded)
{
    const juce::String notice = "\"Write automation\" is off";
    ASSERT_FALSE (automation->isWriteEnabled()) << "off by default";
    EXPECT_TRUE (modeBox (0).getTooltip().contains (notice));
    EXPECT_TRUE (modeBox (0).getTooltip().startsWith ("Read: play back only.")) << "the modes are still explained";

    automation->setWriteEnabled (true);
    // The tooltip is rebuilt when the header hears of the switch, not when the service call
    // returns.
    nq::test::deliverPendingMessages();
    EXPECT_FALSE (modeBox (0).getTooltip().contains (notice));
    automation->setWriteEnabled (false);
    nq::test::deliverPendingMessages();
    EXPECT_TRUE (modeBox (0).getTooltip().contains (notice));
}

TEST_F (AutomationHeaderTest, ParametersWithPointsAreStarredAndNoParameterEmptiesTheLane)
{
    ASSERT_GE (parameterBox (0).getNumItems(), 3);
    EXPECT_EQ (parameterBox (0).getItemText (0), "No parameter");
    EXPECT_EQ (parameterBox (0).getItemText (1), "Volume");
    EXPECT_EQ (parameterBox (0).getItemText (2), "Pan");
    EXPECT_EQ (parameterBox (0).getText(), "Volume");
    EXPECT_EQ (parameterBox (1).getSelectedId(), 1);

    ASSERT_TRUE (automation->addPoint (*track, volumeId, 1.0, 0.5f));
    nq::test::deliverPendingMessages();
    // The star tells that the parameter has points on this track, so it shows in both headers,
    // even though lane 1 has no parameter.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (parameterBox (i).getItemText (1), "Volume *") << i;
        EXPECT_EQ (parameterBox (i).getItemText (2), "Pan") << i;
    }

    // Id 1 is "No parameter". Choosing it empties the lane instead of removing it, so the lane
    // count stays at 2.
    parameterBox (0).setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (undoNames().strings.getLast(), "Automation parameter");
    EXPECT_FALSE (automation->getLaneParameter (*track, 0).has_value());
    EXPECT_EQ (automation->getNumLanes (*track), 2) << "the lane keeps its place";
    nq::test::deliverPendingMessages();
    EXPECT_EQ (parameterBox (0).getSelectedId(), 1);

    parameterBox (1).setSelectedId (3, juce::sendNotificationSync);
    const auto chosen = automation->getLaneParameter (*track, 1);
    ASSERT_TRUE (chosen.has_value());
    EXPECT_EQ (chosen->name, "Pan");
}

TEST_F (AutomationHeaderTest, ButtonsAddAndRemoveLanesAndEveryPressAsksForTheTrackOnce)
{
    // The clicks below aim at the centres of the buttons, so the layout is brought up to date
    // first.
    headers[1]->resized();
    nq::test::AutomPeerMouse headerMouse (*headers[1]);
    headerMouse.click (addButton (1).getBounds().getCentre().toFloat());
    EXPECT_EQ (automation->getNumLanes (*track), 3);
    EXPECT_EQ (undoNames().strings.getLast(), "Add automation lane");
    // The added lane comes last, at index 2, and starts without a parameter.
    EXPECT_FALSE (automation->getLaneParameter (*track, 2).has_value());
    // The press lands on a child button, yet the header must report it, and not a second time for
    // itself.
    EXPECT_EQ (headerPresses, 1);

    headerMouse.pause();
    headerMouse.click (removeButton (1).getBounds().getCentre().toFloat());
    EXPECT_EQ (automation->getNumLanes (*track), 2);
    EXPECT_EQ (undoNames().strings.getLast(), "Remove automation lane");
    EXPECT_EQ (headerPresses, 2);

    headerMouse.pause();
    headerMouse.click ({ 10.0f, 50.0f }); // the empty strip on the left
    EXPECT_EQ (headerPresses, 3);
    EXPECT_EQ (automation->getNumLanes (*track), 2);
}

TEST_F (AutomationHeaderTest, PaintedWithACurve)
{
    ASSERT_TRUE (automation->addPoint (*track, volumeId, 1.0, 0.2f));
    ASSERT_TRUE (automation->addPoint (*track, volumeId, 3.0, 0.9f));
    ASSERT_TRUE (automation->addPoint (*track, volumeId, 5.5, 0.5f));
    ASSERT_TRUE (automation->addPoint (*track, volumeId, 8.0, 0.5f));
    nq::test::deliverPendingMessages();
    // Hold the third point, so its value shows, and hover over nothing.
    mouse->press ({ 220.0f, 30.0f });

    const auto image = paintRow();
    mouse->release ({ 220.0f, 30.0f });
    EXPECT_EQ (image.getPixelAt (200 + 220, 30), theme::textPrimary) << "the held point is drawn in the text colour";
    EXPECT_TRUE (nq::test::saveSnapshot (image, "AutomationRowWithCurve"));

    automation->setLaneParameter (*track, 0, {});
    nq::test::deliverPendingMessages();
    const auto empty = paintRow();
    EXPECT_TRUE (nq::test::saveSnapshot (empty, "AutomationRowWithoutParameter"));
    const juce::Rectangle<int> laneArea (200, 0, lane->getWidth(), lane->getHeight() - 1);
    EXPECT_TRUE (nq::test::hasColourNear (empty, laneArea, theme::textSecondary, 24)) << "the hint is written";
    EXPECT_FALSE (nq::test::hasColourNear (empty, laneArea, theme::textPrimary, 8)) << "and no point is left";
}
} // namespace
