/*
 * Feeds gates, expanders, de-essers and transient shapers with steady levels, tones, noise and
 * clicks, then checks the gain they settle on or the exact samples they return. Where timing or
 * filtering matters, a separate follower or band splitter is run beside the processor as a
 * reference. Many expected figures rest on the processors' default settings, so changing a default
 * changes the results here.
 */
#include "DynamicsFiltersSignals.h"

#include "nq/dsp/dynamics/DeEsser.h"
#include "nq/dsp/dynamics/EnvelopeFollower.h"
#include "nq/dsp/dynamics/Expander.h"
#include "nq/dsp/dynamics/NoiseGate.h"
#include "nq/dsp/dynamics/TransientShaper.h"
#include "nq/dsp/filters/BandSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace nq::dsp::dynamics;
namespace sig = nq::test::signals;

float dbToGain (float dB) { return std::pow (10.0f, dB / 20.0f); }

class NoiseGateFixture : public ::testing::Test
{
protected:
    void SetUp() override { gate.prepare (48000.0); }

    // The gate is a fixture member, so successive runs within one test continue from its current
    // gain and open state. The audio stays at 1.0 and the key alone decides what the gate does.
    void run (float keyLevel, std::size_t samples)
    {
        std::vector<float> audio (samples, 1.0f);
        const std::vector<float> key (samples, keyLevel);
        gate.process (audio, key);
    }

    NoiseGate gate;
};

TEST_F (NoiseGateFixture, KeyBetweenTheThresholdsKeepsTheGateAsItWas)
{
    // A key of -43 dB is about 0.0071: above the close threshold of 0.005 but too low to open the
    // gate. The result therefore depends on the state before the run.
    run (dbToGain (-43.0f), 48000);
    EXPECT_FALSE (gate.isOpen());
    EXPECT_EQ (gate.getCurrentGain(), 0.0f);

    run (dbToGain (-30.0f), 4800);
    ASSERT_TRUE (gate.isOpen());
    run (dbToGain (-43.0f), 48000);
    EXPECT_TRUE (gate.isOpen());
    EXPECT_NEAR (gate.getCurrentGain(), 1.0f, 1.0e-4f);
}

TEST_F (NoiseGateFixture, HoldKeepsTheGateOpenForItsLengthBelowTheCloseThreshold)
{
    run (dbToGain (-20.0f), 4800);
    ASSERT_TRUE (gate.isOpen());

    // Follow the key detector ourselves to know when it drops below the close threshold.
    EnvelopeFollower detector;
    detector.setAttackMs (0.5);
    detector.setReleaseMs (20.0);
    detector.prepare (48000.0);
    // Both detectors must have seen the same 4800 samples. From 0.1, a 20 ms release (960 samples)
    // falls below 0.005 after roughly 2876 samples, so closing is due near sample 5276, well
    // inside the loop's limit.
    for (int i = 0; i < 4800; ++i)
        detector.processSample (dbToGain (-20.0f));

    const float closeThreshold = 0.005f; // the constructed close threshold
    long firstBelow = -1, closedAt = -1;
    for (long i = 0; i < 20000 && closedAt < 0; ++i)
    {
        if (firstBelow < 0 && detector.processSample (0.0f) < closeThreshold)
            firstBelow = i;
        float sample = 1.0f;
        const float key = 0.0f;
        // Blocks of one sample let the closing be located to the exact sample.
        gate.process ({ &sample, 1 }, { &key, 1 });
        if (!gate.isOpen())
            closedAt = i;
    }
    ASSERT_GE (firstBelow, 0);
    EXPECT_EQ (closedAt - firstBelow, 2400); // 50 ms at 48 kHz
}

TEST_F (NoiseGateFixture, NegativeHysteresisMakesBothThresholdsEqual)
{
    gate.setHysteresisDb (-3.0f);
    gate.setHoldMs (0.0);
    run (dbToGain (-30.0f), 4800);
    ASSERT_TRUE (gate.isOpen());
    run (dbToGain (-41.0f), 9600); // would stay open with the 6 dB default
    EXPECT_FALSE (gate.isOpen());
}

TEST (Expander, StaticCurveFollowsRatioAndRange)
{
    struct Point
    {
        float ratio, level, expected;
    };
    // Below the threshold the reduction is the distance times (ratio - 1), so -50 dB at ratio 2
    // gives -10. At -100 the 60 dB result is held at the 40 dB range. A ratio of 20 acts as 10 (2
    // dB times 9 is 18), and 0.5 acts as 1.
    const Point points[] = { { 2.0f, -50.0f, -10.0f }, { 2.0f, -100.0f, -40.0f }, { 2.0f, -30.0f, 0.0f },
                             { 2.0f, -40.0f, 0.0f },   { 20.0f, -42.0f, -18.0f }, { 0.5f, -60.0f, 0.0f } };
    for (const auto& p : points)
    {
        Expander e; // threshold -40 dB, range 40 dB
        e.setRatio (p.ratio);
        EXPECT_FLOAT_EQ (e.computeGainReductionDb (p.level), p.expected) << p.ratio << " " << p.level;
    }
    Expander limited;
    limited.setRangeDb (-5.0f);
    EXPECT_EQ (limited.computeGainReductionDb (-80.0f), 0.0f);
}

TEST (Expander, QuietSignalSettlesAtTheStaticReduction)
{
    Expander e;
    e.prepare (48000.0);
    std::vector<float> l (48000, dbToGain (-50.0f)), r = l;
    e.process (l, r);
    EXPECT_NEAR (e.getCurrentGainReductionDb(), -10.0f, 1.0e-3f);
    EXPECT_NEAR (sig::toDb (l.back()), -60.0, 1.0e-2);
}

struct DeEsserCase
{
    float bandLevelDb;
    float expectedReductionDb;
    float toleranceDb;
};

TEST (DeEsser, PullsTheUpperBandDownToTheThresholdWithinTheRange)
{
    // A 12 kHz tone at 192 kHz lies wholly in the upper band of a 2 kHz split.
    const DeEsserCase cases[] = { { -20.0f, -10.0f, 0.5f }, { -10.0f, -12.0f, 1.0e-4f }, { -35.0f, 0.0f, 0.0f } };
    for (const auto& c : cases)
    {
        DeEsser d; // threshold -30 dB, range 12 dB
        d.setFrequencyHz (2000.0f);
        d.prepare (192000.0);
        auto l = sig::sine (12000.0, 192000.0, 96000, dbToGain (c.bandLevelDb)), r = l;
        d.process (l, r);
        EXPECT_NEAR (d.getCurrentGainReductionDb(), c.expectedReductionDb, c.toleranceDb) << c.bandLevelDb;
    }
}

TEST (DeEsser, ListenWithoutSibilanceOutputsTheUnreducedUpperBand)
{
    DeEsser d;
    d.setListen (true);
    d.prepare (48000.0);
    nq::dsp::filters::BandSplitter reference;
    reference.prepare (48000.0);
    const float crossover[] = { 6000.0f };
    reference.setCrossovers (crossover);

    const auto input = sig::sine (300.0, 48000.0, 4800, 0.5f);
    auto l = input, r = input;
    d.process (l, r);
    // The 300 Hz tone lies far below the 6 kHz crossover, so too little reaches the upper band to
    // trigger reduction. Index 1 is that upper band.
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (l[i], reference.processSample (input[i])[1]) << i;
    EXPECT_EQ (d.getCurrentGainReductionDb(), 0.0f);
}

TEST (TransientShaper, NeutralAmountsOnlyApplyTheOutputGain)
{
    TransientShaper t;
    t.setOutputDb (-6.0f);
    t.prepare (48000.0);
    const auto input = sig::noise (4800);
    auto l = input, r = input;
    t.process (l, r);
    // The equality below is exact, so the gain is formed as a product with 0.05f; dividing by 20
    // as dbToGain does may round differently.
    const float gain = std::pow (10.0f, 0.05f * -6.0f);
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (l[i], input[i] * gain);
}

TEST (TransientShaper, ShapingGainStaysWithinFifteenDecibelsFallsAtOnceAndRisesInAMillisecond)
{
    // Clicks every 100 ms with silence between: the strongest transients there are.
    std::vector<float> clicks (48000, 0.0f);
    for (std::size_t i = 0; i < clicks.size(); i += 4800)
        for (std::size_t k = 0; k < 200; ++k)
            clicks[i + k] = 0.9f * std::exp (-static_cast<float> (k) / 40.0f);

    for (const float amount : { 1.0f, -1.0f })
    {
        TransientShaper t;
        t.setAttack (amount * 5.0f); // held at +-1
        t.setSustain (amount);
        t.prepare (48000.0);
        float lowest = 0.0f, highest = 0.0f, previous = 0.0f, largestRise = 0.0f;
        for (const float x : clicks)
        {
            float l = x, r = x;
            t.process ({ &l, 1 }, { &r, 1 });
            const float g = t.getCurrentGainDb();
            lowest = std::min (lowest, g);
            highest = std::max (highest, g);
            // Falls give a negative difference and are ignored, since the gain may drop at once;
            // the limit applies to rises, at about 0.3135 dB per sample.
            largestRise = std::max (largestRise, g - previous);
            previous = g;
        }
        EXPECT_GE (lowest, -15.0f);
        EXPECT_LE (highest, 15.0f);
        EXPECT_GT (amount > 0 ? highest : -lowest, 3.0f);
        // A 1 ms rise takes at most 1/48 of a step per sample: never a jump upwards.
        EXPECT_LT (largestRise, 15.0f / 48.0f + 1.0e-3f);
    }
}
} // namespace
