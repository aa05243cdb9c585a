/*
 * Checks the oversampler from single half-band stage to full round trip. The stage tests design a
 * filter directly and compare its size and delay with worked values. The others prepare an
 * oversampler, call upsample on a block of host samples, then let downsample turn the inner
 * samples back into as many host samples. The inner samples stay in a buffer that upsample returns
 * as a writable view, so a test can ignore them, compare them or overwrite them between the two
 * calls. Filter state carries over from block to block until reset.
 */
#include "nq/dsp/nonlinear/Oversampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

using nq::dsp::nonlinear::Oversampler;

// Kaiser's formulas agree with this table. At 90 dB, beta is 0.1102 x (90 - 8.7) = 8.95926. The
// order is about (90 - 7.95) / (14.36 x 0.1) = 57.1, and the next multiple of four is 60, hence 61
// taps and a delay of 60 / 4 = 15 samples at the low rate.
TEST (Oversampler, StageDesignFollowsTheKaiserTable)
{
    struct Case
    {
        double attenuation, width;
        int delay;
        double beta;
    };
    for (const auto& c : std::vector<Case> {
             { 90, 0.1, 15, 8.95926 }, { 90, 0.25, 6, 8.95926 }, { 60, 0.1, 10, 5.65326 }, { 60, 0.25, 4, 5.65326 } })
    {
        Oversampler::HalfBandStage stage;
        stage.design (c.width, c.attenuation);
        EXPECT_EQ (stage.getDelayLowRate(), c.delay) << c.attenuation << " dB, width " << c.width;
        EXPECT_EQ (4 * stage.getDelayLowRate() + 1, 4 * c.delay + 1);
        // In a half-band filter the taps at even offsets from the centre are zero, apart from the
        // centre itself. With 61 taps that leaves 30 at odd offsets, twice the delay of 15.
        EXPECT_EQ (stage.getCoefficients().size(), static_cast<std::size_t> (2 * c.delay));
        EXPECT_NEAR (Oversampler::kaiserBeta (c.attenuation), c.beta, 1e-5);
    }
}

TEST (Oversampler, StageCountFollowsTheHalvings)
{
    // Each stage doubles the rate, so the count is the base-two logarithm of the factor, and
    // factor 1 needs no stage.
    for (auto [factor, stages] : std::vector<std::pair<int, int>> { { 1, 0 }, { 2, 1 }, { 4, 2 }, { 8, 3 } })
    {
        Oversampler o;
        o.prepare (factor, 64, 90.0);
        EXPECT_EQ (o.getNumStages(), stages);
        EXPECT_EQ (o.getFactor(), factor);
    }
}

namespace
{
/** Runs an impulse (or a constant) round trip through the oversampler in blocks of 32. */
std::vector<float> roundTrip (Oversampler& o, std::vector<float> input)
{
    // The view that upsample returns is dropped here, because downsample reads the same inner
    // samples from the oversampler itself. The two calls must therefore alternate, with equal
    // block lengths. The last block may be shorter than 32.
    std::vector<float> output (input.size());
    for (std::size_t start = 0; start < input.size(); start += 32)
    {
        const auto n = std::min<std::size_t> (32, input.size() - start);
        o.upsample ({ input.data() + start, n });
        o.downsample ({ output.data() + start, n });
    }
    return output;
}
} // namespace

TEST (Oversampler, ImpulsePeaksAtTheLatencyAndDcPassesUnchanged)
{
    struct Case
    {
        int factor;
        double attenuation;
        int latency;
    };
    // A stage delays by its low-rate delay once going up and once coming down. At 90 dB the delays
    // are 15, 6 and 6 samples at one, two and four times the host rate, so the round trips add 30,
    // 12 / 2 = 6 and 12 / 4 = 3 host samples: 30, 36 and 39 in all. At 60 dB the same sum is 20 +
    // 4 + 2.
    for (const auto& c :
         std::vector<Case> { { 2, 90, 30 }, { 4, 90, 36 }, { 8, 90, 39 }, { 2, 60, 20 }, { 4, 60, 24 }, { 8, 60, 26 } })
    {
        SCOPED_TRACE (testing::Message() << "factor " << c.factor << ", " << c.attenuation << " dB");
        Oversampler o;
        o.prepare (c.factor, 32, c.attenuation);
        EXPECT_EQ (o.getLatencySamples(), c.latency);

        std::vector<float> impulse (256, 0.0f);
        impulse[0] = 1.0f;
        const auto response = roundTrip (o, impulse);
        // Compares magnitudes, so that a large negative sample would count as the peak too.
        const auto peak = std::max_element (response.begin(), response.end(),
                                            [] (float a, float b) { return std::abs (a) < std::abs (b); });
        if (c.attenuation == 90.0 || c.factor == 2)
            EXPECT_EQ (peak - response.begin(), c.latency);
        else
            EXPECT_NEAR (static_cast<double> (peak - response.begin()), c.latency, 1.0);

        // Clears what the impulse left in the filters, so the constant starts from silence. The
        // last of its 512 samples comes long after the latency of at most 39, when the output has
        // settled.
        o.reset();
        const auto dc = roundTrip (o, std::vector<float> (512, 1.0f));
        // 0.02 % at 90 dB; the 60 dB design's pass-band ripple allows about 0.05 %.
        EXPECT_NEAR (dc.back(), 1.0, c.attenuation == 90.0 ? 2e-4 : 1e-3);
    }
}

TEST (Oversampler, FactorOneCopiesAndSilenceStaysSilent)
{
    Oversampler o;
    o.prepare (1, 16, 90.0);
    EXPECT_EQ (o.getLatencySamples(), 0);
    std::vector<float> input { 0.5f, -0.25f, 1.0f, 0.0f };
    const auto up = o.upsample (input);
    ASSERT_EQ (up.size(), input.size());
    EXPECT_TRUE (std::equal (up.begin(), up.end(), input.begin()));
    std::vector<float> output (4);
    o.downsample (output);
    EXPECT_EQ (output, input);

    Oversampler eight;
    eight.prepare (8, 16, 60.0);
    eight.reset();
    const auto silent = roundTrip (eight, std::vector<float> (64, 0.0f));
    // Exact zeros are expected, not merely small values: filtering silence from a cleared state
    // must add nothing.
    EXPECT_TRUE (std::all_of (silent.begin(), silent.end(), [] (float v) { return v == 0.0f; }));
}

TEST (Oversampler, FirstUpsampledSampleIsTheInputDelayedByTheStageDelay)
{
    Oversampler::HalfBandStage stage;
    stage.design (0.1, 90.0);
    const int d = stage.getDelayLowRate();
    std::vector<float> input (64);
    // The ramp starts at 1, so no input sample can be mistaken for the zeros that come out before
    // the delay has passed.
    std::iota (input.begin(), input.end(), 1.0f);
    for (std::size_t n = 0; n < input.size(); ++n)
    {
        float first = 0.0f, second = 0.0f;
        stage.upsample (input[n], first, second);
        // The first of each output pair meets just the centre tap and is a pure delay, hence the
        // exact comparison. With a delay of 15, the outputs for n = 0 to 14 are zero and n = 15
        // gives input[0].
        EXPECT_EQ (first, n >= static_cast<std::size_t> (d) ? input[n - static_cast<std::size_t> (d)] : 0.0f);
    }
}

namespace
{
/** The level in dB at the host rate of a unit tone made at four times 48 kHz and brought down. */
double levelBroughtDownDb (double hz, double hostStageWidth)
{
    constexpr int factor = 4, block = 64;
    constexpr double inner = factor * 48000.0;
    Oversampler o;
    o.prepare (factor, block, 90.0, hostStageWidth);
    std::vector<float> host (block, 0.0f), output;
    std::size_t n = 0;
    for (int b = 0; b < 64; ++b)
    {
        // This call serves to obtain the 256 inner samples, which are then overwritten with the
        // tone. What host holds, silence at first and the previous output later, does not reach
        // the result. The counter n runs on across blocks to keep the phase continuous.
        auto up = o.upsample (host);
        for (auto& x : up)
            x = static_cast<float> (std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (n++) / inner));
        o.downsample (host);
        output.insert (output.end(), host.begin(), host.end());
    }
    // From the power of the settled second half, so the sampling phase counts for nothing.
    double power = 0.0;
    for (std::size_t i = output.size() / 2; i < output.size(); ++i)
        power += static_cast<double> (output[i]) * output[i];
    // A unit sine has a mean square of one half, so doubling the mean puts it at 0 dB. The floor
    // of 1e-24 keeps the logarithm finite at -240 dB.
    return 10.0 * std::log10 (std::max (2.0 * power / static_cast<double> (output.size() / 2), 1e-24));
}
} // namespace

TEST (Oversampler, ANarrowStageNextToTheHostRateStopsWhatLiesJustAboveTheHostsNyquist)
{
    // A clipped 1490 Hz tone's 17th harmonic, 25.33 kHz, folds to 22.67 kHz on the way down to 48 kHz:
    // the standard stage lets much of it through, the narrow one stops it far better. From 25.9 kHz
    // the narrow one stops everything, and a tone well inside the band passes unchanged.
    const double standard = levelBroughtDownDb (25330.0, Oversampler::standardHostStageWidth);
    // A width of 0.04 is a share of the stage's upper rate: 0.04 x 96 kHz = 3.84 kHz centred on 24
    // kHz, or 22.08 to 25.92 kHz. The 25.33 kHz tone lies inside that slope, so it is compared
    // with the standard stage, whereas 27 kHz lies beyond it and must meet a fixed limit.
    const double narrow = levelBroughtDownDb (25330.0, 0.04);
    EXPECT_GT (standard, -30.0);
    EXPECT_LT (narrow, standard - 20.0);
    EXPECT_LT (levelBroughtDownDb (27000.0, 0.04), -85.0);
    EXPECT_NEAR (levelBroughtDownDb (15000.0, 0.04), 0.0, 0.01);
}
