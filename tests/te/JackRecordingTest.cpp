// Recording from a real-time JACK device whose outputs are wired back to its inputs.
#include "JackEngineTest.h"

#include "nq/te/model/AudioClipBase.h"

#include <gtest/gtest.h>

using namespace nq::te;

namespace
{
using JackRecording = test::JackEngineTest;

// Sends the player track's sine out through JACK and back into the engine's input, then judges the
// recorded file by the length and continuity of the sine. Where the sine starts in the file is not
// checked.
TEST_F (JackRecording, ASinePlayedOnOneTrackIsRecordedWholeOnAnother)
{
    auto& devices = engine->getDeviceManager();
    auto* input = devices.getWaveInputDevices().getFirst();
    ASSERT_NE (input, nullptr);
    input->setEnabled (true);
    // With the outputs wired to the inputs, a monitored input would be played out again and fed
    // back into itself.
    input->setMonitorMode (InputDevice::MonitorMode::off);
    input->setOutputFormat ("WAV file");
    input->setBitDepth (24);

    edit->ensureNumberOfAudioTracks (2);
    auto& player = *getAudioTracks (*edit)[0];
    auto& recorder = *getAudioTracks (*edit)[1];
    constexpr double sineStart = 1.0, sineSeconds = 5.0;
    addClip (player, sineWav (0.5f, sineSeconds), sineStart, sineStart + sineSeconds);
    auto& instance = *edit->getEditInputDevices().getInstanceForDeviceID (input->getDeviceID());
    ASSERT_TRUE (instance.setTarget (recorder.getItemID(), false, nullptr).has_value());
    instance.setRecordingEnabled (recorder.getItemID(), true);

    // the engine's outputs feed its own inputs instead of the dummy's silent captures
    nq::test::JackProbe wiring (0);
    ASSERT_TRUE (wiring.isOpen());
    auto outs = wiring.findOutputs (":out_");
    auto ins = wiring.findInputs (":in_");
    outs.sortNatural();
    ins.sortNatural();
    ASSERT_GE (outs.size(), 2) << outs.joinIntoString (", ");
    ASSERT_EQ (ins.size(), 2) << ins.joinIntoString (", ");
    for (int ch = 0; ch < 2; ++ch)
    {
        // JACK mixes all connections of an input port, so the capture port is taken off to leave
        // the engine's output as the source.
        wiring.disconnect ("system:capture_" + juce::String (ch + 1), ins[ch]);
        ASSERT_TRUE (wiring.connect (outs[ch], ins[ch])) << outs[ch] << " -> " << ins[ch];
    }

    auto& transport = edit->getTransport();
    transport.setPosition (0.0);
    transport.record (false);
    ASSERT_TRUE (transport.isRecording());
    // The sine ends at 6 s. Recording runs on past 7 s, so that the end of the sine, late by the
    // trip through JACK, is still caught.
    ASSERT_TRUE (waitUntil ([&] { return transport.getPosition() > sineStart + sineSeconds + 1.0; }));
    transport.stop (false, true);
    // The clip is waited for, since it need not be on the track as soon as stop returns.
    ASSERT_TRUE (waitUntil ([&] { return recorder.getClips().size() == 1; }));

    auto* clip = dynamic_cast<AudioClipBase*> (recorder.getClips()[0]);
    ASSERT_NE (clip, nullptr);
    const auto recorded = readFile (clip->getOriginalFile());
    ASSERT_GT (recorded.getNumSamples(), 0) << clip->getOriginalFile().getFullPathName();

    // where the sine is heard, and the longest stretch inside it without it
    int first = -1, last = -1, quietRun = 0, longestQuiet = 0;
    const auto* data = recorded.getReadPointer (0);
    for (int i = 0; i < recorded.getNumSamples(); ++i)
    {
        if (std::abs (data[i]) > 0.01f)
        {
            if (first < 0)
                first = i;
            last = i;
            // A quiet run counts only once a loud sample ends it, so the silence after the sine is
            // left out, as is the silence before the first loud sample. With 0, 0, 0.3, 0, 0.4, 0,
            // 0 the first loud index is 2, the last is 4 and the longest quiet run is 1.
            longestQuiet = std::max (longestQuiet, quietRun);
            quietRun = 0;
        }
        else if (first >= 0)
        {
            ++quietRun;
        }
    }
    ASSERT_GE (first, 0) << "the recording heard the sine";
    const int period = 256;
    // Both ends are included, hence the + 1. The tolerance also takes up the few samples near zero
    // at either end of the sine.
    EXPECT_NEAR (last - first + 1, (int)(sineSeconds * rate), period);
    // a 500 Hz sine of 0.5 stays under 0.01 for one sample at most around each crossing
    EXPECT_LE (longestQuiet, 2) << "no gap in the recording";
}
} // namespace
