/*
 * Tests the registry of power stage backends and the two backends it lists first, the classic one
 * and the coupled one. A backend is found by id, made by its factory, prepared with a sample rate
 * and a spec, and then run sample by sample. The tests read sag, supply drop or telemetry between
 * samples, and use clones to check that the running state is copied whole. The last test drives
 * both backends with the same signal and compares their levels.
 */
#include "nq/ampsim/power/CoupledPowerBackend.h"
#include "nq/ampsim/power/LegacyPowerStage.h"
#include "nq/ampsim/power/PowerStageBackends.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nq::ampsim;

TEST (PowerStageBackends, RegistryFindsAndIgnoresDuplicates)
{
    const auto* legacy = PowerStageBackends::find ("legacy");
    ASSERT_NE (legacy, nullptr);
    // The classic backend must stay at the front of the registry, and ids are compared with case,
    // so "Legacy" finds nothing.
    EXPECT_EQ (legacy, &PowerStageBackends::all().front());
    EXPECT_EQ (legacy->displayName, "Classic");
    EXPECT_EQ (PowerStageBackends::find ("Legacy"), nullptr);
    EXPECT_EQ (PowerStageBackends::find ("nothing"), nullptr);

    const auto size = PowerStageBackends::all().size();
    // The duplicate's factory returns null. Had it replaced the registered entry, the name check
    // and the factory call below would both fail.
    PowerStageBackends::add ({ "legacy", 1, "Another", [] { return std::unique_ptr<PowerStageBackend>(); } });
    EXPECT_EQ (PowerStageBackends::all().size(), size);
    EXPECT_EQ (PowerStageBackends::find ("legacy")->displayName, "Classic");

    auto backend = legacy->factory();
    ASSERT_NE (backend, nullptr);
    EXPECT_FALSE (backend->modelsSpeakerLoad());
}

namespace
{
/** Drives a backend hard for a while and returns its largest sag. */
float maximumSag (PowerStageBackend& backend)
{
    // Runs 48000 samples of a sine with an amplitude of 5 and does not reset afterwards, so the
    // backend is left sagged. The test below relies on that when it reads the supply drop and
    // clones the stage.
    float sag = 0.0f;
    for (int i = 0; i < 48000; ++i)
    {
        backend.processSample (std::sin (i * 0.05f) * 5.0f);
        sag = std::max (sag, backend.getSagAmount());
    }
    return sag;
}
} // namespace

TEST (LegacyPowerStage, SiliconRectifierSagsLessAndClonesCarryTheState)
{
    // Silicon with sag 0.5 behaves exactly as a tube rectifier with 0.3 x 0.5.
    PowerStageSpec spec;
    spec.design.sagAmount = 0.5;
    spec.tubeRectifier = false;
    LegacyPowerStage tube, silicon, scaled;
    silicon.prepare (48000.0, spec);
    spec.tubeRectifier = true;
    tube.prepare (48000.0, spec);
    // With the rectifier left unset, the sag amount is given as 0.5 x 0.3 = 0.15. Matching the
    // silicon result shows that silicon applies the factor 0.3 itself.
    spec.tubeRectifier.reset();
    spec.design.sagAmount = 0.5 * 0.3;
    scaled.prepare (48000.0, spec);
    const float siliconSag = maximumSag (silicon);
    EXPECT_FLOAT_EQ (siliconSag, maximumSag (scaled));
    EXPECT_GT (maximumSag (tube), 2.0f * siliconSag);

    // The supply drop follows the sag slowly.
    float drop = 0.0f;
    // No audio runs in this loop, so the sag holds still while the repeated calls let the drop
    // catch up with it. Reading the drop is thus a step in time, not a plain query.
    for (int i = 0; i < 48000; ++i)
        drop = tube.preampSupplyDrop();
    EXPECT_NEAR (drop, tube.getSagAmount(), 1e-3f);

    // Cloned while still sagged, so equal samples show that the sag and filter states were copied,
    // not just the settings. Each stage then advances on its own.
    auto copy = tube.clone();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (copy->processSample (0.3f), tube.processSample (0.3f));
    tube.reset();
    EXPECT_EQ (tube.getSagAmount(), 0.0f);
}

TEST (CoupledPowerBackend, RegisteredSecondAndModelsTheSpeaker)
{
    const auto& all = PowerStageBackends::all();
    // Later entries may exist, but the coupled backend must hold the second place, right after the
    // classic one.
    ASSERT_GE (all.size(), 2u);
    EXPECT_EQ (all[1].id, "coupled");
    EXPECT_EQ (all[1].displayName, "Coupled (experimental)");
    EXPECT_EQ (PowerStageBackends::find ("coupled"), &all[1]);
    const auto size = all.size();
    PowerStageBackends::add ({ "coupled", 1, "Other", [] { return std::unique_ptr<PowerStageBackend>(); } });
    EXPECT_EQ (PowerStageBackends::all().size(), size);

    auto backend = all[1].factory();
    ASSERT_NE (backend, nullptr);
    EXPECT_TRUE (backend->modelsSpeakerLoad());

    // Without the tube model the stage refuses, and the engine falls back to the classic stage.
    PowerStageSpec spec;
    EXPECT_FALSE (backend->prepare (48000.0, spec));
    // The tube model is off in a default spec, and turning it on is all that this backend needs to
    // accept the spec.
    spec.design.tubeModel = true;
    ASSERT_TRUE (backend->prepare (48000.0, spec));

    // Read before any sample, the telemetry shows the stage at rest: the supply at the full plate
    // voltage, no grid current, and a plate current above zero because the tubes idle biased on.
    PowerStageTelemetry telemetry;
    backend->readTelemetry (telemetry);
    EXPECT_TRUE (telemetry.valid);
    EXPECT_FLOAT_EQ (telemetry.supplyVolts, (float)spec.design.powerStage.plateVolts);
    EXPECT_EQ (telemetry.gridAmps, 0.0f);
    EXPECT_GT (telemetry.plateAmps, 0.0f);

    // Gives the stage some history before the clone, so that a copy that had started from rest
    // would differ in the comparison.
    for (int i = 0; i < 200; ++i)
        backend->processSample (std::sin (0.1f * i));
    auto copy = backend->clone();
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (copy->processSample (0.4f), backend->processSample (0.4f));
    backend->readTelemetry (telemetry);
    EXPECT_NE (telemetry.primaryVolts, 0.0f);
}

TEST (CoupledPowerBackend, DesignFromTheSpec)
{
    using nq::dsp::nonlinear::RectifierType;
    PowerStageSpec spec;
    spec.design.tubeModel = true;
    spec.tubeRectifier = true;
    spec.rectifier = "silicon";
    spec.windingOhms = 150.0;
    spec.plateResistanceOhms = 0.0;
    spec.screenResistorOhms = 1000.0;
    auto design = CoupledPowerBackend::designFor (spec);
    // The tubeRectifier flag wins over the rectifier name: true turns "silicon" into a tube type.
    EXPECT_EQ (design.supply.rectifier, RectifierType::fiveU4);
    EXPECT_EQ (design.supply.windingOhms, 150.0);
    EXPECT_EQ (design.supply.reservoirFarads, 4e-5);
    // Zero is passed through as a real value and is not taken to mean that the default should be
    // used.
    EXPECT_EQ (design.plateResistanceOhms, 0.0);
    EXPECT_EQ (design.screenResistorOhms, 1000.0);
    ASSERT_EQ (design.loads.size(), 1u); // the default speaker
    EXPECT_EQ (design.loads[0].reOhms, 6.5);
    EXPECT_EQ (design.maxSubstepLevel, 2);
    EXPECT_FALSE (design.antialiased);

    spec.tubeRectifier = false;
    spec.highQuality = true;
    spec.speakerLoads = { { 5.0, 1e-4, 80.0, 4.0, 0.5, 16.0 },
                          { 6.0, 2e-4, 90.0, 5.0, 0.6, 8.0 },
                          { 7.0, 3e-4, 95.0, 6.0, 0.7, 4.0 } };
    design = CoupledPowerBackend::designFor (spec);
    EXPECT_EQ (design.supply.rectifier, RectifierType::silicon);
    // At most two loads are kept, in the order given, so the third speaker is dropped.
    ASSERT_EQ (design.loads.size(), 2u);
    EXPECT_EQ (design.loads[0].nominalOhms, 16.0);
    EXPECT_EQ (design.loads[1].reOhms, 6.0);
    EXPECT_EQ (design.loads[1].shuntOhms, 0.0);
    EXPECT_EQ (design.maxSubstepLevel, 3);
    EXPECT_TRUE (design.antialiased);
    EXPECT_EQ (CoupledPowerBackend::rectifierFor (spec), RectifierType::silicon);
}

TEST (CoupledPowerBackend, CalibratedToTheClassicLevel)
{
    // Both stages scale to the same reference pentode pair, so a small signal comes out at a similar
    // level (the transformer and speaker shape the coupled one a little), and a hard drive stays near
    // full power.
    for (const bool inverter : { false, true })
        for (const double feedback : { 0.0, 6.0 })
        {
            // Each combination gets freshly made stages, and the tube model must be on or the
            // coupled prepare would return false.
            PowerStageSpec spec;
            spec.design.tubeModel = true;
            spec.design.hasPhaseInverter = inverter;
            spec.design.feedbackDb = feedback;
            CoupledPowerBackend coupled;
            LegacyPowerStage classic;
            ASSERT_TRUE (coupled.prepare (96000.0, spec));
            classic.prepare (96000.0, spec);
            for (const float level : { 0.05f, 4.0f })
            {
                // Both stages restart for each level, so bias shift and sag from one run cannot
                // colour the next.
                coupled.reset();
                classic.reset();
                float peakCoupled = 0.0f, peakClassic = 0.0f;
                for (int i = 0; i < 19200; ++i)
                {
                    const float x = level * std::sin (2.0f * 3.14159265f * 440.0f * (float)i / 96000.0f);
                    const float a = coupled.processSample (x), b = classic.processSample (x);
                    // Skips the first 0.1 s of 0.2 s, leaving about 44 cycles of 440 Hz after the
                    // start-up has died down.
                    if (i > 9600)
                    {
                        peakCoupled = std::max (peakCoupled, std::abs (a));
                        peakClassic = std::max (peakClassic, std::abs (b));
                    }
                }
                EXPECT_GT (peakCoupled, 0.7f * peakClassic) << inverter << " " << feedback << " " << level;
                EXPECT_LT (peakCoupled, 1.3f * peakClassic) << inverter << " " << feedback << " " << level;
            }
            // A level within the bounds is not enough: the solver must also have converged, so the
            // count of samples where it gave up has to be zero.
            EXPECT_EQ (coupled.getStage().getUnconvergedSamples(), 0u);
        }
}
