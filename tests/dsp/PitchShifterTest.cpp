/*
 * Drives the real-time pitch shifter with sines and silence, and checks its limits, the choice of
 * grain length and the resulting pitch. Settings are made after prepare, because grain lengths in
 * samples depend on the rate, and process then overwrites both channels. The last test measures
 * the output with the pitch estimator, so it relies on that as well.
 */
#include "nq/dsp/pitch/PitchShifter.h"

#include "nq/dsp/analysis/PitchEstimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using nq::dsp::pitch::PitchShifter;

namespace
{
std::vector<float> sine (std::size_t n, double hz, double rate = 48000.0)
{
    std::vector<float> x (n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = 0.5f * static_cast<float> (std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (i) / rate));
    return x;
}
} // namespace

TEST (PitchShifter, SettingsAreLimited)
{
    PitchShifter shifter;
    shifter.prepare (48000.0);
    struct Case
    {
        float semitones, ratio;
    };
    // The ratio is 2^(semitones / 12). The request for 36 is held at 24 and so gives 4, not 8.
    for (const auto c : { Case { 24.0f, 4.0f }, Case { -24.0f, 0.25f }, Case { 36.0f, 4.0f }, Case { 12.0f, 2.0f } })
    {
        shifter.setSemitones (c.semitones);
        EXPECT_NEAR (shifter.getRatio(), c.ratio, 1.0e-5f) << c.semitones;
    }
    struct Grain
    {
        float ms, samples;
    };
    // The grain is held between 20 and 120 ms: 10 ms would be 480 samples but gives 960, and 200
    // ms gives 5760 instead of 9600.
    for (const auto g : { Grain { 10.0f, 960.0f }, Grain { 200.0f, 5760.0f }, Grain { 60.0f, 2880.0f } })
    {
        shifter.setGrainMs (g.ms);
        EXPECT_NEAR (shifter.getGrainTargetSamples(), g.samples, 1.0e-2f) << g.ms;
    }
}

TEST (PitchShifter, GrainSnapsToWholePeriodsOfTheTrackedPitch)
{
    struct Case
    {
        float grainMs;
        bool tone;
        float expected;
    };
    // The 100 Hz tone has a period of 480 samples. 60 ms is exactly six periods and stays; 22 ms
    // is 1056 samples, or 2.2 periods, and snaps to two, 960. Silence has no period, so 50 ms
    // stays at 2400.
    for (const auto c : { Case { 60.0f, true, 2880.0f }, Case { 22.0f, true, 960.0f }, Case { 50.0f, false, 2400.0f } })
    {
        PitchShifter shifter;
        shifter.prepare (48000.0);
        shifter.setGrainMs (c.grainMs);
        shifter.reset();
        auto left = c.tone ? sine (48000, 100.0) : std::vector<float> (48000, 0.0f);
        auto right = left;
        shifter.process (left, right);
        EXPECT_NEAR (shifter.getCurrentGrainSamples(), c.expected, 5.0f) << c.grainMs;
    }
}

TEST (PitchShifter, MixZeroPassesTheInputAndAnOctaveUpDoublesThePitch)
{
    PitchShifter shifter;
    shifter.prepare (48000.0);
    shifter.setMix (0.0f);
    auto left = sine (4800, 220.0), right = sine (4800, 330.0);
    const auto l0 = left, r0 = right;
    shifter.process (left, right);
    // Exact equality means that the dry path adds neither delay nor rounding.
    EXPECT_EQ (left, l0);
    EXPECT_EQ (right, r0);

    shifter.setMix (1.0f);
    shifter.setSemitones (12.0f);
    shifter.reset();
    left = sine (48000, 220.0);
    right = left;
    shifter.process (left, right);
    // The buffer has 896 entries, enough for the longest lag searched, 48000 / 60 = 800. The
    // measured stretch starts half a second in, past the start-up of the shifter.
    std::vector<float> work (24000 / 27 + 8);
    const auto estimate = nq::dsp::analysis::estimatePitch (std::span<const float> (left).subspan (24000, 4096),
                                                            48000.0, 60.0, 2000.0, work, 0.5f);
    EXPECT_NEAR (estimate.frequencyHz, 440.0f, 4.0f);
}
