/*
 * Checks the de-esser's gain on steady sines, its reported gain reduction, its listen mode and its
 * input level display. gainDbFor() prepares the processor, runs half a second of sine through it
 * and compares the settled end with the same sine unprocessed. Parameters are set before that
 * call, and getGainReductionDb() is read after it, so the reading belongs to the end of the run.
 */
#include "EffectTesting.h"

#include "nq/plugins/effects/dynamics/DeEsserProcessor.h"
#include "nq/test/OfflineAudio.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;

namespace
{
constexpr double rate = 48000.0;

/** The de-esser's output level against its input for a steady sine, in dB, measured after it settled. */
float gainDbFor (nq::plugins::InternalPlugin& plugin, double hz, float amplitude)
{
    // Preparing here means that a measurement starts with the knob values the caller has just set.
    prepare (plugin, rate, 512);
    auto audio = sine (2, 24000, hz, rate, amplitude);
    runInBlocks (plugin, audio, 512);
    // The last 8000 of 24000 samples, a sixth of a second; the first third of a second is left for
    // the gain to settle.
    const auto tail = 8000;
    // The buffer was processed in place, so the reference sine is generated again.
    const auto in = sine (2, 24000, hz, rate, amplitude);
    return juce::Decibels::gainToDecibels (
        nq::test::rms (std::span<const float> (audio.getReadPointer (0) + 24000 - tail, tail)) /
        nq::test::rms (std::span<const float> (in.getReadPointer (0) + 24000 - tail, tail)));
}
}

TEST (DeEsser, RangeZeroIsFlatAndReducesNothing)
{
    for (const double hz : { 60.0, 1000.0, 4000.0, 6000.0, 9000.0, 16000.0 })
    {
        nq::plugins::DeEsserProcessor deEsser;
        setPlain (deEsser, "range", 0.0f);
        // The 0.5 sine peaks near -6 dB, far over this threshold, so the zero range is what has to
        // hold the reduction back in the bands it reaches.
        setPlain (deEsser, "threshold", -60.0f);
        EXPECT_NEAR (gainDbFor (deEsser, hz, 0.5f), 0.0f, 0.1f) << hz;
        EXPECT_EQ (deEsser.getGainReductionDb(), 0.0f);
    }
}

TEST (DeEsser, LoudHighsAreLoweredByAtMostTheRangeAndQuietOnesNotAtAll)
{
    struct Case
    {
        float threshold, range, amplitude, expectedDb;
    };
    // A 12 kHz sine at 0.5 lies wholly in the band above a 2 kHz split; its follower, falling between the peaks,
    // reads it at about -6.7 dB.
    const Case cases[] = {
        { -26.0f, 9.0f, 0.5f, -9.0f }, // 20 dB over: the range holds
        { -10.0f, 9.0f, 0.5f, -3.3f }, // over by less than the range: pulled down to the threshold
        { -3.0f, 9.0f, 0.5f, 0.0f }, // under: no reduction, never a boost
        { -26.0f, 24.0f, 0.5f, -19.3f },
    };

    // With the reading of -6.7 dB, the reduction is the smaller of the excess and the range:
    // threshold -26 is exceeded by 19.3 dB, so range 9 gives -9 and range 24 gives -19.3;
    // threshold -10 is exceeded by 3.3 dB.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.threshold) + " / " + juce::String (c.range));
        nq::plugins::DeEsserProcessor deEsser;
        setPlain (deEsser, "threshold", c.threshold);
        setPlain (deEsser, "range", c.range);
        setPlain (deEsser, "frequency", 2000.0f);
        EXPECT_NEAR (gainDbFor (deEsser, 12000.0, c.amplitude), c.expectedDb, 0.15f);
        EXPECT_LE (deEsser.getGainReductionDb(), 0.0f);
        // The 0.01 dB of slack allows for rounding when the reduction sits right at the range.
        EXPECT_GE (deEsser.getGainReductionDb(), -c.range - 0.01f);
        EXPECT_NEAR (deEsser.getGainReductionDb(), c.expectedDb, 0.15f);
    }
}

TEST (DeEsser, ListeningToALowSignalGivesNearSilenceAndSilenceReducesNothing)
{
    nq::plugins::DeEsserProcessor deEsser;
    setPlain (deEsser, "listen", 1.0f);
    // -40 dB is a hundredth of the input's amplitude.
    EXPECT_LT (gainDbFor (deEsser, 200.0, 0.5f), -40.0f);

    nq::plugins::DeEsserProcessor quiet;
    prepare (quiet, rate, 256);
    juce::AudioBuffer<float> silence (2, 4096);
    silence.clear();
    runInBlocks (quiet, silence, 256);
    // An exact comparison, which a NaN from the level of pure silence would fail too.
    EXPECT_EQ (quiet.getGainReductionDb(), 0.0f);
    EXPECT_EQ (nq::test::peak (silence), 0.0f);
}

TEST (DeEsser, AMonoBlockStaysUntouchedButReachesTheLevelDisplay)
{
    nq::plugins::DeEsserProcessor deEsser;
    prepare (deEsser, rate, 256);
    EXPECT_EQ (deEsser.getInputProbe().readDb(), -100.0f);

    auto mono = sine (1, 256, 9000.0, rate, 0.25f);
    // A copy of the samples, since processBlock() works in place.
    const auto before = mono;
    juce::MidiBuffer midi;
    deEsser.processBlock (mono, midi);

    for (int i = 0; i < mono.getNumSamples(); ++i)
        ASSERT_EQ (mono.getSample (0, i), before.getSample (0, i));
    // The peak of about 0.25 reads near -12 dB. This must be the first reading after the block, as
    // it resets the probe to its floor of -100 dB.
    EXPECT_NEAR (deEsser.getInputProbe().readDb(), juce::Decibels::gainToDecibels (nq::test::peak (before)), 0.01f);
    EXPECT_EQ (deEsser.getInputProbe().readDb(), -100.0f) << "reading takes the peak";
}
