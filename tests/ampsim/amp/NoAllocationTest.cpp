/*
 * Runs the amp's stages under an allocation counter and expects it to stay at zero. Preparing,
 * cloning and creating the sample block come before the counter, so they may allocate; processing,
 * control changes and resets come after it and may not. The first test chains several stages, the
 * second plays the coupled power backend alone.
 */
#include "nq/test/AllocationCounter.h"
#include "nq/ampsim/power/CoupledPowerBackend.h"
#include "nq/ampsim/power/LegacyPowerStage.h"
#include "nq/dsp/filters/PassiveNetwork.h"
#include "nq/dsp/filters/ToneStack.h"
#include "nq/dsp/nonlinear/Oversampler.h"
#include "nq/dsp/nonlinear/TriodeStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace nq::dsp;

TEST (AmpStages, ProcessingAndControlChangesAllocateNothing)
{
    nonlinear::Oversampler oversampler;
    oversampler.prepare (8, 64, 90.0);
    nonlinear::TriodeStage triode;
    nonlinear::TriodeStageDesign design;
    design.inputCouplingHz = 10.0;
    triode.prepare (352800.0, design, {});
    filters::ToneStack stack;
    stack.prepare (352800.0, filters::ToneStackComponents::british());
    filters::PassiveNetwork network;
    network.prepare (352800.0, { 3,
                                 1,
                                 2,
                                 { { filters::PassiveElement::capacitor, 1, 2, 0, 10e-9, -1, 0 },
                                   { filters::PassiveElement::pot, 0, 2, 0, 1e6, 0, 1 } } });
    nq::ampsim::PowerStageSpec spec;
    spec.design.tubeModel = true;
    spec.design.hasPhaseInverter = true;
    spec.design.feedbackDb = 4.0;
    nq::ampsim::LegacyPowerStage prepared;
    prepared.prepare (352800.0, spec);
    // The clone is what plays below, so an allocation it put off until its first sample would be
    // counted.
    const auto power = prepared.clone();
    std::vector<float> block (64, 0.25f);

    nq::test::AllocationCounter counter;
    for (int pass = 0; pass < 4; ++pass)
    {
        auto up = oversampler.upsample (block);
        // The first control and the presence move with each pass, so the setters meet new values
        // while the counter runs.
        const float controls[] { 0.1f * pass, 0.5f, 0.9f };
        stack.setControls (controls[0], controls[1], controls[2]);
        network.setControls (controls);
        power->setPresence (0.2f * pass);
        for (auto& sample : up)
        {
            sample = triode.processSample (sample);
            sample = stack.processSample (sample * 0.01f);
            sample = network.processSample (sample);
            // Subtracting the supply drop brings that getter under the count as well.
            sample = power->processSample (sample) - power->preampSupplyDrop();
        }
        oversampler.downsample (block);
        oversampler.reset();
        triode.reset();
        power->reset();
    }
    EXPECT_EQ (counter.count(), 0u);
}

TEST (AmpStages, CoupledPowerStageAllocatesNothingWhilePlaying)
{
    for (const bool highQuality : { false, true })
    {
        nq::ampsim::PowerStageSpec spec;
        spec.design.tubeModel = true;
        spec.design.hasPhaseInverter = true;
        spec.design.feedbackDb = 6.0;
        // Cathode bias follows the quality flag, so the two runs cover both bias kinds, but not
        // each kind at both qualities.
        spec.design.powerStage.cathodeBias = highQuality;
        spec.highQuality = highQuality;
        nq::ampsim::CoupledPowerBackend prepared;
        ASSERT_TRUE (prepared.prepare (96000.0, spec));
        const auto power = prepared.clone();
        nq::ampsim::PowerStageTelemetry telemetry;

        nq::test::AllocationCounter counter;
        for (int pass = 0; pass < 3; ++pass)
        {
            power->setPresence (0.3f * pass);
            power->setResonance (1.0f - 0.3f * pass);
            // The argument is evaluated before the call, so each input carries the supply drop
            // left by the sample before.
            for (int i = 0; i < 2000; ++i)
                power->processSample (power->preampSupplyDrop() + 8.0f * std::sin (0.02f * i));
            power->readTelemetry (telemetry);
            power->reset();
        }
        EXPECT_EQ (counter.count(), 0u);
    }
}
