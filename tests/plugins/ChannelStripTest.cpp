/*
 * Runs sines, noise and impulses through the channel strip and compares the result with what the
 * strip reports about itself: its response curve, its latency and its reduction meters. Settings
 * are made through parameter ids, then the strip is prepared and fed in blocks. Where stages
 * should leave the audio alone, or block sizes should not matter, samples are compared for exact
 * equality.
 */
#include "EffectTesting.h"

#include "nq/plugins/effects/dynamics/ChannelStripProcessor.h"
#include "nq/plugins/ui/ResponseCurves.h"
#include "nq/test/OfflineAudio.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;
using nq::plugins::ChannelStripProcessor;

namespace
{
/** Output over input of a settled sine through the strip, in dB. */
float measuredDb (ChannelStripProcessor& strip, double hz, double rate)
{
    // Renders one second and compares only the last quarter, samples 36000 to 47999 at 48000 Hz,
    // when the filters have settled. The strip's delay does not disturb the ratio: a quarter
    // second holds whole periods of every frequency used here, 10 of them at 40 Hz, so a shifted
    // sine has the same RMS.
    const auto length = static_cast<int> (rate);
    prepare (strip, rate, 512);
    auto audio = sine (2, length, hz, rate, 0.05f);
    const auto in = audio;
    runInBlocks (strip, audio, 512);
    const auto tail = static_cast<int> (rate * 0.25);
    return juce::Decibels::gainToDecibels (
        nq::test::rms (std::span<const float> (audio.getReadPointer (0) + length - tail, tail)) /
        nq::test::rms (std::span<const float> (in.getReadPointer (0) + length - tail, tail)));
}

// Switching off the compressor is enough: with nothing else changed, the limiter test below gets
// its noise back bit for bit.
void equaliserOnly (ChannelStripProcessor& strip) { setPlain (strip, "compOn", 0.0f); }
}

TEST (ChannelStrip, TheDrawnCurveIsTheResponseTheAudioHas)
{
    struct Setting
    {
        const char* id;
        float value;
    };
    const std::vector<std::vector<Setting>> settings {
        { { "eqLowGain", 12.0f } },
        { { "eqHighGain", -9.0f }, { "eqHighFreq", 6000.0f } },
        { { "eqLowMidGain", 6.0f }, { "eqHighMidGain", -6.0f }, { "eqHpOn", 1.0f }, { "eqHpFreq", 200.0f } },
        { { "eqLowGain", 18.0f }, { "eqLowFreq", 60.0f }, { "eqHighGain", 18.0f }, { "eqHighFreq", 15000.0f } },
    };

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& setting : settings)
        {
            ChannelStripProcessor strip;
            equaliserOnly (strip);
            for (const auto& s : setting)
                setPlain (strip, s.id, s.value);

            for (const double hz : { 40.0, 100.0, 400.0, 1000.0, 3000.0, 8000.0, 16000.0 })
            {
                SCOPED_TRACE (juce::String (rate) + " Hz " + juce::String (hz) + " " + setting.front().id);
                // Measured first, because this prepares the strip at the current rate before
                // responseDb is asked.
                const auto measured = measuredDb (strip, hz, rate);
                EXPECT_NEAR (strip.responseDb (static_cast<float> (hz)), measured, 0.1f);
            }
        }

    // The audio's shelf is second order: half its gain at the corner, where a first-order drawing shows far more.
    ChannelStripProcessor strip;
    equaliserOnly (strip);
    setPlain (strip, "eqLowGain", 12.0f);
    EXPECT_NEAR (measuredDb (strip, 100.0, 48000.0), 6.0f, 0.2f);
    EXPECT_GT (nq::plugins::ui::lowShelfDb (100.0f, 100.0f, 12.0f), 9.0f);
}

TEST (ChannelStrip, WithTheEqualiserOffTheHighPassDoesNothingAndTheCurveIsFlat)
{
    ChannelStripProcessor strip;
    equaliserOnly (strip);
    setPlain (strip, "eqOn", 0.0f);
    // The high-pass would cut 100 Hz and the shelf would lift it, so 0 dB there means that neither
    // is in the path.
    setPlain (strip, "eqHpOn", 1.0f);
    setPlain (strip, "eqHpFreq", 1000.0f);
    setPlain (strip, "eqLowGain", 12.0f);
    EXPECT_NEAR (measuredDb (strip, 100.0, 48000.0), 0.0f, 1.0e-3f);
    EXPECT_EQ (strip.responseDb (100.0f), 0.0f);
    EXPECT_EQ (strip.responseDb (5000.0f), 0.0f);
}

TEST (ChannelStrip, LatencyIsTheLimitersAtEveryRateAndAnImpulsePeaksThere)
{
    // The latency is 5 ms: 240 samples at 48000 Hz, and 220.5 at 44100 Hz, which becomes 221.
    for (const auto& [rate, latency] :
         { std::pair { 44100.0, 221 }, std::pair { 48000.0, 240 }, std::pair { 96000.0, 480 } })
    {
        ChannelStripProcessor strip;
        const auto found = nq::test::impulseLatency (strip, { rate, 512, 4 });
        EXPECT_EQ (strip.getLatencySamples(), latency);
        ASSERT_TRUE (found.has_value());
        EXPECT_EQ (*found, latency);
    }
}

TEST (ChannelStrip, TheLimiterSwitchedOffStillDelaysAndOnlyActsAboveTwentyFourDecibels)
{
    ChannelStripProcessor strip;
    equaliserOnly (strip);
    prepare (strip, 48000.0, 256);
    const auto in = noise (2, 8192, 4.0f, 51); // peaks at +12 dBFS
    auto out = in;
    runInBlocks (strip, out, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 240; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (c, i), in.getSample (c, i - 240)) << c << " " << i;
    EXPECT_EQ (strip.getLimiterReductionDb(), 0.0f);

    setPlain (strip, "limOn", 1.0f);
    // Starts again from the unprocessed noise. Bringing peaks of +12 dB under -0.3 dB takes about
    // 12 dB of reduction, well past the 6 asked for.
    out = in;
    runInBlocks (strip, out, 256);
    EXPECT_LE (nq::test::peak (out), juce::Decibels::decibelsToGain (-0.3f) + 1.0e-4f);
    EXPECT_LT (strip.getLimiterReductionDb(), -6.0f);
}

TEST (ChannelStrip, TheCompressorMeterReadsZeroWhileTheCompressorIsOff)
{
    ChannelStripProcessor strip;
    prepare (strip, 48000.0, 256);
    auto loud = noise (2, 4800, 0.9f, 53);
    runInBlocks (strip, loud, 256);
    EXPECT_LT (strip.getCompressorReductionDb(), -3.0f);

    // A single block after switching off must bring the meter to exactly zero, with no slow
    // return.
    setPlain (strip, "compOn", 0.0f);
    auto more = noise (2, 256, 0.9f, 54);
    runInBlocks (strip, more, 256);
    EXPECT_EQ (strip.getCompressorReductionDb(), 0.0f);
}

TEST (ChannelStrip, ABlockLongerThanPreparedIsProcessedWholeAsInSmallBlocks)
{
    auto configure = [] (ChannelStripProcessor& strip)
    {
        // The gate, saturation and limiter are all switched on, so that a stage handling the long
        // block differently would show. The quiet half of the noise peaks at 0.8 * 0.01 = 0.008,
        // about -42 dB, below the gate's threshold.
        setPlain (strip, "gateOn", 1.0f);
        setPlain (strip, "gateThreshold", -20.0f);
        setPlain (strip, "satOn", 1.0f);
        setPlain (strip, "limOn", 1.0f);
        setPlain (strip, "eqLowGain", 6.0f);
    };
    ChannelStripProcessor whole, pieces;
    configure (whole);
    configure (pieces);
    prepare (whole, 48000.0, 64);
    prepare (pieces, 48000.0, 64);

    auto in = noise (2, 1000, 0.8f, 55);
    in.applyGain (0, 500, 0.01f); // a quiet second half for the gate
    auto a = in, b = in;
    juce::MidiBuffer midi;
    // 1000 samples in one call, although the strip was prepared for 64.
    whole.processBlock (a, midi);
    runInBlocks (pieces, b, 64);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < in.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << " " << i;
    // Two silent outputs would also be equal, so some sound must have come through.
    EXPECT_GT (nq::test::peak (a), 0.0f);
}
