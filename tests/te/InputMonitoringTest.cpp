/*
 * Checks when a live audio input can be heard at the device's output. Each test gives the input a
 * target track, sets its monitor mode, rebuilds the playback context so that the plan follows
 * those settings, and runs a few blocks with a constant 0.25 on the input. The peak of the last
 * block then tells whether the input came through. Neither test starts the transport.
 */
#include "RecordingTestSupport.h"

#include "nq/te/playback/EditPlaybackContext.h"

using namespace nq::te;

namespace
{
using InputMonitoring = test::RecordingTest;
}

TEST_F (InputMonitoring, AnInputIsHeardOnItsTrackAsItsModeAndTheArmSwitchSay)
{
    using Mode = InputDevice::MonitorMode;
    struct Row
    {
        Mode mode;
        bool armed, heard;
    };
    // Each row sets both the mode and the arm switch, so no row leans on the one before it.
    const Row rows[] = { { Mode::off, false, false },     { Mode::off, true, false }, { Mode::automatic, false, false },
                         { Mode::automatic, true, true }, { Mode::on, false, true },  { Mode::on, true, true } };

    auto& inst = instanceOf (*input);
    ASSERT_TRUE (inst.setTarget (track (1).getItemID(), false, nullptr).has_value());
    auto& transport = edit->getTransport();
    transport.ensureContextAllocated();
    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String ((int)row.mode) + (row.armed ? " armed" : " not armed"));
        inst.setRecordingEnabled (track (1).getItemID(), row.armed);
        input->setMonitorMode (row.mode);
        transport.getCurrentPlaybackContext()->rebuildNow();
        // stopped: monitoring does not wait for the transport
        device->runBlocksWithInput (3, [] (juce::int64, int channel) { return channel == 0 ? 0.25f : 0.0f; });
        auto level = device->lastOutput().getMagnitude (0, 0, 256);
        // 0.1 lies well under the 0.25 fed in, which leaves room for gain on the way, while
        // silence must be exact.
        if (row.heard)
            EXPECT_GT (level, 0.1f);
        else
            EXPECT_EQ (level, 0.0f);
        EXPECT_EQ (device->lastOutput().getMagnitude (2, 0, 256), 0.0f); // nothing reaches the unused outputs
    }
}

TEST_F (InputMonitoring, AnInputFeedsOnlyItsOwnTargets)
{
    auto& inst = instanceOf (*input);
    inst.setTarget (track (1).getItemID(), false, nullptr);
    input->setMonitorMode (InputDevice::MonitorMode::on);
    // The input is switched on and has a target, so only the mute can silence it. Any sound would
    // have bypassed the track.
    track (1).setMute (true);
    auto& transport = edit->getTransport();
    transport.ensureContextAllocated();
    transport.getCurrentPlaybackContext()->rebuildNow();
    device->runBlocksWithInput (3, [] (juce::int64, int) { return 0.25f; });
    EXPECT_EQ (device->lastOutput().getMagnitude (0, 0, 256), 0.0f); // its only target is muted
}
