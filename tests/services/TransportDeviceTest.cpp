/*
 * Runs TransportService on a JACK device in real time, so results are awaited with waitUntil and
 * positions are compared as lower bounds or with a tolerance. The fixture builds the transport on
 * top of the open project, and a helper connects the first input to a track for the two recording
 * tests. Teardown stops playback and clears the input buffers before the transport and then the
 * device fixture go away.
 */
#include "JackServicesTest.h"

#include "nq/services/timeline/TransportService.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/devices/EditInputDevices.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/devices/InputDevice.h"
#include "nq/te/devices/InputDeviceInstance.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/test/WaitUntil.h"

using nq::services::TransportService;

/** The transport on an audio device that runs in real time. */
class TransportDeviceTest : public nq::test::JackServicesTest
{
protected:
    void SetUp() override
    {
        nq::test::JackServicesTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so this one would
        // carry on without a usable project. The pointer then stays null, which TearDown checks
        // for.
        if (!HasFatalFailure())
            transport = std::make_unique<TransportService> (*projectService);
    }

    void TearDown() override
    {
        if (transport != nullptr)
            transport->stop();
        // Takes back the buffer length the retrospective test sets on an input device, so that it
        // does not stay on after the test.
        for (auto* input : context->getDeviceManager().getWaveInputDevices())
            input->updateRetrospectiveBufferLength (0.0);
        transport.reset();
        nq::test::JackServicesTest::TearDown();
    }

    template <typename Condition>
    static bool waitUntil (Condition condition)
    {
        return nq::test::waitUntil (condition);
    }

    /** Feeds the track from the device's first input and arms it. */
    nq::te::WaveInputDevice& armFirstInput (nq::te::AudioTrack& track)
    {
        auto* input = context->getDeviceManager().getWaveInputDevices().getFirst();
        EXPECT_NE (input, nullptr);
        input->setMonitorMode (nq::te::InputDevice::MonitorMode::off);
        auto* instance = edit().getEditInputDevices().getInstanceForDeviceID (input->getDeviceID());
        EXPECT_NE (instance, nullptr);
        // The input gets its target track first, since recording is then enabled for that same
        // track.
        instance->setTarget (track.itemID, false, nullptr);
        instance->setRecordingEnabled (track.itemID, true);
        return *input;
    }

    // Counts the clips of all audio tracks, so a clip that landed on the wrong track would be
    // noticed too.
    static int clipCount (nq::te::Edit& e)
    {
        int count = 0;
        for (auto* track : nq::te::getAudioTracks (e))
            count += track->getClips().size();
        return count;
    }

    std::unique_ptr<TransportService> transport;
};

TEST_F (TransportDeviceTest, PlayMovesTheCursorAndTheLoadIsMeasured)
{
    transport->setPositionSeconds (1.0);
    transport->play();
    ASSERT_TRUE (transport->isPlaying());
    EXPECT_TRUE (waitUntil ([this] { return transport->getPositionSeconds() > 1.25; }));
    // The load is measured while audio runs, so it may still be zero just after the start and has
    // to be waited for.
    EXPECT_TRUE (waitUntil ([this] { return transport->getDspLoad() > 0.0f; }));
    transport->stop();
    EXPECT_FALSE (transport->isPlaying());
    EXPECT_GT (transport->getPositionSeconds(), 1.25) << "the cursor stays where playback stopped";
}

TEST_F (TransportDeviceTest, PunchRecordingIsStoppedByThePostRoll)
{
    auto& track = addTrack ("Gitarre");
    armFirstInput (track);
    // The loop range serves as the punch range. Recording runs from 0.3 to 0.6 s, and the
    // post-roll of 0.3 s carries playback on to 0.9 s, the lowest end position accepted below.
    edit().getTransport().setLoopRange ({ 0.3, 0.6 });
    transport->setPunchEnabled (true);
    transport->setPreRollSeconds (0.2);
    transport->setPostRollSeconds (0.3);

    transport->record();
    EXPECT_DOUBLE_EQ (transport->getRecordStartSeconds(), 0.3);
    ASSERT_TRUE (transport->isRecording());
    ASSERT_TRUE (waitUntil ([this] { return !transport->isPlaying(); })) << "the post-roll ends playback by itself";
    EXPECT_FALSE (transport->isRecording());
    EXPECT_GE (transport->getPositionSeconds(), 0.9);
    EXPECT_EQ (track.getClips().size(), 1) << "the punch range was recorded";
}

TEST_F (TransportDeviceTest, RetrospectiveCaptureTurnsWhatTheInputHeardIntoAClip)
{
    auto& track = addTrack ("Bass");
    auto& input = armFirstInput (track);
    input.updateRetrospectiveBufferLength (0.5);
    transport->setPositionSeconds (2.0); // stopped: what was heard ends at the cursor
    edit().getTransport().ensureContextAllocated();
    const auto streamedAtStart = context->getDeviceManager().getSamplesStreamed();
    // Waits for more input than the buffer holds: 48000 samples are one second at 48 kHz, against
    // a buffer of 0.5 s. With a full buffer the clip length is known.
    ASSERT_TRUE (
        waitUntil ([&] { return context->getDeviceManager().getSamplesStreamed() > streamedAtStart + 48000; }));

    const int before = clipCount (edit());
    auto captured = transport->captureRetrospective();
    ASSERT_TRUE (captured) << nq::test::messageOf (captured);
    EXPECT_EQ (*captured, 1);
    EXPECT_EQ (clipCount (edit()), before + 1);
    ASSERT_EQ (track.getClips().size(), 1);
    // The clip ends at the cursor and reaches back by the buffer length: 2.0 - 0.5 = 1.5 s.
    EXPECT_NEAR (track.getClips()[0]->getStart(), 1.5, 0.05);
    EXPECT_NEAR (track.getClips()[0]->getEnd(), 2.0, 0.05);
    EXPECT_EQ (undoNames().strings.getLast(), "Retrospective recording");
}
