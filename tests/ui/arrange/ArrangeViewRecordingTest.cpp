/*
 * Records from a running audio device and checks that the view paints the growing take on the
 * armed track's lane and nowhere else. The fixture arms an input; the test then starts the
 * transport, waits for recorded time to pass, calls the view's tick by hand and samples pixels of
 * the painted lanes.
 */
#include "JackServicesTest.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/devices/EditInputDevices.h"
#include "nq/te/devices/InputDevice.h"
#include "nq/te/devices/InputDeviceInstance.h"

#include "ArrangeViewFixture.h"
#include "MouseGestures.h"
#include "nq/test/WaitUntil.h"

namespace
{
namespace theme = nq::plugins::ui::theme;

/** The view over a running JACK dummy device, with the second of two tracks armed on its first input. */
class ArrangeRecordingTest : public nq::test::ArrangeViewTestOn<nq::test::JackServicesTest>
{
protected:
    // A failed assertion can leave the test while it still records, so the transport is stopped
    // before the base class takes things down. It may be null if the set-up did not finish.
    void TearDown() override
    {
        if (transport != nullptr)
            transport->stop();
        ArrangeViewTestOn::TearDown();
    }

    // A failed assertion here returns from this helper only, so the caller checks isArmed()
    // itself.
    void armFirstInput (nq::te::AudioTrack& track)
    {
        auto* input = context->getDeviceManager().getWaveInputDevices().getFirst();
        ASSERT_NE (input, nullptr);
        input->setMonitorMode (nq::te::InputDevice::MonitorMode::off);
        auto* instance = edit().getEditInputDevices().getInstanceForDeviceID (input->getDeviceID());
        ASSERT_NE (instance, nullptr);
        instance->setTarget (track.itemID, false, nullptr);
        instance->setRecordingEnabled (track.itemID, true);
    }
};

TEST_F (ArrangeRecordingTest, TheTickShowsTheRecordingOnTheArmedTracksLaneOnly)
{
    audioTrack ("Quiet");
    auto& armed = audioTrack ("Armed");
    armFirstInput (armed);
    ASSERT_TRUE (tracks->isArmed (armed));
    openView();
    setMapping (100.0);
    settle();

    transport->setPositionSeconds (0.5);
    transport->record();
    ASSERT_TRUE (transport->isRecording());
    const auto start = transport->getRecordStartSeconds();
    // A full second must be recorded before the tick, so that the sample at 0.27 s lies well
    // inside the painted span.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return transport->getPositionSeconds() >= start + 1.0; }));
    view->timerCallback();

    // The span from the record start to the play position of this tick, in the record colour.
    const auto fill = theme::backgroundInput.overlaidWith (theme::record.withAlpha (0.35f));
    auto filledAt = [&] (int rowIndex, double seconds)
    {
        const auto image = nq::test::paintComponent (*row (rowIndex).lane);
        return nq::test::nearlySame (
            image.getPixelAt (view->getTimeMapping().secondsToX (seconds), row (rowIndex).lane->getHeight() - 10),
            fill);
    };
    EXPECT_TRUE (filledAt (1, start + 0.27));
    EXPECT_FALSE (filledAt (1, start - 0.07));
    EXPECT_FALSE (filledAt (0, start + 0.27));

    transport->stop();
    view->timerCallback();
    EXPECT_FALSE (filledAt (1, start + 0.27));
    // The clip may appear some time after stop() returns, so it is waited for.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return !tracks->getClips (armed).isEmpty(); }));
}
} // namespace
