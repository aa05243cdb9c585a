/*
 * Checks a meter's loudness, true peak, correlation and status texts, partly against values worked
 * out by hand and partly against libebur128. Audio goes through the meter in blocks and must come
 * out unchanged, while the readings are taken from getters or from the status lines of the panel
 * description. Loudness and peak build up over the blocks until a reset, so a test or table case
 * that needs a fresh start makes its own meter.
 */
#include "EffectTesting.h"

#include "nq/plugins/effects/tools/MeterProcessor.h"

#include <ebur128.h>
#include <gtest/gtest.h>

using namespace nq::test::effects;
using nq::plugins::MeterProcessor;

namespace
{
std::vector<juce::String> statusLines (MeterProcessor& meter)
{
    std::vector<juce::String> lines;
    for (const auto& section : meter.describePanel().sections)
        for (const auto& control : section.controls)
            if (control.kind == nq::plugins::ui::Control::status)
                lines.push_back (control.statusText());
    return lines;
}

// Goes through `fromUTF8` because the plain `const char*` constructor of juce::String expects
// ASCII only.
const juce::String dash = juce::String::fromUTF8 ("\xe2\x80\x93");

/** A stereo programme whose loudness moves: a 1 kHz tone, then quieter noise, then a louder 100 Hz tone. */
juce::AudioBuffer<float> programme (double rate)
{
    // Two seconds per part. At the end, the 400 ms momentary window sees only the last tone, the 3
    // s short-term window also takes in a second of noise, and the integrated value draws on the
    // whole programme, so the three readings cannot stand in for one another.
    const auto third = static_cast<int> (rate * 2.0);
    juce::AudioBuffer<float> audio (2, 3 * third);
    const auto tone = sine (2, third, 1000.0, rate, 0.3f);
    const auto hiss = noise (2, third, 0.05f, 41);
    auto low = sine (2, third, 100.0, rate, 0.8f);
    // Halving the right channel makes the two channel peaks differ, so the larger one has to be
    // chosen.
    low.applyGain (1, 0, third, 0.5f);
    audio.copyFrom (0, 0, tone, 0, 0, third);
    audio.copyFrom (1, 0, tone, 1, 0, third);
    audio.copyFrom (0, third, hiss, 0, 0, third);
    audio.copyFrom (1, third, hiss, 1, 0, third);
    audio.copyFrom (0, 2 * third, low, 0, 0, third);
    audio.copyFrom (1, 2 * third, low, 1, 0, third);
    return audio;
}
}

TEST (Meter, TextsBeforeAudioAndAtTheirLimits)
{
    MeterProcessor meter;
    const std::vector<juce::String> fresh { "M " + dash + " LUFS", "S " + dash + " LUFS", "I " + dash + " LUFS",
                                            "TP " + dash + " dBTP", "Correlation +0.00" };
    EXPECT_EQ (statusLines (meter), fresh);

    EXPECT_EQ (MeterProcessor::loudnessText ("M", -9.46f), "M -9.5 LUFS");
    // Loudness changes to the dash between -99.4 and -99.5, while the true peak already shows it
    // at -99.0.
    EXPECT_EQ (MeterProcessor::loudnessText ("I", -99.4f), "I -99.4 LUFS");
    EXPECT_EQ (MeterProcessor::loudnessText ("I", -99.5f), "I " + dash + " LUFS");
    EXPECT_EQ (MeterProcessor::loudnessText ("S", 0.04f), "S 0.0 LUFS");
    EXPECT_EQ (MeterProcessor::truePeakText (-98.9f), "TP -98.9 dBTP");
    EXPECT_EQ (MeterProcessor::truePeakText (-99.0f), "TP " + dash + " dBTP");
    EXPECT_EQ (MeterProcessor::truePeakText (1.26f), "TP 1.3 dBTP");
    EXPECT_EQ (MeterProcessor::correlationText (1.0f), "Correlation +1.00");
    EXPECT_EQ (MeterProcessor::correlationText (-1.0f), "Correlation -1.00");
}

TEST (Meter, AFullScaleSineReadsMinusThreeOnOneChannelAndZeroOnBoth)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const bool both : { false, true })
        {
            MeterProcessor meter;
            prepare (meter, rate, 512);
            // Half a second is enough to fill the 400 ms momentary window.
            auto audio = sine (2, static_cast<int> (rate * 0.5), 1000.0, rate, 1.0f);
            if (!both)
                audio.clear (1, 0, audio.getNumSamples());
            const auto in = audio;
            runInBlocks (meter, audio, 512);

            // The channel powers are added, so a second equal channel raises the reading by about
            // 3 dB, from -3 to 0.
            EXPECT_NEAR (meter.getMomentaryLufs(), both ? 0.0f : -3.0f, 0.1f) << rate;
            // With one channel silent the correlation has no energy to divide by and must read 0
            // rather than become undefined.
            EXPECT_NEAR (meter.getCorrelation(), both ? 1.0f : 0.0f, 1.0e-4f);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < in.getNumSamples(); i += 7)
                    ASSERT_EQ (audio.getSample (c, i), in.getSample (c, i)) << "the audio is only read";
        }
    }
}

TEST (Meter, LoudnessAndTruePeakAgreeWithTheReferenceLibrary)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const auto audio = programme (rate);

        auto* reference = ebur128_init (2, static_cast<unsigned long> (rate),
                                        EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
        ASSERT_NE (reference, nullptr);
        // The library takes its frames interleaved, left then right, while the JUCE buffer keeps
        // each channel apart.
        std::vector<float> interleaved (static_cast<size_t> (audio.getNumSamples()) * 2);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                interleaved[static_cast<size_t> (i) * 2 + static_cast<size_t> (c)] = audio.getSample (c, i);
        ebur128_add_frames_float (reference, interleaved.data(), static_cast<size_t> (audio.getNumSamples()));

        double momentary = 0, shortTerm = 0, integrated = 0, peakLeft = 0, peakRight = 0;
        ebur128_loudness_momentary (reference, &momentary);
        ebur128_loudness_shortterm (reference, &shortTerm);
        ebur128_loudness_global (reference, &integrated);
        ebur128_true_peak (reference, 0, &peakLeft);
        ebur128_true_peak (reference, 1, &peakRight);
        // The state is freed only after all results have been copied into the local values.
        ebur128_destroy (&reference);

        MeterProcessor meter;
        prepare (meter, rate, 480);
        auto copy = audio;
        runInBlocks (meter, copy, static_cast<int> (rate / 10.0)); // whole 100 ms blocks, as the reference steps

        EXPECT_NEAR (meter.getMomentaryLufs(), momentary, 0.1);
        EXPECT_NEAR (meter.getShortTermLufs(), shortTerm, 0.1);
        EXPECT_NEAR (meter.getIntegratedLufs(), integrated, 0.2);
        // The library returns the true peak per channel as a linear amplitude, so the larger one
        // is converted to decibels before the comparison.
        EXPECT_NEAR (meter.getTruePeakDb(), juce::Decibels::gainToDecibels (std::max (peakLeft, peakRight)), 0.3);
    }
}

TEST (Meter, CorrelationOfIdenticalInvertedAndHalfSilentChannels)
{
    struct Case
    {
        float rightFactor;
        float expected;
    };
    for (const auto& c : { Case { 1.0f, 1.0f }, Case { -1.0f, -1.0f }, Case { 0.0f, 0.0f } })
    {
        MeterProcessor meter;
        prepare (meter, 48000.0, 256);
        auto audio = noise (2, 48000, 0.5f, 43);
        // Copying left to right first makes the factor alone decide the result: 1 gives identical
        // channels, -1 inverted ones and 0 a silent right channel.
        audio.copyFrom (1, 0, audio, 0, 0, audio.getNumSamples());
        audio.applyGain (1, 0, audio.getNumSamples(), c.rightFactor);
        runInBlocks (meter, audio, 256);
        EXPECT_NEAR (meter.getCorrelation(), c.expected, 1.0e-3f) << c.rightFactor;
    }
}

TEST (Meter, ResetStartsLoudnessAndPeakAgainWhileTheCorrelationGoesOn)
{
    MeterProcessor meter;
    prepare (meter, 48000.0, 480);
    auto loud = sine (2, 48000, 1000.0, 48000.0, 0.9f);
    runInBlocks (meter, loud, 480);
    ASSERT_GT (meter.getIntegratedLufs(), -10.0f);
    ASSERT_NEAR (meter.getCorrelation(), 1.0f, 1.0e-3f);

    meter.resetMeasurement();
    // The reset is only a request at this point; the old reading stays until audio is processed
    // again.
    EXPECT_GT (meter.getIntegratedLufs(), -10.0f) << "the reset waits for the next block";

    auto quiet = sine (2, 480, 1000.0, 48000.0, 0.01f);
    quiet.applyGain (1, 0, 480, -1.0f);
    runInBlocks (meter, quiet, 480);
    // 10 ms is shorter than one 400 ms gating block, so no integrated value exists yet and the
    // dash appears.
    EXPECT_EQ (statusLines (meter)[2], "I " + dash + " LUFS");
    // 0.01 is -40 dB. The earlier peak of 0.9 would read about -0.9 dB if the reset had missed it.
    EXPECT_NEAR (meter.getTruePeakDb(), -40.0f, 0.5f);
    // 10 ms of inverted signal moves a 300 ms average only a little.
    EXPECT_GT (meter.getCorrelation(), 0.9f);
}
