/*
 * Feeds synthetic click tracks, tones, silence and constant signals to the onset detector and the
 * tempo estimator. Beat times are laid out first, then rendered as bursts at a given sample rate,
 * so the right answer is known in seconds or BPM. The detector returns a list of times that may be
 * empty; the estimator returns an optional that is empty when no tempo can be given.
 */
#include "nq/dsp/analysis/OnsetDetector.h"
#include "nq/dsp/analysis/TempoEstimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using nq::dsp::analysis::detectOnsets;
using nq::dsp::analysis::TempoEstimator;

namespace
{
// Short decaying 2 kHz bursts at the given times.
std::vector<float> clicks (double rate, double seconds, const std::vector<double>& times)
{
    std::vector<float> x (static_cast<std::size_t> (rate * seconds), 0.0f);
    const auto length = static_cast<std::size_t> (0.01 * rate);
    for (const double t : times)
    {
        // Times must not be negative, since the cast to an unsigned index would be undefined. A
        // burst that runs past the end is cut off, and one that starts past it writes nothing.
        const auto start = static_cast<std::size_t> (t * rate);
        for (std::size_t i = 0; i < length && start + i < x.size(); ++i)
        {
            const double s = static_cast<double> (i) / rate;
            // After 10 ms the envelope is down to exp (-6), about 0.0025, so the burst ends
            // without a step that could pass for a second onset.
            x[start + i] +=
                static_cast<float> (0.8 * std::exp (-s * 600.0) * std::sin (2.0 * std::numbers::pi * 2000.0 * s));
        }
    }
    return x;
}

std::vector<double> grid (double bpm, double seconds, double offset = 0.1)
{
    std::vector<double> times;
    // The tempo must be positive: a negative step would never reach the end. 120 BPM over 10 s
    // gives 20 beats, from 0.1 to 9.6.
    for (double t = offset; t < seconds; t += 60.0 / bpm)
        times.push_back (t);
    return times;
}
} // namespace

TEST (DetectOnsets, FindsEachClickNearItsStart)
{
    const std::vector<double> times { 0.2, 0.5, 0.9, 1.3, 1.31 + 0.1 };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto x = clicks (rate, 2.0, times);
        const auto onsets = detectOnsets (x, rate, 0.5f);
        ASSERT_EQ (onsets.size(), times.size()) << rate;
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR (onsets[i], times[i], 0.004) << rate << " #" << i;
    }
}

TEST (DetectOnsets, ClicksCloserThanThePeakWindowMerge)
{
    struct Case
    {
        double gap;
        std::size_t count;
    };
    // The merging window lies between these gaps: 30 ms gives one onset, 60 ms gives two.
    for (const auto c : { Case { 0.03, 1 }, Case { 0.06, 2 } })
    {
        const auto x = clicks (48000.0, 1.0, { 0.3, 0.3 + c.gap });
        EXPECT_EQ (detectOnsets (x, 48000.0, 0.5f).size(), c.count) << c.gap;
    }
}

TEST (DetectOnsets, ShortOrSilentInputGivesNothing)
{
    EXPECT_TRUE (detectOnsets (std::vector<float> (479, 0.5f), 48000.0, 1.0f).empty());
    EXPECT_TRUE (detectOnsets (std::vector<float> (48000, 0.0f), 48000.0, 1.0f).empty());
    EXPECT_TRUE (detectOnsets ({}, 48000.0, 1.0f).empty());
}

TEST (DetectOnsets, SensitivitySetsTheThreshold)
{
    // A step of about 7 dB passes the 3 dB threshold but not the 12 dB one;
    // out-of-range sensitivities act as the nearest end.
    std::vector<float> x (48000);
    // At 16 samples per cycle, sample 24000 falls after 1500 whole cycles, so the level rises at a
    // zero crossing with no jump in phase.
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const float amplitude = i < 24000 ? 0.1f : 0.22f;
        x[i] = amplitude *
               static_cast<float> (std::sin (2.0 * std::numbers::pi * 3000.0 * static_cast<double> (i) / 48000.0));
    }
    EXPECT_EQ (detectOnsets (x, 48000.0, 1.0f).size(), 1u);
    EXPECT_EQ (detectOnsets (x, 48000.0, 5.0f).size(), 1u);
    EXPECT_TRUE (detectOnsets (x, 48000.0, 0.0f).empty());
    EXPECT_TRUE (detectOnsets (x, 48000.0, -2.0f).empty());
}

TEST (TempoEstimator, ClickTrackAtOneTwentyReadsOneTwenty)
{
    for (const double bpm : { 90.0, 120.0, 150.0 })
    {
        const auto x = clicks (44100.0, 10.0, grid (bpm, 10.0));
        const auto tempo = TempoEstimator::estimate (x, 44100.0);
        ASSERT_TRUE (tempo.has_value()) << bpm;
        // At 120 BPM this allows 117.6 to 122.4, so a reading at half or double the tempo fails.
        EXPECT_NEAR (*tempo, bpm, bpm * 0.02) << bpm;
    }
}

TEST (TempoEstimator, TooShortSilentOrConstantGivesNoTempo)
{
    // Regular clicks are not enough on their own: 3.9 s is too short to give a tempo.
    EXPECT_FALSE (TempoEstimator::estimate (clicks (44100.0, 3.9, grid (120.0, 3.9)), 44100.0).has_value());
    EXPECT_FALSE (TempoEstimator::estimate (std::vector<float> (441000, 0.0f), 44100.0).has_value());
    EXPECT_FALSE (TempoEstimator::estimate (std::vector<float> (441000, 0.3f), 44100.0).has_value());
    EXPECT_FALSE (TempoEstimator::estimate (std::vector<float> (441000, 0.3f), 0.0).has_value());
}

class TempoEdgeRates : public ::testing::TestWithParam<double>
{
};

// A tempo just below 60 BPM peaks at the longest lag while the autocorrelation
// still rises beyond it; the estimate must stay at that lag instead of being
// pushed outside the searched range.
TEST_P (TempoEdgeRates, PeakAtTheLongestLagIsNotRefinedOutwards)
{
    const double rate = GetParam();
    // One frame is 512 samples. At 48 kHz that makes 5625 frames per minute, a longest lag of ceil
    // (93.75) = 94 and a click tempo of 5625 / 95.2, about 59.09 BPM.
    const double framesPerMinute = rate / 512.0 * 60.0;
    const double longestLag = std::ceil (framesPerMinute / 60.0);
    // The beat falls 1.2 frames beyond the longest lag: the smoothed onset
    // strength still correlates strongly at that lag and more so past it.
    const double bpm = framesPerMinute / (longestLag + 1.2);
    const auto x = clicks (rate, 30.0, grid (bpm, 30.0));
    const auto tempo = TempoEstimator::estimate (x, rate);
    ASSERT_TRUE (tempo.has_value());
    // The longest lag itself reads 5625 / 94, about 59.84 BPM at 48 kHz. An estimate refined
    // outwards would fall below that, towards 59.09.
    EXPECT_GE (*tempo, framesPerMinute / longestLag - 1.0e-9);
    EXPECT_LT (*tempo, 61.0);
}

INSTANTIATE_TEST_SUITE_P (SampleRates, TempoEdgeRates, ::testing::Values (48000.0, 96000.0, 192000.0));
