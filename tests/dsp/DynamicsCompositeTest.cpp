/*
 * Tests whole dynamics processors from outside, by feeding them seeded noise, impulses or steady
 * levels and comparing the result with a simple model: a delayed copy, the bare band splitter, a
 * second instance or the untouched input. The processors work in place, so the tests keep the
 * input apart from the buffers they pass in. They also carry state from one process call to the
 * next, which the release and ramp tests rely on.
 */
#include "DynamicsFiltersSignals.h"

#include "nq/dsp/dynamics/DizoStage.h"
#include "nq/dsp/dynamics/MultibandCompressor.h"
#include "nq/dsp/dynamics/TubeCompressor.h"
#include "nq/dsp/filters/BandSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace nq::dsp::dynamics;
namespace sig = nq::test::signals;

TEST (TubeCompressor, DryMixIsTheInputDelayedByThirtyFiveSamplesTimesTheOutput)
{
    TubeCompressor c;
    c.setMix (0.0f);
    c.setOutputDb (6.0f);
    c.setDriveDb (12.0f);
    c.prepare (48000.0, 100); // blocks are cut into chunks of 100
    ASSERT_EQ (c.getLatencySamples(), 35u);
    const auto input = sig::noise (1000);
    auto l = input, r = input;
    c.process (l, r);
    const float output = std::pow (10.0f, 0.05f * 6.0f);
    // The first 35 samples are the empty latency line; after that 6 dB of output gain is a factor
    // of about 1.995. The drive of 12 dB must leave no trace in the dry path, and the ten chunks
    // must join without a seam.
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_FLOAT_EQ (l[i], i < 35 ? 0.0f : input[i - 35] * output) << i;
}

TEST (TubeCompressor, WetImpulseLandsAtTheLatency)
{
    TubeCompressor c;
    c.prepare (48000.0, 512);
    auto l = sig::impulse (512, 0.01f), r = l;
    c.process (l, r);
    EXPECT_EQ (sig::indexOfPeak (l), 35u);
}

TEST (TubeCompressor, ReleaseSetsTheSlowFollowerFiveTimesLonger)
{
    // After a long loud passage the reduction is held by the slow follower:
    // with release 100 ms it decays with 500 ms, i.e. to 1/e after half a second.
    TubeCompressor c;
    c.setThresholdDb (-30.0f);
    c.setReleaseMs (100.0);
    c.prepare (48000.0, 480);
    std::vector<float> loud (4 * 48000, 0.5f), l = loud, r = loud;
    c.process (l, r);
    const float held = c.getCurrentGainReductionDb();
    // Makes sure there is a real reduction to decay from, so the ratio below means something.
    ASSERT_LT (held, -5.0f);
    std::vector<float> quiet (24000, 0.0f), ql = quiet, qr = quiet;
    c.process (ql, qr);
    // 24000 samples are 0.5 s, one time constant of the slow follower, which leaves about 0.368. A
    // decay of 100 ms would have fallen to about 0.007 by then.
    EXPECT_NEAR (c.getCurrentGainReductionDb() / held, std::exp (-1.0f), 0.03f);
}

// Sets the four bands to bypass, which leaves the compressor as a splitter and a sum, and prepares
// bare splitters to compare it with.
class MultibandFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (std::size_t b = 0; b < 4; ++b)
        {
            MultibandCompressor::Band band;
            band.bypass = true;
            band.makeupDb = 6.0f; // ignored while bypassed
            compressor.setBand (b, band);
        }
        compressor.prepare (48000.0);
        for (auto& s : splitter)
        {
            s.prepare (48000.0);
            // These have to match the crossovers the compressor uses by default, since the tests
            // expect equal bands.
            const float crossovers[] = { 120.0f, 1000.0f, 6000.0f };
            s.setCrossovers (crossovers);
        }
    }

    MultibandCompressor compressor;
    nq::dsp::filters::BandSplitter splitter[2];
};

TEST_F (MultibandFixture, BypassedBandsSumToTheSplitterBands)
{
    const auto input = sig::noise (1000, 0.9f);
    auto l = input, r = input;
    compressor.process (l, r);
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        // The splitter keeps filter state, so it is fed each sample once and in order, just as the
        // compressor was.
        const auto bands = splitter[0].processSample (input[i]);
        float sum = 0.0f;
        for (const float b : bands)
            sum += b;
        // Compared with a tolerance of a few float steps, as the order of the additions may round
        // differently. The solo test involves no sum and asks for exact equality.
        ASSERT_FLOAT_EQ (l[i], sum) << i;
    }
}

TEST_F (MultibandFixture, SoloedBandIsTheOnlyOneHeard)
{
    auto band = MultibandCompressor::Band {};
    // Bypass keeps the soloed band's level unchanged, so the output must equal the splitter's band
    // 2 itself.
    band.bypass = true;
    band.solo = true;
    compressor.setBand (2, band);
    const auto input = sig::noise (1000, 0.9f);
    auto l = input, r = input;
    compressor.process (l, r);
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (l[i], splitter[0].processSample (input[i])[2]) << i;
}

TEST (MultibandCompressor, SeparateKeyWithTheSameSignalBehavesLikeTheSelfKey)
{
    MultibandCompressor a, b;
    for (auto* m : { &a, &b })
    {
        MultibandCompressor::Band band;
        band.thresholdDb = -30.0f;
        band.ratio = 6.0f;
        for (std::size_t i = 0; i < 4; ++i)
            m->setBand (i, band);
        m->prepare (48000.0);
    }
    const auto input = sig::noise (2000, 0.9f);
    auto l1 = input, r1 = input, l2 = input, r2 = input;
    // The keys are copies of their own, because process overwrites l2 and r2 while it still reads
    // the key.
    const auto keyL = input, keyR = input;
    a.process (l1, r1);
    b.process (l2, r2, keyL, keyR);
    EXPECT_EQ (l1, l2);
    // Shows that the compressors were really working; two idle ones would agree as well.
    EXPECT_LT (a.getBandReductionDb (1), -1.0f);
    EXPECT_EQ (a.getBandReductionDb (1), b.getBandReductionDb (1));
}

TEST (DizoStage, AmountZeroNeverTouchesTheAudio)
{
    DizoStage d;
    d.prepare (48000.0);
    const auto input = sig::noise (4800);
    auto l = input, r = input;
    d.process (l, r);
    EXPECT_EQ (l, input);
    EXPECT_EQ (d.getBoostDb(), 0.0f);
}

TEST (DizoStage, SwitchingOffRampsOutOverTwentyMillisecondsThenGoesIdle)
{
    DizoStage d;
    d.setAmount (1.0f);
    d.prepare (48000.0);
    auto l = sig::noise (9600, 0.5f), r = sig::noise (9600, 0.5f, 2);
    d.process (l, r);
    d.setAmount (0.0f);
    // Shorter than this and the ramp would not reach zero on the last sample, which is checked
    // below.
    const auto input = sig::noise (960, 0.5f, 3); // exactly 20 ms
    auto a = input, b = input;
    d.process (a, b);
    EXPECT_NE (a[0], input[0]); // still processing while ramping
    EXPECT_EQ (a.back(), input.back()); // the last sample of the ramp has amount 0
    auto c = input, e = input;
    d.process (c, e);
    EXPECT_EQ (c, input);
    EXPECT_EQ (d.getBoostDb(), 0.0f);
}

TEST (DizoStage, BoostNeverExceedsEighteenDecibels)
{
    DizoStage d;
    d.setAmount (1.0f);
    d.prepare (48000.0);
    float largest = 0.0f;
    // 200 blocks of 10 ms form four rounds of 50 ms loud and 450 ms quiet. The seeds 1 to 200 and
    // 500 to 699 do not overlap, so left and right differ.
    for (std::uint32_t block = 0; block < 200; ++block)
    {
        // Loud bursts followed by long quiet passages make the largest lift.
        const float level = block % 50 < 5 ? 1.0f : 0.01f;
        auto l = sig::noise (480, level, block + 1), r = sig::noise (480, level, block + 500);
        d.process (l, r);
        ASSERT_TRUE (sig::allFinite (l));
        largest = std::max (largest, d.getBoostDb());
    }
    // The lower bound proves that a lift took place; without it a stage that did nothing would
    // pass the ceiling test.
    EXPECT_GT (largest, 6.0f);
    EXPECT_LE (largest, 18.0f + 1.0e-4f);
}
} // namespace
