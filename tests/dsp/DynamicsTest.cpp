/*
 * Checks the building blocks of the compressor first (gain curve, envelope follower, sliding
 * maximum) and then the compressor itself. The blocks are compared with hand-worked figures or
 * brute-force scans, and the compressor with a small sample-by-sample model that shares the
 * follower's coefficients. Many comparisons are exact, so even a harmless-looking reordering of
 * float arithmetic can make them fail. Later cases cover delay, make-up, mix and the detector's
 * high-pass, including settings changed while the processor is running.
 */
#include "DynamicsFiltersSignals.h"

#include "nq/dsp/dynamics/Compressor.h"
#include "nq/dsp/dynamics/EnvelopeFollower.h"
#include "nq/dsp/dynamics/GainComputer.h"
#include "nq/dsp/dynamics/SlidingMaximum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace nq::dsp::dynamics;
namespace sig = nq::test::signals;

struct CurvePoint
{
    float threshold, ratio, knee, level, expected;
};

TEST (GainComputer, SoftKneeCurvePassesThroughItsFigures)
{
    // With ratio 4 the slope is 1/4 - 1 = -0.75. At the threshold the 6 dB knee gives 3 * (3 *
    // -0.75) / 12 = -0.5625. At the knee's upper edge, 3 dB over, it gives 6 * (6 * -0.75) / 12 =
    // -2.25, the same as the straight line, so the curve has no step there.
    const CurvePoint points[] = {
        { -18.0f, 4.0f, 6.0f, -21.0f, 0.0f },   { -18.0f, 4.0f, 6.0f, -18.0f, -0.5625f },
        { -18.0f, 4.0f, 6.0f, -15.0f, -2.25f }, { -18.0f, 4.0f, 6.0f, -6.0f, -9.0f },
        { -18.0f, 1.0f, 6.0f, 0.0f, 0.0f },     { -18.0f, 0.5f, 6.0f, 0.0f, 0.0f }, // ratio below 1 is 1
        { -18.0f, 4.0f, -3.0f, -18.0f, 0.0f },  { -18.0f, 4.0f, -3.0f, -17.0f, -0.75f }, // negative knee is hard
        { -10.0f, 2.0f, 0.0f, 0.0f, -5.0f },    { -10.0f, 2.0f, 0.0f, -10.0f, 0.0f },
    };
    for (const auto& p : points)
    {
        GainComputer c;
        c.setThresholdDb (p.threshold);
        c.setRatio (p.ratio);
        c.setKneeDb (p.knee);
        EXPECT_NEAR (c.computeGainReductionDb (p.level), p.expected, 1.0e-5f)
            << "threshold " << p.threshold << " ratio " << p.ratio << " knee " << p.knee << " level " << p.level;
    }
}

TEST (GainComputer, RatioThatIsNotANumberCountsAsOne)
{
    GainComputer c;
    c.setRatio (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (c.getRatio(), 1.0f);
    EXPECT_EQ (c.computeGainReductionDb (0.0f), 0.0f);
}

TEST (EnvelopeFollower, AttackTimeConstantReachesOneMinusOneOverE)
{
    EnvelopeFollower f;
    f.setAttackMs (10.0);
    f.prepare (48000.0);
    // The coefficient is exp(-1 / samples), with 10 ms at 48 kHz making 480 samples. After that
    // many steps towards 1.0 the follower stands at 1 - 1/e, about 0.632.
    EXPECT_FLOAT_EQ (f.coefficientForTime (10.0), static_cast<float> (std::exp (-1.0 / 480.0)));
    float v = 0.0f;
    for (int i = 0; i < 480; ++i)
        v = f.processSample (1.0f);
    EXPECT_NEAR (v, 1.0 - std::exp (-1.0), 2.0e-4);

    // The release side falls with its own constant: 100 ms at 48 kHz is 4800 samples.
    f.setReleaseMs (100.0);
    // A hundred attack constants bring the value back to practically 1.0, so the fall that follows
    // can be compared with 1/e directly. The release time was set after prepare and must take
    // effect without a second prepare.
    for (int i = 0; i < 48000; ++i)
        f.processSample (1.0f);
    for (int i = 0; i < 4800; ++i)
        v = f.processSample (0.0f);
    EXPECT_NEAR (v, std::exp (-1.0), 2.0e-3);
}

TEST (EnvelopeFollower, ZeroOrNegativeTimeJumpsToTheInput)
{
    for (const double ms : { 0.0, -5.0 })
    {
        EnvelopeFollower f;
        f.setAttackMs (ms);
        f.setReleaseMs (ms);
        f.prepare (44100.0);
        EXPECT_EQ (f.processSample (0.7f), 0.7f);
        EXPECT_EQ (f.processSample (0.2f), 0.2f);
    }
}

TEST (SlidingMaximum, ReturnsTheWindowMaximumOfItsFigures)
{
    SlidingMaximum m;
    m.prepare (2);
    // With a window of two, the 5 is still present when 3 arrives but has left when 4 does, so the
    // answer drops to 4.
    EXPECT_EQ (m.push (5.0f), 5.0f);
    EXPECT_EQ (m.push (3.0f), 5.0f);
    EXPECT_EQ (m.push (4.0f), 4.0f);

    // A length of 0 behaves like 1: the window holds just the newest value, and even a negative
    // one is returned as it is.
    for (const std::size_t length : { 0u, 1u })
    {
        SlidingMaximum one;
        one.prepare (length);
        for (const float x : { 3.0f, 1.0f, 2.0f, -1.0f })
            EXPECT_EQ (one.push (x), x);
    }
}

TEST (SlidingMaximum, AgreesWithABruteForceScanOnNoise)
{
    const auto input = sig::noise (5000);
    for (const std::size_t length : { 2u, 7u, 64u, 241u })
    {
        SlidingMaximum m;
        m.prepare (length);
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            // For length 7 at index 10 the scan starts at 4 and covers seven values. Until the
            // window is full it starts at 0, which also keeps the unsigned subtraction from
            // wrapping.
            const std::size_t first = i + 1 >= length ? i + 1 - length : 0;
            const float expected = *std::max_element (input.begin() + static_cast<long> (first),
                                                      input.begin() + static_cast<long> (i) + 1);
            ASSERT_EQ (m.push (input[i]), expected) << "length " << length << " at " << i;
        }
        m.reset();
        // A negative value shows that reset leaves nothing behind, as a leftover 0 would win over
        // -2.
        EXPECT_EQ (m.push (-2.0f), -2.0f);
    }
}

/** The plain soft-knee compressor the product plug-ins were written against. */
struct PlainCompressor
{
    float threshold = -18.0f, ratio = 4.0f, knee = 6.0f, makeup = 1.0f;
    // The smoothed value is the reduction in decibels with a positive sign. It carries over from
    // sample to sample and is the model's sole running state.
    float attackC = 0.0f, releaseC = 0.0f, value = 0.0f;

    void process (std::vector<float>& l, std::vector<float>& r)
    {
        for (std::size_t i = 0; i < l.size(); ++i)
        {
            // The louder channel sets the level for both, and one gain is applied to the pair, so
            // the balance between left and right does not shift.
            const float p = std::max (std::abs (l[i]), std::abs (r[i]));
            // Silence is mapped to -100 dB, since its logarithm would be minus infinity. Quieter
            // signals are held at the same floor.
            const float level = p > 0.0f ? std::max (20.0f * std::log10 (p), -100.0f) : -100.0f;
            const float over = level - threshold, half = 0.5f * knee, slope = 1.0f / ratio - 1.0f;
            float change = 0.0f;
            if (over <= -half)
                change = 0.0f;
            else if (over < half && knee > 0.0f)
                change = (over + half) * ((over + half) * slope) / (knee + knee);
            else
                change = over * slope;
            const float target = -change;
            // A growing reduction uses the attack coefficient, and a shrinking or equal one the
            // release. A coefficient of 0 jumps straight to the target.
            const float c = target > value ? attackC : releaseC;
            // Keep this form of the sum. A rearranged version such as target + c * (value -
            // target) is equal on paper but can round differently and break the exact comparison.
            value = (1.0f - c) * target + c * value;
            // A reduction of 100 dB or more becomes true silence instead of a tiny gain.
            const float g = value < 100.0f ? std::pow (10.0f, -0.05f * value) * makeup : 0.0f;
            l[i] *= g;
            r[i] *= g;
        }
    }
};

TEST (Compressor, SampleRateOnlyFormMatchesThePlainCompressorExactly)
{
    struct Setting
    {
        float threshold, ratio, knee, makeupDb;
        double attackMs, releaseMs;
    };
    const Setting settings[] = { { -18.0f, 4.0f, 6.0f, 0.0f, 10.0, 100.0 },
                                 { -30.0f, 10.0f, 0.0f, 6.0f, 0.0, 50.0 },
                                 { -6.0f, 2.0f, 12.0f, -3.0f, 1.0, 0.0 } };
    for (const auto& s : settings)
    {
        Compressor c;
        c.setThresholdDb (s.threshold);
        c.setRatio (s.ratio);
        c.setKneeDb (s.knee);
        c.setAttackMs (s.attackMs);
        c.setReleaseMs (s.releaseMs);
        c.setMakeupGainDb (s.makeupDb);
        c.prepare (48000.0);

        // This follower processes no audio. It is prepared at the same rate so that its time
        // conversion yields the very coefficients the model needs.
        EnvelopeFollower reference;
        reference.prepare (48000.0);
        PlainCompressor plain { s.threshold,
                                s.ratio,
                                s.knee,
                                std::pow (10.0f, 0.05f * s.makeupDb),
                                reference.coefficientForTime (s.attackMs),
                                reference.coefficientForTime (s.releaseMs) };

        auto l = sig::noise (4096, 1.0f, 3), r = sig::noise (4096, 0.5f, 4);
        auto pl = l, pr = r;
        c.process (l, r);
        plain.process (pl, pr);
        ASSERT_EQ (l, pl);
        ASSERT_EQ (r, pr);
        // The compressor reports reduction as a negative number while the model stores it as
        // positive, hence the sign change.
        EXPECT_FLOAT_EQ (c.getCurrentGainReductionDb(), -plain.value);
    }
}

TEST (Compressor, SilenceGivesNoReduction)
{
    Compressor c;
    c.prepare (48000.0);
    std::vector<float> l (512, 0.0f), r (512, 0.0f);
    c.process (l, r);
    EXPECT_EQ (c.getCurrentGainReductionDb(), 0.0f);
}

TEST (Compressor, AutomaticMakeupIsHalfTheReductionAtFullScale)
{
    Compressor c;
    EXPECT_EQ (c.getAutoMakeupDb(), 0.0f);
    c.setAutoMakeup (true);
    // The default curve takes 18 * 0.75 = 13.5 dB off a full-scale signal, and half of that is
    // 6.75. The option has to be switched on, as the reading is 0 before.
    EXPECT_FLOAT_EQ (c.getAutoMakeupDb(), 6.75f);

    // A quiet signal (no reduction) comes out lifted by exactly that make-up.
    c.prepare (48000.0);
    std::vector<float> l (256, 0.001f), r (256, 0.001f);
    c.process (l, r);
    EXPECT_NEAR (l.back(), 0.001f * std::pow (10.0f, 6.75f / 20.0f), 1.0e-7f);
}

TEST (Compressor, MakeupAtMinusHundredSilencesTheWetSide)
{
    Compressor c;
    c.setMakeupGainDb (-100.0f);
    c.prepare (48000.0);
    auto l = sig::noise (256), r = sig::noise (256, 1.0f, 2);
    c.process (l, r);
    EXPECT_EQ (sig::peak (l), 0.0f);
    EXPECT_EQ (sig::peak (r), 0.0f);
}

TEST (Compressor, DryMixReturnsTheInputDelayedByTheLookahead)
{
    Compressor c;
    // The threshold and make-up below would change the signal strongly, so any trace of the
    // processed side in the output would break the equality.
    c.setMix (-0.5f); // held at 0
    c.setThresholdDb (-40.0f);
    c.setMakeupGainDb (12.0f);
    c.prepare (48000.0, 5.0);
    c.setLookaheadSamples (100);
    ASSERT_EQ (c.getLatencySamples(), 100u);
    const auto input = sig::noise (1000);
    auto l = input, r = input;
    c.process (l, r);
    // The first 100 outputs are the empty delay line. The condition also keeps the index from
    // going below zero.
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (l[i], i < 100 ? 0.0f : input[i - 100]) << i;
}

TEST (Compressor, LookaheadSwitchedOnLaterReadsTheInputPlayedWithoutIt)
{
    // While the look-ahead is 0 the ring still has to keep the input (in blocks that wrap it),
    // so that a look-ahead switched on later delays the signal without a gap.
    Compressor c;
    c.setMix (0.0f);
    c.prepare (48000.0, 5.0); // a ring of 241 samples
    const auto input = sig::noise (2000);
    auto l = input, r = input;
    std::size_t start = 0;
    // The blocks add up to 1000 samples. Two of them are longer than the whole ring, and others
    // cross its end.
    for (const std::size_t n : { 37u, 240u, 1u, 300u, 59u, 363u })
    {
        c.process (std::span (l).subspan (start, n), std::span (r).subspan (start, n));
        start += n;
    }
    for (std::size_t i = 0; i < start; ++i)
        ASSERT_EQ (l[i], input[i]) << i;
    c.setLookaheadSamples (100);
    c.process (std::span (l).subspan (start), std::span (r).subspan (start));
    for (std::size_t i = start; i < input.size(); ++i)
    {
        // Output 1000 is input 900, which was written while the delay was still 0. Had the ring
        // not been filled then, the first 100 samples here would be wrong.
        ASSERT_EQ (l[i], input[i - 100]) << i;
        ASSERT_EQ (r[i], input[i - 100]) << i;
    }
}

TEST (Compressor, LookaheadIsHeldAtThePreparedMaximumAndTheImpulseLandsThere)
{
    Compressor c;
    c.prepare (48000.0, 1.0); // 48 samples at most
    c.setLookaheadSamples (1000);
    EXPECT_EQ (c.getLatencySamples(), 48u);

    // An impulse of 0.01 is -40 dB, far under the default threshold, so it keeps its height and
    // shows the delay alone.
    auto l = sig::impulse (256, 0.01f), r = sig::impulse (256, 0.01f);
    c.process (l, r);
    EXPECT_EQ (sig::indexOfPeak (l), 48u);
    EXPECT_FLOAT_EQ (l[48], 0.01f);
}

TEST (Compressor, DetectorHighPassSwitchesOffBelowTwentyHertzAndBackOn)
{
    // A DC key passes an unfiltered detector (reduction) but not the high-pass (none).
    Compressor c;
    c.setAttackMs (1.0);
    c.setReleaseMs (1.0);
    c.setDetectorHighPassHz (100.0f);
    c.prepare (48000.0);
    std::vector<float> l (48000), r (48000);
    const std::vector<float> dc (48000, 1.0f);
    const auto run = [&]
    {
        // The buffers are refilled for every run because process overwrites them, whereas the
        // compressor keeps its state between runs. The last reading of a one-second run is taken
        // once the filter and the 1 ms times have settled.
        std::fill (l.begin(), l.end(), 0.1f);
        std::fill (r.begin(), r.end(), 0.1f);
        c.process (l, r, dc, dc);
        return c.getCurrentGainReductionDb();
    };
    EXPECT_NEAR (run(), 0.0f, 1.0e-3f);
    c.setDetectorHighPassHz (19.0f);
    // The constant key of 1.0 is 0 dB, 18 dB over the default threshold, so the full 13.5 dB of
    // reduction appears once the filter is off.
    EXPECT_NEAR (run(), -13.5f, 1.0e-3f);
    c.setDetectorHighPassHz (100.0f);
    EXPECT_NEAR (run(), 0.0f, 1.0e-3f);
}

TEST (Compressor, PrepareRecomputesTheDetectorFilterForTheNewRate)
{
    Compressor moved;
    moved.setDetectorHighPassHz (1000.0f);
    moved.prepare (44100.0);
    // The second prepare changes the rate after the frequency was set. A filter still designed for
    // 44.1 kHz would cut at a different point and give the 300 Hz key, which lies below the
    // cut-off, another level.
    moved.prepare (96000.0);

    Compressor fresh;
    fresh.prepare (96000.0);
    fresh.setDetectorHighPassHz (1000.0f);

    const auto key = sig::sine (300.0, 96000.0, 9600);
    auto l1 = sig::noise (9600, 0.2f), r1 = l1, l2 = l1, r2 = l1;
    moved.process (l1, r1, key, key);
    fresh.process (l2, r2, key, key);
    EXPECT_EQ (l1, l2);
    EXPECT_EQ (moved.getCurrentGainReductionDb(), fresh.getCurrentGainReductionDb());
}

TEST (Compressor, DetectorFrequencyAboveTheLimitIsHeldAtItsMaximum)
{
    Compressor high, limit;
    high.prepare (48000.0);
    limit.prepare (48000.0);
    high.setDetectorHighPassHz (30000.0f);
    // The limit is 0.45 of the sample rate, 21600 Hz at 48 kHz. Without a separate key the
    // detector listens to the audio itself, so a different filter would alter the output.
    limit.setDetectorHighPassHz (21600.0f);
    auto l1 = sig::noise (4800), r1 = l1, l2 = l1, r2 = l1;
    high.process (l1, r1);
    limit.process (l2, r2);
    EXPECT_EQ (l1, l2);
}
} // namespace

// This test stands outside the unnamed namespace but can still use its short names, because they
// remain visible in the rest of the file.
TEST (EnvelopeFollower, BlockGivesExactlyTheSampleBySampleValues)
{
    // Rising and falling inputs in turn (noise), instantaneous sides included.
    const double times[][2] = { { 10.0, 100.0 }, { 0.0, 50.0 }, { 1.0, 0.0 }, { 0.0, 0.0 } };
    for (const auto& t : times)
    {
        EnvelopeFollower perSample, inBlocks;
        for (auto* f : { &perSample, &inBlocks })
        {
            f->prepare (48000.0);
            f->setAttackMs (t[0]);
            f->setReleaseMs (t[1]);
        }
        // Both followers keep running from one block size to the next, so a wrong state at a
        // block's end shows up in the following block. The empty block must leave the value alone.
        for (const std::size_t n : { 64u, 1u, 0u, 500u })
        {
            auto values = sig::noise (n, 1.0f, static_cast<std::uint32_t> (n + 3));
            for (auto& v : values)
                v = std::abs (v);
            auto expected = values;
            for (auto& v : expected)
                v = perSample.processSample (v);
            inBlocks.process (values);
            ASSERT_EQ (values, expected) << t[0] << "/" << t[1] << " ms, " << n << " samples";
            ASSERT_EQ (inBlocks.getCurrentValue(), perSample.getCurrentValue());
        }
    }
}
