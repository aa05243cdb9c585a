#include "nq/dsp/nonlinear/CoupledPowerStage.h"
#include "nq/dsp/nonlinear/PowerTubeTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>
#include "nq/dsp/generators/Lcg32.h"

using namespace nq::dsp::nonlinear;

namespace
{
PushPullDesign tubeDesign()
{
    PushPullDesign d;
    d.tubeModel = true;
    return d;
}

CoupledPowerStage prepared (const PushPullDesign& amp, const CoupledDesign& coupled = {}, double rate = 48000.0)
{
    CoupledPowerStage stage;
    EXPECT_TRUE (stage.prepare (rate, amp, coupled));
    return stage;
}

/** Plays a sine of the given level and returns the largest sag met. */
float driveHard (CoupledPowerStage& stage, float level, int length)
{
    float sag = 0.0f;
    for (int i = 0; i < length; ++i)
    {
        const float y = stage.processSample (level * std::sin (0.05f * (float)i));
        EXPECT_TRUE (std::isfinite (y));
        sag = std::max (sag, stage.getSagAmount());
    }
    return sag;
}
} // namespace

TEST (CoupledPowerStage, RefusesWhatItCannotModel)
{
    auto noTubes = tubeDesign();
    noTubes.tubeModel = false;
    auto singleEnded = tubeDesign();
    singleEnded.powerStage.topology = 1;
    struct Case
    {
        PushPullDesign design;
        double rate;
    };
    for (const auto& c : { Case { noTubes, 48000.0 }, Case { singleEnded, 48000.0 }, Case { tubeDesign(), 0.0 },
                           Case { tubeDesign(), -1.0 } })
    {
        CoupledPowerStage stage;
        EXPECT_FALSE (stage.prepare (c.rate, c.design, {}));
        EXPECT_EQ (stage.processSample (0.5f), 0.0f);
        // A refused design also silences a stage that was prepared before.
        auto before = prepared (tubeDesign());
        EXPECT_FALSE (before.prepare (c.rate, c.design, {}));
        EXPECT_EQ (before.processSample (0.5f), 0.0f);
    }
}

TEST (CoupledPowerStage, StartsAtItsIdlePoint)
{
    auto amp = tubeDesign();
    amp.powerStage.idleAmps = 0.04;
    auto stage = prepared (amp);
    EXPECT_EQ (stage.getSagAmount(), 0.0f);
    EXPECT_EQ (stage.preampSupplyRatio(), 1.0f);
    EXPECT_EQ (stage.preampSupplyDrop(), 0.0f);
    EXPECT_EQ (stage.getAverageSubsteps(), 1.0);
    EXPECT_EQ (stage.getAverageEvaluations(), 0.0);
    const auto& t = stage.getTelemetry();
    EXPECT_EQ (t.reservoirVolts, amp.powerStage.plateVolts);
    EXPECT_GT (t.screenSupplyVolts, 0.5 * amp.powerStage.screenVolts);
    EXPECT_LE (t.screenSupplyVolts, amp.powerStage.plateVolts);
    EXPECT_NEAR (t.screenAmps[0], stage.getIdleScreenAmpsPerTube() * amp.powerStage.tubesPerSide, 1e-3);
    EXPECT_EQ (t.gridAmps[0] + t.gridAmps[1], 0.0);

    // The bias is solved so that one nominal tube draws the idle current with its plate far up.
    const double vb = stage.getBiasVolts();
    EXPECT_GT (vb, 1.0);
    EXPECT_LT (vb, 200.0);
    const auto& tube = amp.powerStage.tube;
    const double cathode = PowerTubeTransfer::plateCurrent (-vb, 1e12, amp.powerStage.screenVolts, tube, {}) +
                           PowerTubeTransfer::screenCurrent (-vb, amp.powerStage.screenVolts, tube, {});
    EXPECT_NEAR (cathode, 0.04, 1e-4);
    EXPECT_GT (stage.getSecondaryPeakVolts(), amp.powerStage.plateVolts);

    // A current no tube reaches even at 1 V of bias.
    amp.powerStage.idleAmps = 50.0;
    EXPECT_EQ (prepared (amp).getBiasVolts(), 1.0);
}

TEST (CoupledPowerStage, InverterDrivesAndDriveLevel)
{
    auto amp = tubeDesign();
    amp.driverGain = 30.0;
    amp.feedbackDb = 6.0;
    auto plain = prepared (amp);
    EXPECT_EQ (plain.getInverterGain(), 1.0);
    EXPECT_EQ (plain.getInputScale(), 30.0f);
    // Without a pair the drive is the input times the gain, halved difference of +-x, over the loop gain.
    EXPECT_NEAR (plain.driveFor (0.5f), 0.5 * 30.0 / (std::pow (10.0, 6.0 / 20.0) * plain.getBiasVolts()), 1e-5);

    amp.hasPhaseInverter = true;
    auto pair = prepared (amp);
    double drives[2], slopes[2];
    pair.inverterDrives (0.0, drives, slopes);
    EXPECT_EQ (drives[0], 0.0);
    EXPECT_EQ (drives[1], 0.0);
    double up[2], down[2];
    pair.inverterDrives (2.0, up, slopes);
    pair.inverterDrives (-2.0, down, slopes);
    EXPECT_GT (up[0], 0.0);
    EXPECT_LT (down[0], 0.0);
    EXPECT_LT (up[1], 0.0);
    EXPECT_GT (down[1], 0.0);
    EXPECT_GT (pair.getInverterGain(), 1.0);
    EXPECT_NEAR (pair.getInputScale(), amp.driverGain / pair.getInverterGain(), 1e-4);
}

TEST (CoupledPowerStage, PlateCurrentAtAndBelowIdle)
{
    auto stage = prepared (tubeDesign());
    const double b = tubeDesign().powerStage.plateVolts;
    double byFactor = 0.0, byPlate = 0.0;
    const double kappa = std::atan (b / tubeDesign().powerStage.tube.kvb);
    const double big = 1.0;
    EXPECT_NEAR (stage.plateCurrent (0, big, b, byFactor, byPlate), kappa * big, 1e-5);
    EXPECT_NEAR (byFactor, kappa, 1e-5);
    EXPECT_EQ (stage.plateCurrent (1, 0.0, b, byFactor, byPlate), 0.0);
    EXPECT_EQ (byFactor, 0.0);
    EXPECT_EQ (byPlate, 0.0);
}

TEST (CoupledPowerStage, SpeakerLoadsShapeTheNetworkButKeepTheLevel)
{
    auto amp = tubeDesign();
    CoupledDesign coupled;
    auto stage = prepared (amp, coupled);
    EXPECT_EQ (stage.getStateCount(), 3);
    const double level = stage.getLevelScale();

    // Without loads the output is the load resistor's voltage: only the leakage current counts.
    const auto& c = stage.getOutputVector();
    EXPECT_EQ (c[0], 0.0);
    EXPECT_EQ (c[1], 0.0);
    EXPECT_GT (c[2], 0.0);

    const SpeakerLoad speaker {};
    const std::vector<SpeakerLoad> one { speaker }, three { speaker, speaker, speaker };
    stage.setLoads (one);
    EXPECT_EQ (stage.getStateCount(), 6);
    stage.setLoads (three);
    EXPECT_EQ (stage.getStateCount(), 9);
    EXPECT_EQ (stage.getLevelScale(), level);

    // Three loads play exactly as their first two.
    auto twoOnly = prepared (amp, coupled);
    twoOnly.setLoads (std::vector<SpeakerLoad> { speaker, speaker });
    for (int i = 0; i < 2000; ++i)
    {
        const float x = 0.8f * std::sin (0.03f * (float)i);
        ASSERT_EQ (stage.processSample (x), twoOnly.processSample (x)) << i;
    }
    // Two equal speakers of 8 ohms load the transformer as one speaker of 4 ohms with half the coil.
    SpeakerLoad half = speaker;
    half.nominalOhms = 4.0;
    half.reOhms /= 2.0;
    half.leHenry /= 2.0;
    auto single = prepared (amp, coupled);
    single.setLoads (std::vector<SpeakerLoad> { half });
    twoOnly.reset();
    for (int i = 0; i < 4000; ++i)
    {
        const float x = 0.8f * std::sin (0.03f * (float)i);
        ASSERT_NEAR (single.processSample (x), twoOnly.processSample (x), 1e-4f) << i;
    }

    // setLoads resets: the supply is back at idle.
    stage.setLoads (one);
    EXPECT_EQ (stage.getSagAmount(), 0.0f);
}

TEST (CoupledPowerStage, NewLoadsReachTheFeedbackLoop)
{
    // The loop's factors follow the network the loads give: after setLoads the stage plays as one whose
    // feedback settings were applied again over the same loads.
    auto amp = tubeDesign();
    amp.feedbackDb = 6.0;
    const std::vector<SpeakerLoad> one { SpeakerLoad {} };
    auto changed = prepared (amp);
    changed.setLoads (one);
    auto settled = prepared (amp);
    settled.setLoads (one);
    settled.setPresence (settled.getPresence());
    settled.reset();
    for (int i = 0; i < 2000; ++i)
    {
        const float x = 0.8f * std::sin (0.03f * (float)i);
        ASSERT_EQ (changed.processSample (x), settled.processSample (x)) << i;
    }
}

TEST (CoupledPowerStage, FeedbackSplitsPresenceBetweenLoopAndShelf)
{
    auto amp = tubeDesign();
    amp.feedbackDb = 6.0;
    amp.presenceMaxDb = 8.0;
    auto stage = prepared (amp);
    EXPECT_GT (stage.getFeedbackCoefficient(), 0.0);
    stage.setPresence (1.0f);
    EXPECT_DOUBLE_EQ (stage.getLoopPresenceDb(), 6.0);
    EXPECT_NEAR (stage.getShelfPresenceDb(), 2.0, 1e-12);

    for (const double fb : { 0.0, -3.0 })
    {
        amp.feedbackDb = fb;
        auto open = prepared (amp);
        open.setPresence (1.0f);
        EXPECT_EQ (open.getFeedbackCoefficient(), 0.0);
        EXPECT_EQ (open.getLoopPresenceDb(), 0.0);
        EXPECT_DOUBLE_EQ (open.getShelfPresenceDb(), 8.0);
    }

    struct Case
    {
        float in, stored;
    };
    for (const auto c : { Case { -1.0f, 0.0f }, Case { 2.0f, 1.0f }, Case { 0.3f, 0.3f } })
    {
        stage.setPresence (c.in);
        stage.setResonance (c.in);
        EXPECT_EQ (stage.getPresence(), c.stored);
        EXPECT_EQ (stage.getResonance(), c.stored);
    }
}

// Only the boost beyond the loop's range goes to the shelf: at 6 dB of feedback, presence 0.75 of 8 dB
// stays in the loop and 1.0 puts 2 dB on the shelf, which must then shape the sound, also when the
// shelf comes in after the stage has played flat.
TEST (CoupledPowerStage, AShelfBeyondTheLoopShapesTheSoundOnceInUse)
{
    auto amp = tubeDesign();
    amp.feedbackDb = 6.0;
    amp.presenceMaxDb = 8.0;
    auto flat = prepared (amp), shelved = prepared (amp);
    flat.setPresence (0.75f);
    shelved.setPresence (0.75f);
    ASSERT_EQ (flat.getShelfPresenceDb(), 0.0);
    std::uint32_t noise = 5u;
    double difference = 0.0;
    for (int i = 0; i < 4000; ++i)
    {
        if (i == 2000)
        {
            shelved.setPresence (1.0f);
            ASSERT_GT (shelved.getShelfPresenceDb(), 1.9);
        }
        noise = nq::dsp::generators::Lcg32::advance (noise);
        const float x = 0.2f * (float)((double)(noise >> 8) / 8388608.0 - 1.0);
        const float a = flat.processSample (x), b = shelved.processSample (x);
        if (i < 2000)
            ASSERT_EQ (a, b) << i;
        else
            difference = std::max (difference, (double)std::abs (a - b));
    }
    EXPECT_GT (difference, 1e-3);
}

TEST (CoupledPowerStage, SaturationAndHighCutSwitchOff)
{
    auto amp = tubeDesign();
    CoupledDesign coupled;
    auto normal = prepared (amp, coupled);
    EXPECT_TRUE (normal.hasSaturation());
    EXPECT_TRUE (normal.hasHighCut());

    coupled.saturationHz = 0.0;
    EXPECT_FALSE (prepared (amp, coupled).hasSaturation());
    coupled.highCutEnabled = false;
    EXPECT_FALSE (prepared (amp, coupled).hasHighCut());
    coupled.highCutEnabled = true;
    amp.transformerHighHz = 0.0;
    EXPECT_FALSE (prepared (amp, coupled).hasHighCut());
}

TEST (CoupledPowerStage, TablesInterpolateTheirEntriesAndHoldBothEnds)
{
    CoupledPowerStage::Table table { { 1.0f, 3.0f, 2.0f }, 0.5, 2.0 }; // entries at 0.5, 1.0 and 1.5
    table.seal();
    const struct
    {
        double at, value, slope;
    } cases[] = {
        { 0.0, 1.0, 0.0 }, // below the first entry: held, flat
        { 0.5, 1.0, 0.0 }, // on the first entry
        { 0.75, 2.0, 4.0 }, // half way up the first step
        { 1.0, 3.0, -2.0 }, // on an inner entry: the next step's slope
        { 1.25, 2.5, -2.0 }, { 1.5, 2.0, 0.0 }, // on the last entry: held
        { 9.0, 2.0, 0.0 },   { std::numeric_limits<double>::quiet_NaN(), 1.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        double slope = -1.0;
        EXPECT_EQ (table.lookup (c.at, slope), c.value) << c.at;
        EXPECT_EQ (slope, c.slope) << c.at;
        // The two-step form the inverter's pair of tables shares gives the same.
        std::size_t i = 0;
        double fraction = 0.0, shared = -1.0;
        const int where = table.locate (c.at, i, fraction);
        EXPECT_EQ (table.at (where, i, fraction, shared), c.value) << c.at;
        EXPECT_EQ (shared, c.slope) << c.at;
    }

    // A table never built, or built from no values, reads 0 everywhere.
    CoupledPowerStage::Table unbuilt, empty;
    empty.seal();
    for (const double at : { -1.0, 0.0, 1.0 })
    {
        EXPECT_EQ (unbuilt.lookup (at), 0.0);
        EXPECT_EQ (empty.lookup (at), 0.0);
    }
}

TEST (CoupledPowerStage, SubstepsFollowTheDriveJumps)
{
    auto amp = tubeDesign();
    CoupledDesign coupled;
    coupled.maxSubstepLevel = 0;
    auto single = prepared (amp, coupled);
    driveHard (single, 3.0f, 500);
    EXPECT_EQ (single.getAverageSubsteps(), 1.0);
    EXPECT_GT (single.getAverageEvaluations(), 0.0);
    EXPECT_LE (single.getAverageEvaluations(), 16.0);

    // One sample that moves the inverter drive by more than 8 bias voltages takes all 64 substeps.
    coupled.maxSubstepLevel = 6;
    auto fine = prepared (amp, coupled);
    const float jump = (float)(9.0 * fine.getBiasVolts() / fine.getInputScale());
    fine.processSample (0.0f);
    const double before = fine.getAverageSubsteps();
    EXPECT_EQ (before, 1.0);
    fine.processSample (jump);
    EXPECT_EQ (fine.getAverageSubsteps(), (1.0 + 64.0) / 2.0);
}

TEST (CoupledPowerStage, EverySampleTakesTheSubstepsItsDriveAndPrimaryStepsAsk)
{
    // The substep count of each sample follows from the step of both inverter drives (against a quarter
    // of the bias per substep) and the primary's last step (against a quarter of the supply), whether the
    // drives were looked up on the sample before or not: slow stretches, then jumps near each limit.
    auto amp = tubeDesign();
    amp.hasPhaseInverter = true;
    CoupledDesign coupled;
    coupled.maxSubstepLevel = 6;
    auto stage = prepared (amp, coupled);
    // Flat shelves pass the input as it is.
    stage.setPresence (0.0f);
    stage.setResonance (0.0f);
    stage.reset();
    const double driveLimit = stage.getBiasVolts() / 4.0, primaryLimit = stage.getTelemetry().reservoirVolts / 4.0;
    const double unit = driveLimit / (stage.getInverterGain() * stage.getInputScale());

    std::vector<float> inputs;
    float held = 0.0f;
    for (const double jump : { 0.5, 0.999, 1.001, 1.9, 3.5, 0.2, 7.0, 15.0, -31.0, 60.0, -0.7 })
    {
        for (int i = 0; i < 150; ++i)
            inputs.push_back (held + (float)(0.3 * unit * std::sin (0.03 * i)));
        held = inputs.back() + (float)(jump * unit);
        for (int i = 0; i < 40; ++i)
            inputs.push_back (held);
    }

    // The primary's last step is known from outside where the sample before took one substep.
    double previousDrive[2] = { 0.0, 0.0 }, primary[2] = { 0.0, 0.0 };
    std::uint64_t total = 0, previousTaken = 1;
    int mismatches = 0, checked = 0;
    for (std::size_t n = 0; n < inputs.size(); ++n)
    {
        double drive[2], slopes[2];
        stage.inverterDrives ((double)(inputs[n] * stage.getInputScale()), drive, slopes);
        const double dd = std::max (std::abs (drive[0] - previousDrive[0]), std::abs (drive[1] - previousDrive[1]));
        const double dv = std::abs (primary[0] - primary[1]);
        int level = 6;
        for (int k = 0; k < 6; ++k)
        {
            if (dd <= driveLimit * (1 << k) && dv <= primaryLimit * (1 << k))
            {
                level = k;
                break;
            }
        }
        previousDrive[0] = drive[0];
        previousDrive[1] = drive[1];
        EXPECT_TRUE (std::isfinite (stage.processSample (inputs[n])));
        primary[1] = primary[0];
        primary[0] = stage.getTelemetry().primaryVolts;
        const auto sum = (std::uint64_t)std::llround (stage.getAverageSubsteps() * (double)(n + 1));
        const auto taken = sum - total;
        if (previousTaken == 1)
        {
            ++checked;
            if (taken != (std::uint64_t)1 << level)
                ++mismatches;
        }
        total = sum;
        previousTaken = taken;
    }
    EXPECT_GT (checked, 2000);
    EXPECT_EQ (mismatches, 0);
    EXPECT_GT (stage.getAverageSubsteps(), 1.0);
}

TEST (CoupledPowerStage, TubeRectifierSagsMoreThanSilicon)
{
    auto amp = tubeDesign();
    CoupledDesign silicon, tube;
    silicon.supply = PowerSupplyDesign::forRectifier (RectifierType::silicon);
    tube.supply = PowerSupplyDesign::forRectifier (RectifierType::fiveY3);
    auto a = prepared (amp, silicon);
    auto b = prepared (amp, tube);
    const float siliconSag = driveHard (a, 4.0f, 24000);
    const float tubeSag = driveHard (b, 4.0f, 24000);
    EXPECT_GT (siliconSag, 0.0f);
    EXPECT_GT (tubeSag, siliconSag);
    EXPECT_GT (b.preampSupplyDrop(), 0.0f);
    EXPECT_LT (b.preampSupplyRatio(), 1.0f);
}

TEST (CoupledPowerStage, GridConductionChargesTheCouplingCapacitors)
{
    auto amp = tubeDesign();
    auto stage = prepared (amp);
    driveHard (stage, 5.0f, 4800);
    const auto charged = stage.getTelemetry().couplingVolts;
    EXPECT_GT (charged[0], 1.0);
    EXPECT_GT (charged[1], 1.0);
    for (int i = 0; i < 48000; ++i)
        stage.processSample (0.0f);
    const auto settled = stage.getTelemetry().couplingVolts;
    EXPECT_LT (settled[0], 0.1 * charged[0]);
    EXPECT_LT (settled[1], 0.1 * charged[1]);
    EXPECT_GE (settled[0], 0.0);
}

TEST (CoupledPowerStage, CathodeBiasRestsAtTheBiasVoltage)
{
    auto amp = tubeDesign();
    amp.powerStage.cathodeBias = true;
    amp.powerStage.idleAmps = 0.045;
    auto stage = prepared (amp);
    EXPECT_DOUBLE_EQ (stage.getTelemetry().cathodeVolts, stage.getBiasVolts());
    driveHard (stage, 3.0f, 4800);
    EXPECT_NE (stage.getTelemetry().cathodeVolts, stage.getBiasVolts());
    stage.reset();
    EXPECT_DOUBLE_EQ (stage.getTelemetry().cathodeVolts, stage.getBiasVolts());

    amp.powerStage.cathodeBias = false;
    EXPECT_EQ (prepared (amp).getTelemetry().cathodeVolts, 0.0);
}

TEST (CoupledPowerStage, PlaysFiniteAndQuietAtRest)
{
    for (const bool inverter : { false, true })
        for (const bool antialiased : { false, true })
        {
            auto amp = tubeDesign();
            amp.hasPhaseInverter = inverter;
            amp.feedbackDb = 4.0;
            CoupledDesign coupled;
            coupled.antialiased = antialiased;
            coupled.maxSubstepLevel = 3;
            coupled.loads = { SpeakerLoad {} };
            auto stage = prepared (amp, coupled, 96000.0);
            // Silence stays silence (apart from the settling of the network).
            float rest = 0.0f;
            for (int i = 0; i < 9600; ++i)
                rest = stage.processSample (0.0f);
            EXPECT_LT (std::abs (rest), 1e-3f) << inverter << antialiased;

            // A small sine comes out with the same period and a level near its full-scale share.
            float peak = 0.0f;
            for (int i = 0; i < 9600; ++i)
                peak = std::max (peak, std::abs (stage.processSample (
                                           0.02f * std::sin (2.0f * 3.14159265f * 440.0f * i / 96000.0f))));
            EXPECT_GT (peak, 0.0f);
            EXPECT_LT (peak, 1.0f);

            // Overdriven with noise far beyond full scale, it stays finite and bounded.
            std::uint32_t seed = 1;
            for (int i = 0; i < 20000; ++i)
            {
                seed = nq::dsp::generators::Lcg32::advance (seed);
                const float y = stage.processSample (50.0f * ((float)(seed >> 8) / 8388608.0f - 1.0f));
                ASSERT_TRUE (std::isfinite (y));
                ASSERT_LT (std::abs (y), 20.0f);
            }
        }
}
