/*
 * Checks saturation, clipping and bit reduction against closed-form figures written out in the
 * tests, mostly one sample or one short block at a time. Gains are set in decibels and turned into
 * factors with 10^(dB/20), so -6 dB is about 0.501. Processors that depend on the sample rate get
 * it through prepare before samples run. The process calls overwrite their buffers, so a test that
 * compares with the input keeps a copy of it.
 */
#include "DynamicsFiltersSignals.h"

#include "nq/dsp/nonlinear/Bitcrusher.h"
#include "nq/dsp/nonlinear/Clipper.h"
#include "nq/dsp/nonlinear/TapeSaturation.h"
#include "nq/dsp/nonlinear/TubeStage.h"
#include "nq/dsp/nonlinear/Waveshaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace nq::dsp::nonlinear;
namespace sig = nq::test::signals;

TEST (Waveshaper, CurvesMapTheirFigures)
{
    struct Case
    {
        ShapeType type;
        float in, out;
    };
    // The asymmetric curve uses tanh(x) above zero and tanh(1.5x)/1.5 below it; both have slope 1
    // at zero, so the halves join without a kink. A value outside the enumeration returns the
    // input unchanged, as 3 to 3.
    const Case cases[] = { { ShapeType::soft, 1.0f, std::tanh (1.0f) },
                           { ShapeType::asymmetric, -1.0f, std::tanh (-1.5f) / 1.5f },
                           { ShapeType::asymmetric, 0.5f, std::tanh (0.5f) },
                           { ShapeType::hard, 2.0f, 1.0f },
                           { ShapeType::hard, -2.0f, -1.0f },
                           { ShapeType::hard, 0.3f, 0.3f },
                           { static_cast<ShapeType> (9), 3.0f, 3.0f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (Waveshaper::shape (c.in, c.type), c.out) << static_cast<int> (c.type) << " " << c.in;
}

TEST (Waveshaper, DriveAtMinusHundredSilences)
{
    Waveshaper w;
    // As a plain gain -100 dB would be 0.00001 and leave a faint signal; the exact zero below
    // requires this setting to act as fully off.
    w.setDriveDb (-100.0f);
    auto x = sig::noise (64);
    w.process (x);
    EXPECT_EQ (sig::peak (x), 0.0f);

    Waveshaper driven;
    driven.setShape (ShapeType::hard);
    driven.setDriveDb (20.0f);
    driven.setOutputDb (-6.0f);
    // 20 dB multiplies by 10 before the curve: 0.05 becomes 0.5 and passes, 0.5 becomes 5 and
    // clips to 1. The output gain of 0.501 comes after the curve, so it scales the clipped value
    // too.
    std::vector<float> y { 0.05f, 0.5f };
    driven.process (y);
    EXPECT_NEAR (y[0], 0.5f * std::pow (10.0f, -0.3f), 1.0e-6f);
    EXPECT_NEAR (y[1], std::pow (10.0f, -0.3f), 1.0e-6f);
}

TEST (Clipper, SoftKneeAndHardClipFigures)
{
    Clipper soft;
    soft.setCeilingDb (0.0f);
    // Softness 0.5 under a ceiling of 1 starts the knee at 0.5. Below it samples pass bit for bit;
    // 0.75 gives 0.5 + 0.5 * tanh(0.25 / 0.5), about 0.731, and large inputs approach the ceiling.
    soft.setSoftness (0.5f);
    EXPECT_EQ (soft.processSample (0.4f), 0.4f);
    EXPECT_FLOAT_EQ (soft.processSample (0.75f), 0.5f + 0.5f * std::tanh (0.5f));
    EXPECT_NEAR (soft.processSample (10.0f), 1.0f, 1.0e-6f);
    EXPECT_NEAR (soft.processSample (-10.0f), -1.0f, 1.0e-6f);

    Clipper hard;
    hard.setCeilingDb (-6.0f);
    hard.setSoftness (-1.0f); // held at 0
    const float ceiling = std::pow (10.0f, -6.0f / 20.0f);
    // Noise up to 2 in level reaches both sides of the ceiling. The comparison is exact, so
    // samples under the ceiling must not be rescaled.
    for (const float x : sig::noise (512, 2.0f))
        ASSERT_EQ (hard.processSample (x), std::abs (x) > ceiling ? std::copysign (ceiling, x) : x);
}

TEST (TubeStage, PlateCurrentTableFigures)
{
    EXPECT_NEAR (TubeStage::plateCurrent (-1.6f), 0.0f, 1.0e-12f); // the bisection's last midpoint
    // Grid values beyond -1.6 and 1.6 are held at the ends of the table.
    EXPECT_EQ (TubeStage::plateCurrent (-5.0f), TubeStage::plateCurrent (-1.6f));
    EXPECT_EQ (TubeStage::plateCurrent (7.0f), TubeStage::plateCurrent (1.6f));
    EXPECT_NEAR (TubeStage::plateCurrent (1.6f), 0.4302f, 1.0e-3f); // i = (1 - i)^1.5 at full grid
    float previous = TubeStage::plateCurrent (-2.0f);
    // The current may stay level but never fall as the grid rises. Equality has to be allowed
    // because the sweep starts and ends in the held regions.
    for (float v = -2.0f; v <= 2.0f; v += 0.0005f)
    {
        const float i = TubeStage::plateCurrent (v);
        ASSERT_GE (i, previous) << v;
        previous = i;
    }
}

TEST (TubeStage, SmallSignalGainIsTheDriveAndSilenceStaysSilent)
{
    TubeStage t;
    t.prepare (48000.0);
    EXPECT_EQ (t.shape (0.0f), 0.0f);
    // At 0.01 the curve is almost straight, so output over input approximates its slope: about 1
    // at the default drive and about 1.995 at 6 dB.
    EXPECT_NEAR (t.shape (0.01f) / 0.01f, 1.0f, 0.05f);
    t.setDriveDb (6.0f);
    EXPECT_NEAR (t.shape (0.01f) / 0.01f, std::pow (10.0f, 0.3f), 0.1f);
    std::vector<float> silence (256, 0.0f);
    t.process (silence);
    EXPECT_EQ (sig::peak (silence), 0.0f);
}

TEST (TubeStage, SustainedPositiveDriveShiftsTheBiasAndLowersTheGain)
{
    // The same small probe rides on a long positive level; as the bias
    // shift charges up (2 ms), the plate current at the probe drops.
    TubeStage t;
    t.setDriveDb (12.0f);
    t.prepare (48000.0);
    // Taken before any sample is processed, so it is the output without a bias shift. The 480
    // samples that follow last 10 ms, five times the charging time.
    const float early = t.shape (2.0f);
    std::vector<float> level (480, 2.0f);
    float first = 0.0f, later = 0.0f;
    for (std::size_t i = 0; i < level.size(); ++i)
    {
        const float y = t.processSample (level[i]);
        if (i == 0)
            first = y;
        later = y;
    }
    EXPECT_NEAR (first, early, 0.05f * std::abs (early));
    EXPECT_LT (later, 0.8f * first);
}

TEST (TapeSaturation, DryMixIsTheInputDelayedByFortyOneSamplesTimesTheOutput)
{
    TapeSaturation tape;
    tape.setMix (0.0f);
    tape.setOutputDb (-6.0f);
    tape.prepare (48000.0, 64);
    ASSERT_EQ (tape.getLatencySamples(), 41u);
    const auto input = sig::noise (700);
    auto l = input, r = input;
    // The block of 700 samples is longer than the 64 given to prepare, so process has to handle
    // blocks beyond that size without a seam in the delay.
    tape.process (l, r);
    const float output = std::pow (10.0f, -6.0f / 20.0f);
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_FLOAT_EQ (l[i], i < 41 ? 0.0f : input[i - 41] * output) << i;
}

TEST (TapeSaturation, BiasIsHeldBetweenNoOffsetAndHalf)
{
    // Subtracting tanh(b) keeps zero at zero, and dividing by 1 - tanh(b)^2, the slope of tanh at
    // b, undoes the loss of small-signal gain caused by the bias. The slope at zero is then
    // sqrt(drive) for any b.
    const auto curve = [] (float x, float b, float drive) {
        return (std::tanh (drive * x + b) - std::tanh (b)) / (1.0f - std::tanh (b) * std::tanh (b)) / std::sqrt (drive);
    };
    TapeSaturation tape;
    tape.setDriveDb (6.0f);
    const float drive = std::pow (10.0f, 0.3f);
    tape.setBias (2.0f);
    EXPECT_NEAR (tape.shape (0.3f), curve (0.3f, 0.5f, drive), 1.0e-5f);
    tape.setBias (-1.0f);
    EXPECT_NEAR (tape.shape (0.3f), curve (0.3f, 0.0f, drive), 1.0e-5f);
    EXPECT_EQ (tape.shape (0.0f), 0.0f);
}

TEST (TapeSaturation, WetImpulseLandsAtTheLatency)
{
    TapeSaturation tape;
    tape.prepare (48000.0, 512);
    auto l = sig::impulse (512, 0.1f), r = l;
    tape.process (l, r);
    EXPECT_EQ (sig::indexOfPeak (l), 41u);
}

TEST (Bitcrusher, QuantisationStepsAndHoldRate)
{
    Bitcrusher b;
    b.prepare (48000.0);
    b.setBits (8.0f);
    // The range from -1 to 1 is divided by 2^8, which gives a step of 1/128. A sample of 0.3 is
    // 38.4 steps and rounds to 38, with the same size on the negative side.
    EXPECT_EQ (b.getStep(), 2.0f / 256.0f);
    std::vector<float> l { 0.3f, -0.3f }, r { 0.0f, 0.0f };
    b.process (l, r);
    EXPECT_FLOAT_EQ (l[0], 38.0f / 128.0f);
    EXPECT_FLOAT_EQ (l[1], -38.0f / 128.0f);

    // At 24 bits the step is reported as 0, not 2 / 2^24, and the samples pass unquantised. Zero
    // bits are held at one, which gives 2 / 2 = 1.
    b.setBits (24.0f);
    EXPECT_EQ (b.getStep(), 0.0f);
    b.setBits (0.0f);
    EXPECT_EQ (b.getStep(), 1.0f);

    // A rate of 0 is held at a fraction of 0.0005, so one captured sample lasts 1 / 0.0005 = 2000
    // samples.
    b.setRateHz (0.0f);
    EXPECT_DOUBLE_EQ (b.getHoldFraction(), 0.0005);
    b.setBits (24.0f);
    b.reset();
    std::vector<float> ramp (4500), right (4500, 0.0f);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float> (i) / 4500.0f;
    auto held = ramp;
    b.process (held, right);
    EXPECT_EQ (held[0], ramp[0]);
    EXPECT_EQ (held[1999], ramp[0]);
    std::size_t changes = 0;
    // The ramp rises at each sample, so a change in the output marks a new capture. In 4500
    // samples these fall near 2000 and 4000.
    for (std::size_t i = 1; i < held.size(); ++i)
        if (held[i] != held[i - 1])
        {
            ++changes;
            EXPECT_NEAR (static_cast<double> (i), 2000.0 * static_cast<double> (changes), 1.0);
        }
    EXPECT_EQ (changes, 2u);
}

TEST (Bitcrusher, HalfMixBlendsDryAndHeld)
{
    Bitcrusher b;
    b.prepare (48000.0);
    b.setBits (1.0f); // step 1
    b.setMix (0.5f);
    std::vector<float> l { 0.3f }, r { 0.7f };
    // With step 1 the wet values are 0 for 0.3 and 1 for 0.7, so the half mix gives 0.15 + 0 and
    // 0.35 + 0.5.
    b.process (l, r);
    EXPECT_FLOAT_EQ (l[0], 0.15f);
    EXPECT_FLOAT_EQ (r[0], 0.35f + 0.5f);
}
} // namespace
