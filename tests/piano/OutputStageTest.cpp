/*
 * Runs OutputStage on synthetic stereo buffers and checks the result: bit equality where a setting
 * should change nothing, bounds on the reported gain reduction, and one point on the volume glide.
 * process works in place, so a test that compares passes keeps a copy of its input. The stage
 * carries state from one process call to the next, so the order of calls within a test is part of
 * what is checked.
 */
#include "nq/piano/engine/OutputStage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nq::piano;

namespace
{
constexpr double rate = 48000.0;

juce::AudioBuffer<float> sine (int samples, float amplitude = 0.5f, double hz = 1000.0)
{
    juce::AudioBuffer<float> b (2, samples);
    for (int s = 0; s < samples; ++s)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, s, amplitude * (float)std::sin (2.0 * juce::MathConstants<double>::pi * hz * s / rate));
    return b;
}

bool same (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < a.getNumSamples(); ++s)
            if (a.getSample (c, s) != b.getSample (c, s))
                return false;
    return true;
}
} // namespace

TEST (OutputStage, NeutralTonePassesAndSmallChangesKeepTheBand)
{
    OutputStage stage;
    stage.prepare (rate);
    auto input = sine (1024);
    auto buffer = input;
    stage.process (buffer, 1024, { 0.04f, -0.04f, 0.0f });
    EXPECT_TRUE (same (buffer, input));

    // 3.0 -> 3.005 dB keeps the old band; 3.0 -> 3.02 recomputes it.
    const auto render = [&input] (float second)
    {
        // Both renders need the same history, so each call starts from a new stage and runs a full
        // pass at 3.0 before the pass that is compared.
        OutputStage s;
        s.prepare (rate);
        auto b = input;
        s.process (b, 1024, { 0.0f, 3.0f, 0.0f });
        b = input;
        s.process (b, 1024, { 0.0f, second, 0.0f });
        return b;
    };
    EXPECT_TRUE (same (render (3.005f), render (3.0f)));
    EXPECT_FALSE (same (render (3.02f), render (3.0f)));
}

TEST (OutputStage, CompressorResetsWhenSwitchedOnAndReportsZeroWhileOff)
{
    OutputStage stage;
    stage.prepare (rate);
    OutputStage::Settings on;
    on.compOn = true;
    on.compThreshold = -30.0f;
    on.compRelease = 1000.0f;
    // A peak of 0.9 is about -0.9 dB, some 29 dB over the threshold, which gives the compressor
    // plenty to reduce.
    auto loud = sine (4800, 0.9f);
    stage.process (loud, 4800, on);
    EXPECT_LT (stage.getGainReductionDb(), -3.0f);

    OutputStage::Settings off = on;
    off.compOn = false;
    // These 480 samples last only 10 ms, short against the long release, so a reduction kept
    // through the off period would still show in the last check.
    auto quiet = sine (480, 0.001f);
    stage.process (quiet, 480, off);
    EXPECT_EQ (stage.getGainReductionDb(), 0.0f);

    // Switched on again with a quiet signal: no reduction carried over from the loud period.
    auto again = sine (480, 0.001f);
    stage.process (again, 480, on);
    EXPECT_GT (stage.getGainReductionDb(), -0.5f);
}

TEST (OutputStage, VolumeGlidesWithTwentyMillisecondTimeConstantAndMonoIsUntouched)
{
    OutputStage stage;
    stage.prepare (rate);
    const int n = (int)(0.02 * rate);
    juce::AudioBuffer<float> ones (2, n);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (ones.getWritePointer (c), 1.0f, n);
    OutputStage::Settings quieter;
    quieter.volume = -20.0f;
    stage.process (ones, n, quieter);
    // Share of the way from gain 1 to gain 0.1 (-20 dB) covered in 960 samples. After one time
    // constant that is 1 - 1/e = 0.632, so the last sample should be near 1 - 0.632 * 0.9 = 0.431.
    const float reached = (1.0f - ones.getSample (0, n - 1)) / (1.0f - 0.1f);
    EXPECT_NEAR (reached, 0.632f, 0.01f);

    juce::AudioBuffer<float> mono (1, 64);
    mono.clear();
    mono.setSample (0, 3, 1.0f);
    // The gain is already well below 1 here, so an unchanged impulse shows that a one-channel
    // buffer bypasses the volume.
    stage.process (mono, 64, quieter);
    EXPECT_EQ (mono.getSample (0, 3), 1.0f);
}
