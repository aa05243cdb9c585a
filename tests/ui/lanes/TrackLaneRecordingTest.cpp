/*
 * Records from a real input and checks that the lane first shows the growing span and afterwards
 * the recorded clip. SetUp builds the services on the project of the JACK fixture, armFirstInput
 * connects and arms the input, and the test then feeds the transport's record start and position
 * to the lane as its preview. After the stop it waits for the clip, clears the preview and
 * refreshes the lane. TearDown takes things apart in the opposite order.
 */
#include "JackServicesTest.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/services/clips/ClipService.h"
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/services/clips/WaveformService.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/devices/EditInputDevices.h"
#include "nq/te/devices/InputDevice.h"
#include "nq/te/devices/InputDeviceInstance.h"
#include "nq/ui/lanes/TrackLane.h"

#include "MouseGestures.h"
#include "nq/test/WaitUntil.h"

namespace
{
namespace theme = nq::plugins::ui::theme;

/** A lane over a track that records from the first input of a running JACK dummy device. */
class TrackLaneRecordingTest : public nq::test::JackServicesTest
{
protected:
    void SetUp() override
    {
        nq::test::JackServicesTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before projectService is used.
        if (HasFatalFailure())
            return;
        tracks = std::make_unique<nq::services::TrackService> (*projectService);
        clips = std::make_unique<nq::services::ClipService> (*projectService);
        midiClips = std::make_unique<nq::services::MidiClipService> (*projectService);
        timeline = std::make_unique<nq::services::TimelineService> (*projectService);
        waveforms = std::make_unique<nq::services::WaveformService> (*projectService);
        transport = std::make_unique<nq::services::TransportService> (*projectService);
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp gave up early, so transport may still be null.
        // Playback is stopped before the lane and the services go.
        if (transport != nullptr)
            transport->stop();
        // The lane was built on the services, so it goes first, and the base class is torn down
        // after the last service.
        lane.reset();
        transport.reset();
        waveforms.reset();
        timeline.reset();
        midiClips.reset();
        clips.reset();
        tracks.reset();
        nq::test::JackServicesTest::TearDown();
    }

    void armFirstInput (nq::te::AudioTrack& track)
    {
        auto* input = context->getDeviceManager().getWaveInputDevices().getFirst();
        ASSERT_NE (input, nullptr);
        input->setMonitorMode (nq::te::InputDevice::MonitorMode::off);
        auto* instance = edit().getEditInputDevices().getInstanceForDeviceID (input->getDeviceID());
        ASSERT_NE (instance, nullptr);
        // The instance is the device's counterpart within this edit. It is pointed at the track
        // first and then armed for that same item id.
        instance->setTarget (track.itemID, false, nullptr);
        instance->setRecordingEnabled (track.itemID, true);
    }

    std::unique_ptr<nq::services::TrackService> tracks;
    std::unique_ptr<nq::services::ClipService> clips;
    std::unique_ptr<nq::services::MidiClipService> midiClips;
    std::unique_ptr<nq::services::TimelineService> timeline;
    std::unique_ptr<nq::services::WaveformService> waveforms;
    std::unique_ptr<nq::services::TransportService> transport;
    // Declared last, so that it would also be destroyed before the services it uses without the
    // explicit resets.
    std::unique_ptr<nq::ui::TrackLane> lane;
};

TEST_F (TrackLaneRecordingTest, TheLaneShowsTheSpanFromTheRecordStartToThePlayPositionAndThenTheTake)
{
    auto& track = addTrack ("Gitarre");
    armFirstInput (track);
    lane = std::make_unique<nq::ui::TrackLane> (*tracks, *clips, *midiClips, *timeline, *waveforms, track,
                                                juce::Colour (0xff4f8cff));
    nq::ui::LaneSettings settings;
    settings.mapping.pixelsPerSecond = 100.0;
    lane->setSettings (settings);
    lane->setSize (1000, 80);

    transport->setPositionSeconds (0.5);
    transport->record();
    ASSERT_TRUE (transport->isRecording());
    // Asked from the transport and not assumed to be 0.5 s, since the preview and the recorded
    // clip are both measured against it.
    const auto start = transport->getRecordStartSeconds();
    ASSERT_TRUE (nq::test::waitUntil ([&] { return transport->getPositionSeconds() >= start + 1.0; }));
    // Read once, because the transport keeps running: the preview and the expected x2 must come
    // from the same value.
    const auto position = transport->getPositionSeconds();

    lane->setRecordingPreview (std::pair { start, position });
    const auto image = nq::test::paintComponent (*lane);
    const auto fill = theme::backgroundInput.overlaidWith (theme::record.withAlpha (0.35f));
    const int x1 = (int)(start * 100.0);
    const int x2 = (int)(position * 100.0);
    // Clear of the grid lines, which lie every 50 px at 120 BPM.
    auto filled = [&] (int x) { return nq::test::nearlySame (image.getPixelAt (x, 60), fill); };
    EXPECT_FALSE (filled (x1 - 3));
    EXPECT_TRUE (filled (x1 + 3));
    // The end falls wherever the wait happened to finish, so the probe can hit a grid line. A
    // position of 1.534 s gives x2 = 153 and a probe at 150, which is excused.
    EXPECT_TRUE (filled (x2 - 3) || (x2 - 3) % 50 == 0);
    EXPECT_FALSE (filled (x2 + 3));

    transport->stop();
    // The clip is waited for and not expected right after stop.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return !tracks->getClips (track).isEmpty(); }));
    lane->setRecordingPreview (std::nullopt);
    lane->refresh();
    const auto taken = tracks->getClips (track);
    ASSERT_EQ (taken.size(), 1);
    EXPECT_NEAR (taken[0].start, start, 0.05);
    // At least 1.0 s passed between the record start and the stop; 0.05 s of slack is allowed, as
    // for the start.
    EXPECT_GE (taken[0].length, 0.95);
    EXPECT_EQ (lane->getNumChildComponents(), 1);
}
} // namespace
