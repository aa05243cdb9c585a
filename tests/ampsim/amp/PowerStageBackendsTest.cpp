#include <nq/ampsim/power/LegacyPowerStage.h>
#include <nq/ampsim/power/PowerStageBackends.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace nq::ampsim;

TEST (PowerStageBackends, RegistryFindsAndIgnoresDuplicates)
{
    const auto* legacy = PowerStageBackends::find ("legacy");
    ASSERT_NE (legacy, nullptr);
    EXPECT_EQ (legacy, &PowerStageBackends::all().front());
    EXPECT_EQ (legacy->displayName, "Classic");
    EXPECT_EQ (PowerStageBackends::find ("Legacy"), nullptr);
    EXPECT_EQ (PowerStageBackends::find ("nothing"), nullptr);

    const auto size = PowerStageBackends::all().size();
    PowerStageBackends::add ({ "legacy", 1, "Another", []
                               { return std::unique_ptr<PowerStageBackend>(); } });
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
    spec.tubeRectifier.reset();
    spec.design.sagAmount = 0.5 * 0.3;
    scaled.prepare (48000.0, spec);
    const float siliconSag = maximumSag (silicon);
    EXPECT_FLOAT_EQ (siliconSag, maximumSag (scaled));
    EXPECT_GT (maximumSag (tube), 2.0f * siliconSag);

    // The supply drop follows the sag slowly.
    float drop = 0.0f;
    for (int i = 0; i < 48000; ++i)
        drop = tube.preampSupplyDrop();
    EXPECT_NEAR (drop, tube.getSagAmount(), 1e-3f);

    auto copy = tube.clone();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (copy->processSample (0.3f), tube.processSample (0.3f));
    tube.reset();
    EXPECT_EQ (tube.getSagAmount(), 0.0f);
}
