#include <nq/ampsim/amp/AmpModel.h>
#include <nq/ampstages/nonlinear/TubeSet.h>

#include <gtest/gtest.h>

using nq::ampsim::AmpModel;

TEST (BuiltInAmps, StudioCleanIsItsWorkedExample)
{
    const auto models = AmpModel::loadBundled();
    const auto found = std::find_if (models.begin(), models.end(), [] (const AmpModel& m)
                                     { return m.id == "nq-studio-clean-40"; });
    ASSERT_NE (found, models.end());
    const auto& m = *found;
    EXPECT_EQ (m.name, "NQ Studio Clean 40");
    EXPECT_EQ (m.origin, 2);
    EXPECT_EQ (m.knobAsset, "knob/nq-modern-amp");
    EXPECT_EQ (m.lampAsset, "lamp/nq-blue");
    EXPECT_EQ (m.labelColour, 0xff1a1a1au);
    EXPECT_EQ (m.masterFullPot, 0.1277);
    EXPECT_EQ (m.outputTrimDb, 9.0);
    EXPECT_TRUE (m.controls.bass && m.controls.mid && m.controls.treble && m.controls.presence);
    EXPECT_TRUE (m.controls.resonance && m.controls.master);
    EXPECT_FALSE (m.controls.rectifier);
    EXPECT_FALSE (m.description.isEmpty());

    ASSERT_EQ (m.channels.size(), 1u);
    const auto& clean = m.channels[0];
    EXPECT_EQ (clean.name, "Clean");
    EXPECT_EQ (clean.gainAfterStage, 0);
    EXPECT_EQ (clean.toneStackAfterStage, 0);
    EXPECT_EQ (clean.brightShelfDb, 3.0);
    EXPECT_TRUE (clean.brightSwitchable);
    EXPECT_EQ (clean.shape, AmpModel::Shape {});
    EXPECT_EQ (clean.toneStack, (nq::dsp::filters::ToneStackComponents { 250000, 250000, 10000, 100000, 2.5e-10, 1e-07, 4.7e-08 }));
    ASSERT_EQ (clean.stages.size(), 2u);
    EXPECT_EQ (clean.stages[0].tube, AmpModel::tubeForName ("12AT7"));
    EXPECT_EQ (clean.stages[0].design.gridStopperOhms, 68000.0);
    EXPECT_EQ (clean.stages[0].design.couplingHz, 10.0);
    EXPECT_EQ (clean.stages[1].tube, AmpModel::twelveAX7());
    EXPECT_EQ (clean.stages[1].design.cathodeBypassHz, 120.0);
    EXPECT_EQ (clean.stages[1].design.sourceOhms, 60000.0);
    EXPECT_EQ (clean.stages[1].design.followerHeadroomVolts, 60.0);
    for (const auto& stage : clean.stages)
    {
        EXPECT_EQ (stage.design.supplyVolts, 380.0);
        EXPECT_EQ (stage.design.biasShiftAmount, 0.2);
    }

    const auto& power = m.powerAmp;
    EXPECT_EQ (m.powerTube, "6L6GC");
    EXPECT_TRUE (power.tubeModel);
    EXPECT_EQ (power.powerStage.topology, 0);
    EXPECT_EQ (power.powerStage.tubesPerSide, 1);
    EXPECT_EQ (power.powerStage.plateLoadOhms, 3800.0);
    EXPECT_DOUBLE_EQ (power.powerStage.idleAmps, 0.03);
    EXPECT_EQ (power.powerStage.screenVolts, 480.0);
    EXPECT_DOUBLE_EQ (power.phaseInverter.supplyVolts, 384.0);
    EXPECT_DOUBLE_EQ (m.outputImpedanceRatio, 22500.0 * 2.0 / 3800.0);
    EXPECT_EQ (power.powerStage.tubes, nq::dsp::nonlinear::makeTubeSet (40, 2, nq::dsp::nonlinear::TubeMatching::matched));
    EXPECT_EQ (power.feedbackDb, 10.0);
    EXPECT_EQ (power.sagAmount, 0.08);
    EXPECT_EQ (power.transformerHighHz, 12000.0);
}
