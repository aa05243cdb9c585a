/*
 * Drives the limiters with synthetic signals and compares the output with values worked out by
 * hand or by a slow brute-force model. Settings go in first, prepare then fixes the rate and
 * look-ahead, and process overwrites the two channel buffers in place. The checks read those
 * buffers along with the reported latency and the gain reduction, which is 0 dB at rest and
 * negative while limiting.
 */
#include "DynamicsFiltersSignals.h"

#include "nq/dsp/dynamics/EnvelopeFollower.h"
#include "nq/dsp/dynamics/Limiter.h"
#include "nq/dsp/dynamics/PeakWindowLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using namespace nq::dsp::dynamics;
namespace sig = nq::test::signals;

struct CeilingCase
{
    float ceilingDb;
    double lookaheadMs;
    bool truePeak;
    bool autoRelease;
};

TEST (Limiter, OutputNeverExceedsTheCeiling)
{
    const CeilingCase cases[] = { { 0.0f, 5.0, false, false },
                                  { -1.0f, 5.0, true, false },
                                  { -6.0f, 0.0, false, false },
                                  { -0.3f, 1.5, true, true },
                                  { -3.0f, 10.0, false, true } };
    for (const auto& c : cases)
    {
        Limiter limiter;
        limiter.setCeilingDb (c.ceilingDb);
        limiter.setReleaseMs (50.0);
        limiter.setTruePeak (c.truePeak);
        limiter.setAutoRelease (c.autoRelease);
        limiter.prepare (48000.0, c.lookaheadMs);
        const float ceiling = std::pow (10.0f, 0.05f * c.ceilingDb);
        // One limiter runs through all 20 blocks, so its gain and delay state must carry across
        // the block edges without letting a peak slip through.
        for (std::uint32_t block = 0; block < 20; ++block)
        {
            auto l = sig::noise (512, 4.0f, block + 1), r = sig::noise (512, 3.0f, block + 100);
            limiter.process (l, r);
            ASSERT_LE (sig::peak (l), ceiling) << "ceiling " << c.ceilingDb << " block " << block;
            ASSERT_LE (sig::peak (r), ceiling) << "ceiling " << c.ceilingDb << " block " << block;
        }
        EXPECT_LT (limiter.getCurrentGainReductionDb(), 0.0f);
    }
}

TEST (Limiter, SpikeIsDelayedByTheLookaheadAndTheGainFallsBeforeIt)
{
    Limiter limiter;
    limiter.prepare (48000.0, 5.0);
    ASSERT_EQ (limiter.getLatencySamples(), 240u);
    std::vector<float> l (2000, 0.5f), r (2000, 0.5f);
    // A sample of 2.0 needs a gain of 0.5 to meet the default ceiling of 1.0. With 240 samples of
    // delay it leaves at index 1240, while output 999 is still input 759.
    l[1000] = 2.0f;
    limiter.process (l, r);
    EXPECT_LE (sig::peak (l), 1.0f);
    EXPECT_NEAR (l[1240], 1.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (l[999], 0.5f); // the window has not reached the spike yet
    EXPECT_LT (l[1100], 0.5f - 1.0e-3f); // the gain ramps down well ahead of it
    EXPECT_LT (l[1239], l[1100]);
}

TEST (Limiter, ImpulsePeakLandsAtTheReportedLatency)
{
    for (const double ms : { 0.0, 1.0, 5.0 })
    {
        Limiter limiter;
        limiter.prepare (44100.0, ms);
        auto l = sig::impulse (1024, 0.5f), r = sig::impulse (1024, 0.5f);
        limiter.process (l, r);
        EXPECT_EQ (sig::indexOfPeak (l), limiter.getLatencySamples());
        EXPECT_FLOAT_EQ (l[limiter.getLatencySamples()], 0.5f);
    }
}

TEST (Limiter, NoLookaheadLimitsEachSampleByTheGuardAlone)
{
    Limiter limiter;
    limiter.setCeilingDb (-6.0f);
    limiter.prepare (48000.0, 0.0);
    EXPECT_EQ (limiter.getLatencySamples(), 0u);
    // With no look-ahead the 0.9 cannot lower the gain of the 0.1 before it, so the first sample
    // must pass unchanged.
    std::vector<float> l { 0.1f, 0.9f, -0.9f, 0.2f }, r { 0.0f, 0.0f, 0.0f, 0.0f };
    limiter.process (l, r);
    const float ceiling = std::pow (10.0f, -0.3f);
    EXPECT_FLOAT_EQ (l[0], 0.1f);
    EXPECT_NEAR (std::abs (l[1]), ceiling, 1.0e-6f);
    EXPECT_NEAR (std::abs (l[2]), ceiling, 1.0e-6f);
}

TEST (Limiter, CeilingAtMinusHundredSilencesEverything)
{
    Limiter limiter;
    limiter.setCeilingDb (-100.0f);
    limiter.prepare (48000.0, 2.0);
    auto l = sig::noise (1024), r = sig::noise (1024, 1.0f, 9);
    limiter.process (l, r);
    // Plain conversion of -100 dB gives a gain of 0.00001, which would leave a faint signal. Exact
    // zeros show that -100 is treated as silence.
    EXPECT_EQ (sig::peak (l), 0.0f);
    EXPECT_EQ (sig::peak (r), 0.0f);
    EXPECT_EQ (limiter.getCurrentGainReductionDb(), -100.0f);

    // An empty block is accepted and puts the reading back to 0 dB, although the block before it
    // ended at -100.
    std::vector<float> none;
    limiter.process (none, none);
    EXPECT_EQ (limiter.getCurrentGainReductionDb(), 0.0f);
}

TEST (Limiter, TruePeakCatchesAnInterSamplePeak)
{
    // A quarter-rate sine at 45 degrees: every sample is 0.707, the wave peaks at 1.
    const auto wave = sig::sine (12000.0, 48000.0, 4800, 1.0f, std::numbers::pi / 4.0);
    for (const bool truePeak : { false, true })
    {
        Limiter limiter;
        limiter.setCeilingDb (-1.0f);
        limiter.setTruePeak (truePeak);
        limiter.prepare (48000.0, 1.0);
        auto l = wave, r = wave;
        limiter.process (l, r);
        // The -1 dB ceiling is about 0.891. Samples of 0.707 stay below it, so a limiter that
        // looks at samples alone does nothing, while the wave between them reaches 1.0.
        if (truePeak)
            EXPECT_LT (limiter.getCurrentGainReductionDb(), -1.0f);
        else
            EXPECT_EQ (limiter.getCurrentGainReductionDb(), 0.0f);
    }
}

TEST (Limiter, AutomaticReleaseHoldsTheReductionAfterALongOverload)
{
    float reduction[2] = {};
    for (const bool autoRelease : { false, true })
    {
        Limiter limiter;
        limiter.setReleaseMs (20.0);
        limiter.setAutoRelease (autoRelease);
        limiter.prepare (48000.0, 1.0);
        // One second of overload is followed by 9600 quiet samples, which is 200 ms or ten time
        // constants of the 20 ms release.
        std::vector<float> loud (48000, 2.0f), quiet (9600, 0.1f);
        auto l = loud, r = loud;
        limiter.process (l, r);
        l = quiet;
        r = quiet;
        limiter.process (l, r);
        reduction[autoRelease ? 1 : 0] = limiter.getCurrentGainReductionDb();
    }
    EXPECT_GT (reduction[0], -0.01f); // 200 ms after: the 20 ms release has recovered
    EXPECT_LT (reduction[1], -1.0f); // the 800 ms follower still holds
}

TEST (PeakWindowLimiter, MatchesTheSingleFollowerFormAndKeepsThePeakWindow)
{
    PeakWindowLimiter limiter;
    limiter.setCeilingDb (-3.0f);
    limiter.setReleaseMs (30.0);
    EXPECT_EQ (limiter.peakInWindow(), 0.0f); // empty before prepare
    limiter.prepare (48000.0, 1.0);
    const std::size_t latency = limiter.getLatencySamples();
    ASSERT_EQ (latency, 48u);

    EnvelopeFollower reference;
    reference.prepare (48000.0);
    reference.setAttackMs (0.0);
    reference.setReleaseMs (30.0);
    const float ceiling = std::pow (10.0f, -3.0f / 20.0f);

    const auto input = sig::noise (4000, 2.0f, 5);
    auto l = input, r = input;
    limiter.process (l, r);
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        float windowPeak = 0.0f;
        // The window is the current input and the 48 before it, 49 values in all, so the delayed
        // sample is still inside it. Near the start the lower bound is held at 0, because the
        // unsigned subtraction would wrap.
        for (std::size_t k = i + 1 > latency + 1 ? i - latency : 0; k <= i; ++k)
            windowPeak = std::max (windowPeak, std::abs (input[k]));
        // The target is a fraction, not decibels: a ceiling of 0.708 and a window peak of 1.416
        // give 0.5. With zero attack the follower never lies below its target, which keeps the
        // delayed sample under the ceiling.
        const float target = windowPeak > ceiling ? 1.0f - ceiling / windowPeak : 0.0f;
        const float rr = reference.processSample (target);
        const float delayed = i >= latency ? input[i - latency] : 0.0f;
        ASSERT_EQ (l[i], delayed * (1.0f - rr)) << i;
        ASSERT_LE (std::abs (l[i]), ceiling * 1.000001f);
    }
    float last = 0.0f;
    for (std::size_t k = input.size() - latency - 1; k < input.size(); ++k)
        last = std::max (last, std::abs (input[k]));
    EXPECT_EQ (limiter.peakInWindow(), last);
    limiter.reset();
    EXPECT_EQ (limiter.peakInWindow(), 0.0f);
    EXPECT_EQ (limiter.getCurrentGainReductionDb(), 0.0f);
}
} // namespace
