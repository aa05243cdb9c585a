// The engine on a real-time JACK device: a private server on the dummy backend.
#include "JackEngineTest.h"

#include "nq/te/devices/OutputDevice.h"
#include "nq/te/model/TrackInsertPoint.h"
#include "nq/te/model/TrackOutput.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/devices/TrackOutputDevices.h"

#include <gtest/gtest.h>

using namespace nq::te;

namespace
{
using JackPlayback = test::JackEngineTest;

TEST_F (JackPlayback, TheEnginesJackClientCarriesTheProgramsName)
{
    nq::test::JackProbe probe (1);
    ASSERT_TRUE (probe.isOpen());
    const auto outputs = probe.findOutputs (":out_");
    // With no ports found the loop below would check nothing and pass.
    ASSERT_FALSE (outputs.isEmpty());
    for (const auto& port : outputs)
        EXPECT_TRUE (port.startsWith ("Tolvane:")) << port;
}

TEST_F (JackPlayback, TwentyTracksPlayInRealTimeWithMetersAndASecondOutputPair)
{
    constexpr int numTracks = 20;
    auto& devices = engine->getDeviceManager();
    WaveOutputDevice* secondPair = nullptr;
    for (auto* out : devices.getWaveOutputDevices())
        if (out->getDeviceID() == "waveout:3+4")
            secondPair = out;
    ASSERT_NE (secondPair, nullptr) << "the device's outputs 3+4 are offered";

    // Sines in phase: what reaches the first pair is the sum of their amplitudes.
    std::vector<float> amplitudes;
    std::vector<std::unique_ptr<LevelMeasurer::Client>> meters;
    float firstPairSum = 0.0f;
    for (int i = 0; i < numTracks; ++i)
    {
        // Tracks the edit already has are used first and the rest are appended at the end, so
        // index i stays the i-th track throughout the test.
        auto* track = i < (int)getAudioTracks (*edit).size()
                          ? getAudioTracks (*edit)[i]
                          : edit->insertNewAudioTrack (TrackInsertPoint::getEndOfTracks (*edit), nullptr);
        ASSERT_NE (track, nullptr);
        // The first 19 tracks run from 0.02 to 0.38 and add up to 3.8, about 11.6 dB. The last
        // track has 0.5, about -6 dB, so the two output pairs can't be mistaken for each other.
        const float amplitude = i == numTracks - 1 ? 0.5f : 0.02f * (float)(i + 1);
        amplitudes.push_back (amplitude);
        addClip (*track, sineWav (amplitude, 5.0), 0.0, 5.0);
        if (i == numTracks - 1)
            ASSERT_TRUE (setOutputToDeviceID (track->getOutput(), "waveout:3+4"));
        else
            firstPairSum += amplitude;
        // The measurer is given a reference to the client, so each client has its own heap object,
        // whose address holds while the vector grows.
        meters.push_back (std::make_unique<LevelMeasurer::Client>());
        meterOf (*track).measurer.addClient (*meters.back());
    }
    ASSERT_EQ ((int)getAudioTracks (*edit).size(), numTracks);

    nq::test::JackProbe probe (4);
    ASSERT_TRUE (probe.isOpen());
    auto engineOutputs = probe.findOutputs (":out_");
    // Natural order puts the ports in the order of their numbers, so probe channel i listens to
    // output i + 1.
    engineOutputs.sortNatural();
    ASSERT_EQ (engineOutputs.size(), 4) << engineOutputs.joinIntoString (", ");
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (probe.listenTo (engineOutputs[i], i));

    auto& transport = edit->getTransport();
    transport.setPosition (0.0);
    transport.play (false);
    // measured from the first block that moved the position, so that building the first plan is not counted
    ASSERT_TRUE (waitUntil ([&] { return transport.getPosition() > 0.0; }));
    // position and stream time are read between two blocks, so that a busy machine cannot skew them
    struct Reading
    {
        juce::int64 samples;
        double position, streamTime;
    };
    const auto read = [&]
    {
        // The sample count is read before and after the other two values. If it changed, a block
        // ran in between and the three may not belong together, so the reading is taken again.
        for (;;)
        {
            const auto samples = devices.getSamplesStreamed();
            Reading r { samples, transport.getPosition(), devices.getCurrentStreamTime() };
            if (devices.getSamplesStreamed() == samples)
                return r;
        }
    };
    const auto start = read();
    // The probe and the meters have been listening since before playback began. Clearing them here
    // limits their peaks to the measured stretch.
    probe.resetPeaks();
    for (auto& m : meters)
        m->reset();

    // The clips last 5 seconds, so after 3 seconds of streaming the sines are still sounding when
    // the second reading is taken.
    ASSERT_TRUE (
        waitUntil ([&] { return devices.getSamplesStreamed() - start.samples >= (juce::int64) (3.0 * rate); }));
    const auto end = read();
    const double deviceSeconds = (double)(end.samples - start.samples) / rate;
    const double load = devices.getCpuUsage();
    EXPECT_GE (deviceSeconds, 3.0);
    // The samples streamed are the yardstick: the play position and the stream time must both have
    // advanced by the same duration, within 0.1 s.
    EXPECT_NEAR (end.position - start.position, deviceSeconds, 0.1);
    EXPECT_NEAR (end.streamTime - start.streamTime, deviceSeconds, 0.1);
    EXPECT_GT (load, 0.0);
    EXPECT_LT (load, 1.0);

    // A tolerance of 0.5 dB is about 6 percent of the amplitude.
    for (int i = 0; i < numTracks; ++i)
        EXPECT_NEAR (meters[(size_t)i]->getAndClearAudioLevel (0).dB,
                     juce::Decibels::gainToDecibels (amplitudes[(size_t)i]), 0.5)
            << "track " << i + 1;

    const auto dB = [] (float gain) { return juce::Decibels::gainToDecibels (gain); };
    for (int ch : { 0, 1 })
        EXPECT_NEAR (dB (probe.getPeak (ch)), dB (firstPairSum), 0.5)
            << "output " << ch + 1 << " has no share of the last track";
    // A leak from the first pair would show here: even the 0.38 track added to 0.5 gives 0.88,
    // almost 5 dB too much.
    for (int ch : { 2, 3 })
        EXPECT_NEAR (dB (probe.getPeak (ch)), dB (amplitudes.back()), 0.5)
            << "output " << ch + 1 << " has the last track only";

    transport.stop (false, true);
    // The meters die at the end of this function while the tracks live on until TearDown, so each
    // measurer has to let go of its client first.
    for (int i = 0; i < numTracks; ++i)
        meterOf (*getAudioTracks (*edit)[i]).measurer.removeClient (*meters[(size_t)i]);
}
} // namespace
