/*
 * Checks that a delay with more than 100 % feedback limits itself instead of dying away or growing
 * without end. The helper renders 30 seconds offline and returns two peaks, and the test compares
 * these within one drive setting and then across rising settings.
 */
#include "EffectTesting.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;

namespace
{
/** Peaks of seconds 10-20 and 20-30 of a 110 % tube delay at a drive, fed half a second of noise and then silence. */
std::pair<float, float> sustainedPeaksDb (float driveDb)
{
    auto delay = create (0x4E51000F);
    if (delay == nullptr)
        return {};
    setPlain (*delay, "feedback", 110.0f);
    setPlain (*delay, "mix", 100.0f);
    setPlain (*delay, "drive", driveDb);
    // A short echo builds up within the first ten seconds.
    setPlain (*delay, "sync", 0.0f);
    setPlain (*delay, "time", 50.0f);
    prepare (*delay, 48000.0, 512);

    const int second = 48000;
    juce::AudioBuffer<float> audio (2, 30 * second);
    audio.clear();
    const auto burst = noise (2, second / 2, 0.5f, 73);
    for (int c = 0; c < 2; ++c)
        audio.copyFrom (c, 0, burst, c, 0, burst.getNumSamples());
    runInBlocks (*delay, audio, 512);

    // Measures the first channel. The floor of -200 dB keeps total silence a finite number, so the
    // check against -40 dB is what reports it.
    auto peakDb = [&] (int from)
    { return juce::Decibels::gainToDecibels (audio.getMagnitude (0, from * second, 10 * second), -200.0f); };
    return { peakDb (10), peakDb (20) };
}
}

TEST (TubeDelay, AtFullFeedbackTheTubeHoldsALevelThatFallsWithTheDrive)
{
    // Starts far above any real level so that the first drive setting passes the falling check.
    float previous = 1.0e9f;
    for (const float drive : { 0.0f, 6.0f, 12.0f, 24.0f })
    {
        const auto [early, late] = sustainedPeaksDb (drive);
        SCOPED_TRACE (juce::String (drive) + " dB drive: " + juce::String (late, 1) + " dBFS");
        EXPECT_TRUE (std::isfinite (late));
        EXPECT_GT (late, -40.0f) << "it sustains by itself";
        EXPECT_NEAR (late, early, 0.5f) << "and has settled";
        EXPECT_LT (late, previous) << "more drive, lower level";
        previous = late;
    }
}
