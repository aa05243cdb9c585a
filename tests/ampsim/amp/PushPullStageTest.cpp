/*
 * Tests the push-pull output stage and the tube transfer it can be built on. The transfer tests
 * build a table from a design and check its bias, symmetry and balance. The stage tests prepare a
 * stage with either a tube design or the plain saturator, then feed it sines or a constant and
 * look at the peak, sag and bias shift. Stage state carries on between runs until the stage is
 * prepared again, so the order of the runs within a test matters.
 */
#include "nq/dsp/nonlinear/PushPullStage.h"
#include "nq/dsp/nonlinear/TubeSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace nq::dsp::nonlinear;

namespace
{
constexpr double rate = 96000.0;

// Leaves all other settings at their defaults, so tests can switch the inverter and the feedback
// separately on an otherwise equal tube stage.
PushPullDesign tubeDesign (bool inverter, double feedbackDb)
{
    PushPullDesign d;
    d.tubeModel = true;
    d.hasPhaseInverter = inverter;
    d.feedbackDb = feedbackDb;
    d.powerStage.tube = { 11.0, 1.35, 650.0, 4200.0, 60.0, 24.0 };
    d.powerStage.plateVolts = 450.0;
    d.powerStage.screenVolts = 440.0;
    d.powerStage.biasVolts = 38.0;
    d.powerStage.plateLoadOhms = 3800.0;
    return d;
}

/** Runs a sine of the given amplitude and returns the largest output of the second half. */
float peakOf (PushPullStage& stage, float amplitude, int samples = 9600)
{
    // At 96 kHz, 9600 samples of 200 Hz are 20 cycles, and the peak is taken over the last ten.
    // Each sample is checked for being finite, the early ones included. The stage is not reset
    // here, so a second call starts from where the first one ended.
    float peak = 0.0f;
    for (int i = 0; i < samples; ++i)
    {
        const float y =
            stage.processSample (amplitude * static_cast<float> (std::sin (2.0 * std::numbers::pi * 200.0 * i / rate)));
        EXPECT_TRUE (std::isfinite (y));
        if (i > samples / 2)
            peak = std::max (peak, std::abs (y));
    }
    return peak;
}
} // namespace

TEST (PowerTubeTransfer, IdleCurrentSetsTheBiasAndBiasIsAtLeastOneVolt)
{
    PowerStageDesign design;
    // A positive idle current makes build solve for the bias instead of using biasVolts.
    design.idleAmps = 0.04;
    PowerTubeTransfer transfer;
    transfer.build (design);
    EXPECT_NE (transfer.getBiasVolts(), 45.0);
    // The grid sits at minus the bias voltage. The idle current is the sum of plate and screen
    // current, so leaving out the screen would miss the 0.04 A target. The 450 and 440 V must
    // match the design's own plate and screen voltages, which this test leaves at their defaults.
    const double idle = PowerTubeTransfer::plateCurrent (-transfer.getBiasVolts(), 450.0, 440.0, design.tube, {}) +
                        PowerTubeTransfer::screenCurrent (-transfer.getBiasVolts(), 440.0, design.tube, {});
    EXPECT_NEAR (idle, 0.04, 1e-4);

    // With no idle current asked for, biasVolts is used as given but held to at least 1 V, so 0.2
    // becomes 1.0.
    design.idleAmps = 0.0;
    design.biasVolts = 0.2;
    transfer.build (design);
    EXPECT_EQ (transfer.getBiasVolts(), 1.0);

    // The transfer is odd for a matched push-pull pair: full drive gives about +-1.
    design.biasVolts = 45.0;
    transfer.build (design);
    float slope = 0.0f;
    EXPECT_NEAR (transfer.lookup (0.0f, 0.0f, slope), 0.0f, 1e-4f);
    EXPECT_NEAR (transfer.lookup (45.0f, 0.0f, slope), -transfer.lookup (-45.0f, 0.0f, slope), 1e-3f);
    EXPECT_NEAR (transfer.lookup (45.0f, 0.0f, slope), 1.0f, 0.02f);
    // The slope is an output of lookup and still holds the value from the last call, at 45 V of
    // drive. Even there, near full output, the curve must keep rising.
    EXPECT_GT (slope, 0.0f);
}

TEST (PowerTubeTransfer, MissingDeviationsAreIdeal)
{
    PowerStageDesign ideal;
    PowerStageDesign partial = ideal;
    // Tubes without an entry count as ideal, and the one entry given is neutral, so the result
    // must be exactly equal and not just close.
    partial.tubes = { TubeDeviation {} }; // one entry for four tubes
    PowerTubeTransfer a, b;
    a.build (ideal);
    b.build (partial);
    double ca = 0.0, cb = 0.0;
    EXPECT_EQ (a.solveOutputCurrent (10.0, 0.0, ca), b.solveOutputCurrent (10.0, 0.0, cb));

    // An unmatched set unbalances the pair: a small idle output current appears.
    partial.tubes = makeTubeSet (3, 4, TubeMatching::unmatched);
    b.build (partial);
    // At zero drive the two halves of a matched pair cancel. Unequal tubes leave a remainder even
    // with no signal.
    EXPECT_NE (b.solveOutputCurrent (0.0, 0.0, cb), 0.0);
}

TEST (PushPullStage, FeedbackAndShelves)
{
    // A negative feedback figure is treated as none, just like 0 dB.
    for (double feedbackDb : { -6.0, 0.0 })
    {
        PushPullStage stage;
        stage.prepare (rate, tubeDesign (false, feedbackDb));
        EXPECT_EQ (stage.getFeedbackAmount(), 0.0f);
    }
    PushPullStage stage;
    stage.prepare (rate, tubeDesign (false, 6.0));
    // The amount is the gain ratio less one: 6 dB is a ratio of 1.9953, giving 0.9953.
    EXPECT_NEAR (stage.getFeedbackAmount(), std::pow (10.0f, 6.0f / 20.0f) - 1.0f, 1e-6f);

    // Presence and resonance at 0 are flat: a plain saturator at low level is then a pure gain.
    PushPullDesign plain;
    // Takes away everything but the saturator: no crossover gap, no sag, and transformer corners
    // at 1 Hz and 1 MHz, far from the 200 Hz test tone.
    plain.crossoverVolts = 0.0;
    plain.transformerLowHz = 1.0;
    plain.transformerHighHz = 1e6;
    plain.sagAmount = 0.0;
    stage.prepare (rate, plain);
    stage.setPresence (-3.0f); // clamped to 0
    stage.setResonance (0.0f);
    // An input of 0.001 scaled by 20 / 40 is 0.0005, where tanh is practically a straight line.
    const float expected = static_cast<float> (std::tanh (0.001 * 20.0 / 40.0));
    EXPECT_NEAR (peakOf (stage, 0.001f), expected, 0.01f * expected);
}

TEST (PushPullStage, EveryOutputModelStaysBoundedAndFinite)
{
    struct Case
    {
        const char* name;
        PushPullDesign design;
    };
    PushPullDesign feedbackSaturator;
    feedbackSaturator.feedbackDb = 6.0;
    PushPullDesign inverterWithoutTubes;
    inverterWithoutTubes.hasPhaseInverter = true; // ignored without the tube model
    auto cathodeBiased = tubeDesign (false, 0.0);
    cathodeBiased.powerStage.cathodeBias = true;

    // The settings are combined so that each way of forming the output gets a turn: tubes with and
    // without loop or inverter, and the saturator with and without feedback.
    for (const auto& c :
         { Case { "closed loop", tubeDesign (true, 6.0) }, Case { "tube model", tubeDesign (false, 0.0) },
           Case { "tube model with feedback", tubeDesign (false, 6.0) }, Case { "cathode bias", cathodeBiased },
           Case { "feedback saturator", feedbackSaturator }, Case { "plain saturator", PushPullDesign {} },
           Case { "inverter without tubes", inverterWithoutTubes } })
    {
        SCOPED_TRACE (c.name);
        PushPullStage stage;
        stage.prepare (rate, c.design);
        EXPECT_GT (peakOf (stage, 0.05f), 0.0f);
        // Follows the quiet run on the same stage, so it begins with settled state. The limit
        // holds for an input of 20, far into saturation.
        const float loud = peakOf (stage, 20.0f);
        EXPECT_LT (loud, 4.5f);
        EXPECT_GE (stage.getBiasShift(), 0.0f);
    }
}

TEST (PushPullStage, FullSagWithInstantAttackStaysFinite)
{
    // Sag amount 1 with 0 ms attack would take the supply factor to 0; above 1 it would go negative.
    for (double sag : { 1.0, 1.5 })
    {
        for (bool tubes : { false, true })
        {
            auto design = tubes ? tubeDesign (true, 0.0) : PushPullDesign {};
            design.sagAmount = sag;
            design.sagAttackMs = 0.0;
            // The constant input lasts 4000 samples, about 42 ms, which is short against a 1 Hz
            // corner. The transformer therefore passes most of it, and repeated sign changes would
            // point to the supply swinging back and forth.
            design.transformerLowHz = 1.0;
            PushPullStage stage;
            stage.prepare (rate, design);
            float previous = 0.0f;
            int signFlips = 0;
            for (int i = 0; i < 4000; ++i)
            {
                const float y = stage.processSample (10.0f);
                ASSERT_TRUE (std::isfinite (y)) << "sag " << sag;
                // The first 100 samples are left out as start-up, and up to three sign changes are
                // tolerated after that.
                if (i > 100 && (y > 0.0f) != (previous > 0.0f))
                    ++signFlips;
                previous = y;
            }
            EXPECT_LT (signFlips, 4) << "sag " << sag << (tubes ? " with tubes" : "");
            EXPECT_LE (stage.getSagAmount(), static_cast<float> (sag));
        }
    }
}

TEST (PushPullStage, DriveForScalesWithTheInputAndTheFeedback)
{
    PushPullStage stage;
    PushPullDesign plain;
    stage.prepare (rate, plain);
    EXPECT_FLOAT_EQ (stage.driveFor (1.0f), 20.0f / 40.0f);
    plain.feedbackDb = 20.0;
    stage.prepare (rate, plain);
    // Feedback of 20 dB divides the drive by ten: 0.5 becomes 0.05.
    EXPECT_NEAR (stage.driveFor (1.0f), 0.05f, 1e-5f);
    stage.prepare (rate, tubeDesign (true, 0.0));
    // With the inverter and tubes there is no simple ratio to check, so the test asks just that a
    // larger input gives a larger drive.
    EXPECT_GT (stage.driveFor (1.0f), stage.driveFor (0.1f));
}
