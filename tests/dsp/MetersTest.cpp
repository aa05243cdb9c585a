/*
 * Checks the true peak and loudness meters against tones whose readings can be worked out
 * beforehand. Audio goes in through process; the loudness meter gathers it in blocks of a tenth of
 * a second, from which its momentary, short-term and integrated readings come. Readings without a
 * usable block stay at -100. The tones are long or short on purpose, to fill or not fill the
 * windows and gates.
 */
#include "nq/dsp/analysis/LoudnessMeter.h"
#include "nq/dsp/analysis/TruePeakMeter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

using nq::dsp::analysis::LoudnessMeter;
using nq::dsp::analysis::TruePeakMeter;

namespace
{
// The level is that of the peak, not of the rms: -20 gives an amplitude of 0.1.
std::vector<float> sine (std::size_t n, double hz, double rate, double dbfs)
{
    const double amplitude = std::pow (10.0, dbfs / 20.0);
    std::vector<float> x (n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (i) / rate));
    return x;
}
} // namespace

TEST (TruePeakMeter, PhaseTwoIsTheHalfwayInterpolator)
{
    const TruePeakMeter meter;
    // The halfway point lies evenly between its neighbours, so the coefficients mirror each other.
    // They add up to 1, which keeps a constant signal at its level.
    const std::array<float, 12> expected { -0.000985f, 0.010350f,  -0.033673f, 0.080066f,  -0.180966f, 0.625208f,
                                           0.625208f,  -0.180966f, 0.080066f,  -0.033673f, 0.010350f,  -0.000985f };
    for (std::size_t k = 0; k < 12; ++k)
        EXPECT_NEAR (meter.coefficient (2, k), expected[k], 1.0e-6f) << k;
    for (std::size_t k = 0; k < 12; ++k)
        EXPECT_NEAR (meter.coefficient (0, k), k == 6 ? 1.0f : 0.0f, 1.0e-6f) << k;
}

TEST (TruePeakMeter, FindsTheInterSamplePeakOfAQuarterRateSine)
{
    // fs/4 sampled at ±45°: every sample is 0.7071 but the wave peaks at 1.
    TruePeakMeter meter;
    std::vector<float> x (200);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] =
            static_cast<float> (std::sin (std::numbers::pi / 2.0 * static_cast<double> (i) + std::numbers::pi / 4.0));
    // With the phase 2 coefficients, the point between two equal samples comes to about 0.995.
    EXPECT_NEAR (meter.process (x), 1.0f, 0.02f);
    meter.reset();
    EXPECT_EQ (meter.process ({}), 0.0f);
    const float nan = std::nanf ("");
    EXPECT_FALSE (std::isnan (meter.processSample (nan)));
}

TEST (LoudnessMeter, BlockLengthIsATenthOfASecond)
{
    LoudnessMeter meter;
    // 5 Hz would make half a sample; the length must still be at least 1.
    for (const auto& [rate, length] : { std::pair { 48000.0, 4800u }, std::pair { 44100.0, 4410u },
                                        std::pair { 96000.0, 9600u }, std::pair { 5.0, 1u } })
    {
        meter.prepare (rate);
        EXPECT_EQ (meter.getBlockLength(), length) << rate;
    }
}

TEST (LoudnessMeter, CalibrationSineReadsMinusTwentyLufs)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        LoudnessMeter meter;
        meter.prepare (rate);
        // Five seconds fill the three-second short-term window at every rate.
        const auto x = sine (static_cast<std::size_t> (rate * 5.0), 997.0, rate, -20.0);
        meter.process (x, x);
        // Each channel has a mean square of 0.005; the two add up to 0.01, which is -20 dB. At 997
        // Hz the gain of the weighting filter and the fixed offset of the loudness formula cancel.
        EXPECT_NEAR (meter.getMomentaryLufs(), -20.0f, 0.1f) << rate;
        EXPECT_NEAR (meter.getShortTermLufs(), -20.0f, 0.1f) << rate;
        EXPECT_NEAR (meter.getIntegratedLufs(), -20.0f, 0.1f) << rate;
        EXPECT_NEAR (meter.getTruePeakDb(), -20.0f, 0.1f) << rate;
    }
}

TEST (LoudnessMeter, SilenceAndTheFirstBlocksReadMinusHundred)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    EXPECT_EQ (meter.getMomentaryLufs(), -100.0f);
    const std::vector<float> silence (48000, 0.0f);
    meter.process (silence, silence);
    EXPECT_EQ (meter.getMomentaryLufs(), -100.0f);
    EXPECT_EQ (meter.getShortTermLufs(), -100.0f);
    EXPECT_EQ (meter.getIntegratedLufs(), -100.0f);
    EXPECT_EQ (meter.getTruePeakDb(), -100.0f);

    meter.reset();
    const auto tone = sine (3 * 4800, 997.0, 48000.0, -20.0);
    meter.process (tone, tone);
    // Three blocks: momentary averages what exists, no gating block yet.
    EXPECT_NEAR (meter.getMomentaryLufs(), -20.0f, 0.2f);
    EXPECT_EQ (meter.getIntegratedLufs(), -100.0f);
}

TEST (LoudnessMeter, RelativeGateKeepsTheLoudPassage)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    const auto loud = sine (48000 * 10, 997.0, 48000.0, -20.0);
    const auto quiet = sine (48000 * 40, 997.0, 48000.0, -45.0);
    meter.process (loud, loud);
    meter.process (quiet, quiet);
    // Without the gate the average would be near -27. The relative gate, 10 below that at about
    // -37, drops the passage at -45.
    EXPECT_NEAR (meter.getIntegratedLufs(), -20.0f, 0.6f);
    EXPECT_NEAR (meter.getShortTermLufs(), -45.0f, 0.1f);
    const auto inaudible = sine (48000 * 2, 997.0, 48000.0, -80.0);
    LoudnessMeter gated;
    gated.prepare (48000.0);
    gated.process (inaudible, inaudible);
    // At -80 the tone is below the absolute gate of -70, so nothing is integrated, while the
    // momentary value is not gated.
    EXPECT_EQ (gated.getIntegratedLufs(), -100.0f);
    EXPECT_NEAR (gated.getMomentaryLufs(), -80.0f, 0.2f);
}

TEST (LoudnessMeter, FullScaleSampleGivesTruePeakOfAtLeastZeroDb)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    std::vector<float> x (100, 0.0f);
    x[50] = 1.0f;
    // 100 samples do not complete a loudness block, yet the true peak must already show.
    meter.process (x, x);
    EXPECT_GE (meter.getTruePeakDb(), -1.0e-4f);
    EXPECT_LT (meter.getTruePeakDb(), 0.5f);
}
