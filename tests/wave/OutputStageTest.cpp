/*
 * Tests the output stage from its part values up to whole blocks of audio. Part sets are resolved
 * from a type number and validated first; then the transistor mode is checked through its transfer
 * table, the default mode as a pass-through and the tube mode by its gain on a quiet tone. Drive
 * is smoothed across processed samples, so a block must run before getDrive() reaches the target
 * set in decibels.
 */
#include "nq/wave/engine/OutputStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace nq::wave;
using engine::OutputStage;
using engine::OutputStageSpec;

TEST (OutputStageParts, ResolvedAndValidated)
{
    const auto germanium = circuit::resolved (circuit::TransistorStageComponents {}, 1);
    EXPECT_EQ (germanium, (circuit::TransistorStageComponents { 35, 0.3, 0.47, 8, 12, 15 }));
    const auto el84 = circuit::resolved (circuit::TubeStageComponents {}, 2);
    EXPECT_EQ (el84, (circuit::TubeStageComponents { 320, 8000, 0.04, 6, 0.25, 20, 16000 }));
    EXPECT_EQ (circuit::resolved (circuit::TubeStageComponents {}, 9),
               circuit::resolved (circuit::TubeStageComponents {}, 4));
    EXPECT_EQ (circuit::resolved (circuit::TubeStageComponents {}, -1),
               circuit::resolved (circuit::TubeStageComponents {}, 0));

    // validate() returns the position of a rejected field, or -1 when it accepts the set. Below, a
    // bplus of -1 passes, so the NaN in sag at position 4 is what gets reported.
    EXPECT_EQ (circuit::validate (circuit::TubeStageComponents {}), -1);
    EXPECT_EQ (circuit::validate (circuit::TransistorStageComponents {}), -1);
    circuit::TubeStageComponents tube;
    tube.bplus = 600;
    EXPECT_EQ (circuit::validate (tube), 0);
    tube.bplus = -1;
    tube.sag = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ (circuit::validate (tube), 4);
    circuit::TransistorStageComponents transistor;
    transistor.clow = 4;
    EXPECT_EQ (circuit::validate (transistor), 5);
    EXPECT_EQ (circuit::getValue (tube, 7), 0.0);
}

TEST (OutputStage, TransistorCurveIsOddAndItsIntegralContinuesLinearly)
{
    const OutputStage stage (48000.0, OutputStageSpec { .mode = 1 });
    const auto& table = stage.getTransferTable();
    ASSERT_EQ (table.size(), 8193u);
    EXPECT_EQ (table[4096], 0.0f);
    float worst = 0.0f;
    // 8193 entries put zero input at 4096 with 4096 steps on either side; an odd curve makes each
    // mirrored pair add up to zero.
    for (std::size_t j = 1; j <= 4096; ++j)
        worst = std::max (worst, std::abs (table[4096 + j] + table[4096 - j]));
    EXPECT_LT (worst, 1.0e-4f);
    EXPECT_GT (table.back(), 0.1f); // it does drive towards the rail
    EXPECT_NEAR (stage.tableIntegral (2.0), stage.tableIntegral (1.5) + 0.5 * stage.tableValue (1.5), 1.0e-9);
    EXPECT_EQ (stage.getDrive(), 1.0f);
    EXPECT_EQ (stage.getDriveTarget(), 1.0f);
    EXPECT_EQ (stage.getLoad(), 0.0f);
    EXPECT_GT (stage.getNanosecondsPerSample(), 0.0);

    OutputStage::Channel channel;
    auto copy = OutputStage (48000.0, OutputStageSpec { .mode = 1 });
    // The stage returns the mean of the curve between the last input and this one, as an integral
    // difference over the step. Equal inputs would divide by zero, so they take the table value
    // instead; the first call here just sets the last input to 0.3.
    copy.processTransistor (channel, 0.3f);
    EXPECT_FLOAT_EQ (copy.processTransistor (channel, 0.3f), static_cast<float> (copy.tableValue (0.3)));
    const float stepped = copy.processTransistor (channel, 0.5f);
    EXPECT_NEAR (stepped, (copy.tableIntegral (0.5) - copy.tableIntegral (0.3)) / 0.2, 1.0e-5);
}

TEST (OutputStage, DriveClampsAndDigitalPassesUntouched)
{
    OutputStage digital (48000.0, OutputStageSpec {});
    std::vector<float> left { 0.1f, -0.7f, 3.0f }, right { 0.2f, 0.4f };
    const auto l0 = left, r0 = right;
    digital.setDriveDb (20.0f);
    digital.process (left, right);
    EXPECT_EQ (left, l0);
    EXPECT_EQ (right, r0);
    EXPECT_EQ (digital.getLoad(), 0.0f);
    EXPECT_EQ (digital.getNanosecondsPerSample(), 0.0);

    OutputStage stage (48000.0, OutputStageSpec { .mode = 1 });
    stage.setDriveDb (-6.0f);
    EXPECT_EQ (stage.getDriveTarget(), 1.0f);
    // 60 dB is cut to 48, and 10 to the power 48/20 is 251.19; negative settings stop at 0 dB, a
    // gain of 1.
    stage.setDriveDb (60.0f);
    EXPECT_NEAR (stage.getDriveTarget(), 251.19f, 0.01f);
    stage.setDriveDb (18.0618f);
    std::vector<float> a (48000, 0.1f), b (100, 0.1f);
    stage.process (a, b); // only the shorter length is processed
    EXPECT_EQ (a[100], 0.1f);
    std::vector<float> c (4800, 0.0f), d (4800, 0.0f);
    // Silence for 4800 samples, 0.1 s, lets the drive settle on 8, which is 18.0618 dB. Its cube
    // root is 2, so the output gain expected here is 4.
    stage.process (c, d);
    EXPECT_NEAR (stage.getDrive(), 8.0f, 0.01f);
    EXPECT_NEAR (stage.getOutputGain() / std::cbrt (stage.getDrive()), 2.0f, 0.01f);
}

TEST (OutputStage, TubeStageIsCalibratedToUnitySmallSignalGain)
{
    OutputStage stage (48000.0, OutputStageSpec { .mode = 2, .tubeType = 1 });
    std::vector<float> left (9600), right (9600);
    double in = 0.0, out = 0.0;
    for (std::size_t n = 0; n < left.size(); ++n)
        left[n] = right[n] = 0.001f * static_cast<float> (std::sin (2.0 * 3.14159265 * 1000.0 * n / 48000.0));
    const auto dry = left;
    stage.process (left, right);
    // The first 4800 samples are left out so that the start-up of the stage does not weigh on the
    // ratio.
    for (std::size_t n = 4800; n < left.size(); ++n)
    {
        in += dry[n] * dry[n];
        out += left[n] * left[n];
    }
    EXPECT_NEAR (std::sqrt (out / in), 1.0, 0.25);
    EXPECT_GT (stage.getLoad(), 0.0f);
}
} // namespace
