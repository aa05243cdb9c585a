// The clipping families: overdrive, distortion, fuzz and the sustain fuzz, a row per model.
#include "PedalTestSupport.h"

#include <gtest/gtest.h>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
struct DriveModel
{
    CircuitPedalModule::Setup (*setup)();
    int model;
    const char* id;
};

const DriveModel driveModels[] = {
    { &CircuitPedalModule::overdriveSetup, 0, "green-drive" },
};

class DriveModels : public ::testing::TestWithParam<DriveModel>
{
};
} // namespace

TEST_P (DriveModels, DistortionRisesWithTheDriveKnobAndDefaultsStayNearUnity)
{
    const auto& row = GetParam();
    PedalHost host (row.setup(), 48000.0, row.model);
    ASSERT_NE (host.pedal().getCurrentEngine(), nullptr);
    EXPECT_EQ (host.pedal().getCurrentEngine()->getRecordId(), row.id);

    double last = -1.0;
    for (const float drive : { 0.0f, 2.5f, 5.0f, 7.5f, 10.0f })
    {
        host.setAllKnobs (5.0f);
        host.setKnob (0, drive);
        const auto out = host.process (sine (0.4, 440.0, 0.1));
        const double thd = harmonicDistortion (out, 440.0, 0.2);
        std::printf ("%s drive %.1f thd %.4f rms %.4f\n", row.id, drive, thd, rms (out, out.size() / 2, out.size()));
        EXPECT_GE (thd, last * 0.98) << drive;
        last = thd;
    }
    host.setAllKnobs (5.0f);
    const auto out = host.process (sine (0.4, 440.0, 0.1));
    const double gainDb = 20.0 * std::log10 (rms (out, out.size() / 2, out.size()) / (0.1 / std::sqrt (2.0)));
    EXPECT_NEAR (gainDb, 0.0, 6.0);
}

INSTANTIATE_TEST_SUITE_P (Records, DriveModels, ::testing::ValuesIn (driveModels),
                          [] (const auto& info)
                          {
                              auto name = std::string (info.param.id);
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });
