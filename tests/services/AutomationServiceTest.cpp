/*
 * Tests the automation service on one track: its parameter list, points on a curve, modes, lanes
 * and change notifications. The fixture is itself the listener and counts the calls. Edits are
 * checked twice, by the state they leave and by the undo step they add, and calls that are ignored
 * or refused must add none. Notifications are gathered and arrive once messages are delivered, so
 * tests must deliver them before they compare the count.
 */
#include "ServicesFixture.h"

#include "nq/services/mixing/AutomationService.h"
#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/model/VolumeAndPanPlugin.h"

using nq::services::AutomationMode;
using nq::services::AutomationService;

class AutomationServiceTest
    : public nq::test::ServicesTest
    , private AutomationService::Listener
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        automation = std::make_unique<AutomationService> (*projectService);
        automation->addListener (*this);
        track = &addTrack ("Strings");
        // A parameter is addressed by the item id of its plug-in, a slash and the parameter's own
        // name.
        volumeId = track->getVolumePlugin()->getItemID().toString() + "/volume";
        // Setting up the track may already have queued a notification. It is delivered and the
        // count cleared, so each test counts only its own changes.
        nq::test::deliverPendingMessages();
        notifications = 0;
    }
    void TearDown() override
    {
        // The service goes before the base fixture takes the project down, and while the listener
        // it calls still exists.
        automation.reset();
        ServicesTest::TearDown();
    }
    void automationChanged() override { ++notifications; }

    std::unique_ptr<AutomationService> automation;
    nq::te::AudioTrack* track = nullptr;
    juce::String volumeId;
    int notifications = 0;
};

TEST_F (AutomationServiceTest, FaderAndPanComeFirstUnderTheirOwnNames)
{
    const auto parameters = automation->getParameters (*track);
    ASSERT_GE (parameters.size(), 2);
    EXPECT_EQ (parameters[0].id, volumeId);
    EXPECT_EQ (parameters[0].name, "Volume");
    EXPECT_TRUE (parameters[0].ownerName.isEmpty());
    EXPECT_EQ (parameters[1].name, "Pan");
    EXPECT_FALSE (parameters[0].hasAutomation);
    EXPECT_LE (parameters[0].minimum, parameters[0].maximum);
    // An unknown id gives an empty result, not an error message.
    EXPECT_FALSE (automation->getParameter (*track, "1/none").has_value());
}

TEST_F (AutomationServiceTest, PointsAreHeldToTheRangeAndTime)
{
    const auto range = automation->getParameter (*track, volumeId);
    ASSERT_TRUE (range);
    // Both arguments are out of range: the time is raised to 0 and the value lowered to the
    // maximum.
    auto added = automation->addPoint (*track, volumeId, -2.0, range->maximum + 5.0f);
    ASSERT_TRUE (added);
    EXPECT_EQ (undoNames().strings.getLast(), "Set automation point");
    auto points = automation->getPoints (*track, volumeId);
    ASSERT_EQ (points.size(), 1);
    EXPECT_EQ (points[0].seconds, 0.0);
    EXPECT_EQ (points[0].value, range->maximum);
    EXPECT_TRUE (automation->getParameter (*track, volumeId)->hasAutomation);

    ASSERT_TRUE (automation->addPoint (*track, volumeId, 2.0, range->minimum));
    // The points lie at 0 s and 2 s, so halfway along a straight line the value is the mean of the
    // two.
    EXPECT_FLOAT_EQ (automation->getValueAt (*track, volumeId, 1.0), (range->maximum + range->minimum) / 2.0f);

    const int steps = undoNames().size();
    // Two points exist, with indices 0 and 1, so these are the nearest invalid indices on either
    // side.
    for (int index : { -1, 2 })
        EXPECT_EQ (nq::test::messageOf (automation->movePoint (*track, volumeId, index, 1.0, 0.5f)),
                   "Automation point does not exist.")
            << index;
    // Moved to 3 s, the point passes the one at 2 s and becomes index 1. A caller that goes on
    // dragging must use the returned index.
    auto moved = automation->movePoint (*track, volumeId, 0, 3.0, 0.5f);
    ASSERT_TRUE (moved);
    EXPECT_EQ (*moved, 1);
    EXPECT_EQ (undoNames().size(), steps); // a drag's step is the caller's

    EXPECT_EQ (nq::test::messageOf (automation->addPoint (*track, "1/none", 0.0, 0.0f)), "Parameter not found.");
    EXPECT_EQ (nq::test::messageOf (automation->removePoint (*track, volumeId, 5)), "Automation point does not exist.");
    EXPECT_EQ (undoNames().size(), steps);

    // After the move, index 0 is the point at 2 s. The other one remains, so clearPoints still has
    // something to delete.
    ASSERT_TRUE (automation->removePoint (*track, volumeId, 0));
    EXPECT_EQ (undoNames().strings.getLast(), "Remove automation point");
    ASSERT_TRUE (automation->clearPoints (*track, volumeId));
    EXPECT_EQ (undoNames().strings.getLast(), "Delete automation");
    EXPECT_TRUE (automation->getPoints (*track, volumeId).isEmpty());
    EXPECT_TRUE (automation->getPoints (*track, "1/none").isEmpty());
    EXPECT_TRUE (automation->getValueText (*track, "1/none", 0.5f).isEmpty());
    EXPECT_FALSE (automation->getValueText (*track, volumeId, 0.5f).isEmpty());
}

TEST_F (AutomationServiceTest, ModesAndTheirNames)
{
    EXPECT_EQ (automation->getMode (*track), AutomationMode::Read);
    const int steps = undoNames().size();
    // Setting the mode that is already active adds no undo step.
    automation->setMode (*track, AutomationMode::Read);
    EXPECT_EQ (undoNames().size(), steps);

    automation->setMode (*track, AutomationMode::Latch);
    EXPECT_EQ (automation->getMode (*track), AutomationMode::Latch);
    EXPECT_EQ (undoNames().strings.getLast(), "Automation mode");
    // A value outside the enumeration reads back as Read, and below it has an empty name.
    automation->setMode (*track, (AutomationMode)7);
    EXPECT_EQ (automation->getMode (*track), AutomationMode::Read);

    EXPECT_EQ (AutomationService::getModeName (AutomationMode::Touch), "Touch");
    EXPECT_EQ (AutomationService::getModeName (AutomationMode::Write), "Write");
    EXPECT_TRUE (AutomationService::getModeName ((AutomationMode)7).isEmpty());
}

TEST_F (AutomationServiceTest, LanesAreStoredAsTextWithDashesForEmptyEntries)
{
    automation->addLane (*track, "A");
    // A lane without a parameter still takes a place. The dash keeps it in the stored text, and
    // readLanes turns it back into an empty string.
    automation->addLane (*track, "");
    automation->addLane (*track, volumeId);
    EXPECT_EQ (track->state["nqAutomationLanes"].toString(), "A|-|" + volumeId);
    juce::StringArray expected;
    expected.add ("A");
    expected.add ({});
    expected.add (volumeId);
    EXPECT_EQ (AutomationService::readLanes (*track), expected);
    EXPECT_EQ (automation->getNumLanes (*track), 3);
    EXPECT_FALSE (automation->getLaneParameter (*track, 1).has_value());
    EXPECT_FALSE (automation->getLaneParameter (*track, 0).has_value()); // a parameter that does not exist
    EXPECT_EQ (automation->getLaneParameter (*track, 2)->name, "Volume");
    EXPECT_EQ (undoNames().strings.getLast(), "Add automation lane");

    const int steps = undoNames().size();
    // Three lanes exist, so 5 and -1 are outside the list: both calls are ignored and leave no
    // undo step.
    automation->removeLane (*track, 5);
    automation->setLaneParameter (*track, -1, "B");
    EXPECT_EQ (undoNames().size(), steps);
    EXPECT_EQ (automation->getNumLanes (*track), 3);

    // Gives "A|B|" and the volume id; removing lane 0 then drops the "A", and the lanes behind it
    // move up.
    automation->setLaneParameter (*track, 1, "B");
    EXPECT_EQ (undoNames().strings.getLast(), "Automation parameter");
    automation->removeLane (*track, 0);
    EXPECT_EQ (undoNames().strings.getLast(), "Remove automation lane");
    EXPECT_EQ (track->state["nqAutomationLanes"].toString(), "B|" + volumeId);
    automation->writeLanes (*track, {});
    EXPECT_EQ (automation->getNumLanes (*track), 0);
}

TEST_F (AutomationServiceTest, SwitchesAndChangesNotifyOncePerTurn)
{
    EXPECT_TRUE (automation->isReadEnabled());
    automation->setReadEnabled (false);
    EXPECT_FALSE (automation->isReadEnabled());
    nq::test::deliverPendingMessages();
    EXPECT_EQ (notifications, 1);

    ASSERT_TRUE (automation->addPoint (*track, volumeId, 1.0, 0.5f));
    automation->addLane (*track, volumeId);
    automation->setMode (*track, AutomationMode::Touch);
    automation->setWriteEnabled (true);
    // Four changes have been made, but the count stands still until messages are delivered, and
    // then it rises by one.
    EXPECT_EQ (notifications, 1);
    nq::test::deliverPendingMessages();
    EXPECT_EQ (notifications, 2);
    automation->setWriteEnabled (false);

    closeProject();
    // Closing the project brings the count to 3 without the test delivering messages itself.
    EXPECT_EQ (notifications, 3);
    EXPECT_FALSE (automation->isReadEnabled());
}
