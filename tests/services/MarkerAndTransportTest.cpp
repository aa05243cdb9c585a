/*
 * Checks the markers and the transport of an open project, each through a service made anew for
 * every test. The marker tests cover numbering, time order, renaming and the answers once the
 * project is closed. The transport tests cover punch recording, looping, count-in and
 * retrospective capture. They run without an audio device, so the tests move the cursor themselves
 * and let the message loop deliver what follows from it.
 */
#include "ServicesFixture.h"

#include "nq/services/timeline/MarkerService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/te/playback/TransportControl.h"

using nq::services::MarkerService;
using nq::services::TransportService;

class MarkerServiceTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        markers = std::make_unique<MarkerService> (*projectService);
    }
    void TearDown() override
    {
        markers.reset();
        ServicesTest::TearDown();
    }
    // Reports a failure but returns an empty id instead of ending the test, so the caller's later
    // checks still run.
    juce::String add (double seconds, const juce::String& name = {})
    {
        auto id = markers->addMarker (seconds, name);
        EXPECT_TRUE (id) << nq::test::messageOf (id);
        return id.value_or (juce::String());
    }
    std::unique_ptr<MarkerService> markers;
};

TEST_F (MarkerServiceTest, MarkersAreNumberedFromTheLowestFreeNumber)
{
    // A time before the start is moved to 0, as the first check on the list shows.
    const auto first = add (-1.0);
    add (8.0);
    auto list = markers->getMarkers();
    ASSERT_EQ (list.size(), 2);
    EXPECT_DOUBLE_EQ (list[0].start, 0.0);
    EXPECT_EQ (list[0].name, "Marker 1");
    EXPECT_EQ (list[1].name, "Marker 2");

    // Frees number 1 while marker 2 remains, so the next marker gets 1 and not 3. At 3 seconds it
    // also comes before the one at 8, hence index 0.
    ASSERT_TRUE (markers->deleteMarker (first));
    add (3.0, "   ");
    list = markers->getMarkers();
    EXPECT_EQ (list[0].number, 1);
    EXPECT_EQ (list[0].name, "   ") << "names are not trimmed when a marker is added";
    EXPECT_EQ (undoNames().strings.getLast(), "Add marker");
}

TEST_F (MarkerServiceTest, NextPreviousAndSectionsFollowTheTimeOrder)
{
    const auto four = add (4.0);
    const auto eight = add (8.0);
    // The next marker must lie later than the position by more than a small tolerance: from 3.9995
    // the marker at 4.0 counts as reached, and the answer is 8.0.
    const std::tuple<double, std::optional<double>> next[] {
        { 3.0, 4.0 }, { 4.0, 8.0 }, { 3.9995, 8.0 }, { 8.0, std::nullopt }
    };
    for (auto [t, expected] : next)
        EXPECT_EQ (markers->getNextMarkerSeconds (t), expected) << t;
    // A marker passed only just now is skipped, so that going back repeatedly doesn't stick to it:
    // from 8.2 the answer is 4.0, from 8.3 it is 8.0. At 4.1 nothing earlier is left.
    const std::tuple<double, std::optional<double>> previous[] { { 8.2, 4.0 }, { 8.3, 8.0 }, { 4.1, std::nullopt } };
    for (auto [t, expected] : previous)
        EXPECT_EQ (markers->getPreviousMarkerSeconds (t), expected) << t;

    // A section runs to the next marker; the last one has none and ends with its own clip, here an
    // empty range at 8.
    EXPECT_EQ (markers->getSection (four), juce::Range<double> (4.0, 8.0));
    EXPECT_EQ (markers->getSection (eight), juce::Range<double> (8.0, 8.0)) << "to the end of its own clip";
    EXPECT_FALSE (markers->getSection ("999999").has_value());
}

TEST_F (MarkerServiceTest, RenameTrimsAndRefusesBlankNames)
{
    const auto id = add (1.0);
    // Both refused renames must leave the undo history as it is.
    const auto before = undoNames();
    EXPECT_EQ (nq::test::messageOf (markers->renameMarker (id, "   ")), "The marker needs a name.");
    EXPECT_EQ (nq::test::messageOf (markers->renameMarker ("999999", "X")), "Marker not found.");
    EXPECT_EQ (undoNames(), before);
    ASSERT_TRUE (markers->renameMarker (id, "  Chorus "));
    EXPECT_EQ (markers->getMarkers()[0].name, "Chorus");
    // Moving keeps the same lower limit as adding: -5 becomes 0.
    ASSERT_TRUE (markers->moveMarker (id, -5.0));
    EXPECT_DOUBLE_EQ (markers->getMarkers()[0].start, 0.0);
    EXPECT_EQ (undoNames().strings.getLast(), "Move marker");

    // The service outlives the project here: changes then return an error, and the list is empty.
    closeProject();
    EXPECT_EQ (nq::test::messageOf (markers->addMarker (1.0, {})), "No project is open.");
    EXPECT_TRUE (markers->getMarkers().isEmpty());
}

//==============================================================================
class TransportServiceTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        transport = std::make_unique<TransportService> (*projectService);
    }
    // The transport service works on the project, so it goes before the base closes it.
    void TearDown() override
    {
        transport.reset();
        ServicesTest::TearDown();
    }
    std::unique_ptr<TransportService> transport;
};

TEST_F (TransportServiceTest, PunchRecordingStartsWithThePreRollAndStopsAfterThePostRoll)
{
    // The loop range doubles as the punch range: recording starts at 10 and ends at 20.
    edit().getTransport().setLoopRange ({ 10.0, 20.0 });
    transport->setPunchEnabled (true);
    transport->setPreRollSeconds (2.0);
    transport->setPostRollSeconds (1.0);

    transport->record();
    // The cursor starts the pre-roll early, 10 - 2 = 8, while the recording itself still starts at
    // 10.
    EXPECT_DOUBLE_EQ (transport->getPositionSeconds(), 8.0);
    EXPECT_DOUBLE_EQ (transport->getRecordStartSeconds(), 10.0);
    EXPECT_TRUE (transport->isRecording());

    // Without an audio device the cursor stands still: move it by hand past the stop time.
    transport->setPositionSeconds (20.9);
    // The stop time is 20 + 1 = 21, so at 20.9 handling the waiting messages must not stop
    // playback.
    nq::test::deliverPendingMessages();
    EXPECT_TRUE (transport->isPlaying());
    transport->setPositionSeconds (21.0);
    // The stop arrives through the message loop, not from setPositionSeconds itself, so the loop
    // has to run until it does.
    while (transport->isPlaying())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_FALSE (transport->isRecording());

    // A pre-roll longer than the time before the punch, 10 - 15 = -5, starts at 0.
    transport->setPreRollSeconds (15.0);
    transport->record();
    EXPECT_DOUBLE_EQ (transport->getPositionSeconds(), 0.0);
    transport->stop();

    transport->setPostRollSeconds (-3.0);
    EXPECT_DOUBLE_EQ (transport->getPostRollSeconds(), 0.0);
    // Keeps the last four undo names, one for each roll setting in the order of the calls. The
    // recordings in between add none, and the negative value, set to 0, still counts as a step.
    auto names = undoNames();
    names.removeRange (0, names.size() - 4);
    EXPECT_EQ (names, juce::StringArray ({ "Pre-roll", "Post-roll", "Pre-roll", "Post-roll" }));
}

TEST_F (TransportServiceTest, RecordingWhilePlayingKeepsTheCursor)
{
    edit().getTransport().setLoopRange ({ 10.0, 20.0 });
    transport->setPunchEnabled (true);
    transport->setPositionSeconds (3.0);
    transport->play();
    // Recording that joins running playback doesn't jump back for a pre-roll: the cursor stays at
    // 3, and the punch still starts at 10.
    transport->record();
    EXPECT_DOUBLE_EQ (transport->getPositionSeconds(), 3.0);
    EXPECT_DOUBLE_EQ (transport->getRecordStartSeconds(), 10.0);
    transport->togglePlay();
    EXPECT_FALSE (transport->isPlaying());
}

TEST_F (TransportServiceTest, PunchTurnsLoopingOffButNotBackOn)
{
    edit().getTransport().setLooping (true);
    transport->setPunchEnabled (true);
    EXPECT_FALSE (edit().getTransport().isLooping());
    EXPECT_TRUE (transport->isPunchEnabled());
    // Looping is switched on again by hand while punch is active; turning punch off must then
    // leave it alone.
    edit().getTransport().setLooping (true);
    transport->setPunchEnabled (false);
    EXPECT_TRUE (edit().getTransport().isLooping());
}

TEST_F (TransportServiceTest, CountInReadsTheEnginesBarModesOnly)
{
    struct Counter : TransportService::Listener
    {
        int calls = 0;
        void transportStateChanged() override { ++calls; }
    } counter;
    transport->addListener (counter);

    transport->setCountIn (TransportService::CountIn::twoBars);
    EXPECT_EQ (transport->getCountIn(), TransportService::CountIn::twoBars);
    // A value outside the enumeration leaves the setting at two bars, yet the listener is told:
    // the count of 2 includes this call.
    transport->setCountIn (static_cast<TransportService::CountIn> (5));
    EXPECT_EQ (transport->getCountIn(), TransportService::CountIn::twoBars);
    EXPECT_EQ (counter.calls, 2);

    // Set on the edit directly, since the service has no value for a one-beat count-in; it reads
    // such a mode as none.
    edit().setCountInMode (nq::te::Edit::CountIn::oneBeat);
    EXPECT_EQ (transport->getCountIn(), TransportService::CountIn::none);
    EXPECT_EQ (TransportService::getCountInName (transport->getCountIn()), "No count-in");
    EXPECT_EQ (TransportService::getCountInName (TransportService::CountIn::oneBar), "1 bar");
    EXPECT_EQ (TransportService::getCountInName (static_cast<TransportService::CountIn> (9)), "");
    // The counter is a local object, so it has to be taken off the service before it goes out of
    // scope.
    transport->removeListener (counter);
}

TEST_F (TransportServiceTest, CaptureWithoutArmedInputsGivesNothing)
{
    const auto before = undoNames();
    // Having nothing to capture is a success with a count of 0 and adds no undo step; only a
    // closed project is an error.
    auto captured = transport->captureRetrospective();
    ASSERT_TRUE (captured);
    EXPECT_EQ (*captured, 0);
    EXPECT_EQ (undoNames(), before);
    closeProject();
    EXPECT_EQ (nq::test::messageOf (transport->captureRetrospective()), "No project is open.");
    EXPECT_FALSE (transport->isPlaying());
    EXPECT_EQ (transport->getDspLoad(), 0.0f);
}
