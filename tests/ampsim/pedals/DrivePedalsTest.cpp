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
    bool distortionRises; // with the first knob, at 0.1 V
    bool squares; // turns a 0.3 V sine into a square at full fuzz or sustain, the tone at noon
    bool flatTopped; // and that square comes out flat-topped: its crest factor stays under 1.15
};

const DriveModel driveModels[] = {
    { &CircuitPedalModule::overdriveSetup, 0, "green-drive", true, false, false },
    { &CircuitPedalModule::overdriveSetup, 1, "yellow-drive", true, false, false },
    { &CircuitPedalModule::overdriveSetup, 2, "gold-drive", true, false, false },
    { &CircuitPedalModule::overdriveSetup, 3, "blues-drive", true, false, false },
    { &CircuitPedalModule::overdriveSetup, 4, "clear-drive", true, false, false },
    { &CircuitPedalModule::distortionSetup, 0, "opamp-distortion", true, false, false },
    { &CircuitPedalModule::distortionSetup, 1, "orange-distortion", true, false, false },
    { &CircuitPedalModule::fuzzSetup, 0, "round-fuzz", true, true, true },
    { &CircuitPedalModule::fuzzSetup, 1, "mk-fuzz", true, true, true },
    { &CircuitPedalModule::fuzzSetup, 2, "treble-booster", true, false, false },
    { &CircuitPedalModule::muffSetup, 0, "muff", true, true, true },
};

class DriveModels : public ::testing::TestWithParam<DriveModel>
{
};

double rmsDb (const std::vector<float>& v) { return 20.0 * std::log10 (rms (v, v.size() / 2, v.size())); }
} // namespace

TEST_P (DriveModels, ClipLikeTheirKindAndSitNearUnityAtTheDefaults)
{
    const auto& row = GetParam();
    PedalHost host (row.setup(), 48000.0, row.model);
    ASSERT_NE (host.pedal().getCurrentEngine(), nullptr);
    EXPECT_EQ (host.pedal().getCurrentEngine()->getRecordId(), row.id);

    const auto out = host.process (sine (0.4, 440.0, 0.1));
    EXPECT_NEAR (rmsDb (out) - 20.0 * std::log10 (0.1 / std::sqrt (2.0)), 0.0, 6.0);

    if (row.distortionRises)
    {
        std::vector<double> thd;
        for (const float drive : { 0.0f, 2.5f, 5.0f, 7.5f, 10.0f })
        {
            host.setKnob (0, drive);
            thd.push_back (harmonicDistortion (host.process (sine (0.4, 440.0, 0.1)), 440.0, 0.2));
        }
        for (std::size_t i = 1; i < thd.size(); ++i)
            EXPECT_GE (thd[i], 0.98 * thd[i - 1]) << "drive step " << i;
        EXPECT_GT (thd.back(), 1.3 * thd.front());
    }
    if (row.squares)
    {
        host.setKnob (0, 10.0f);
        host.setKnob (2, 10.0f);
        // The tone stage after the clipper rounds the corners, so the square shows
        // in its harmonics: a square's come to 0.48 of the fundamental.
        const auto full = host.process (sine (0.4, 440.0, 0.3));
        EXPECT_GT (harmonicDistortion (full, 440.0, 0.2), 0.3);
        if (row.flatTopped)
        {
            EXPECT_LT (crestFactor (full, full.size() / 2), 1.15);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Records, DriveModels, ::testing::ValuesIn (driveModels),
                          [] (const auto& row)
                          {
                              auto name = std::string (row.param.id);
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });

TEST (DriveModels, AtHighQualityTheFuzzesAliasAtLeastSixDecibelsLessThanAtStandard)
{
    // The hard clippers turned up and fed a loud 1490 Hz tone, whose harmonics fold back between
    // them, not onto them. A fuzz's coupling capacitors take seconds to settle about the clipped
    // swing, and that drift does not repeat with the tone either: only the last half second counts.
    // Its 17th harmonic lies just above the host's Nyquist, where a stage next to the host rate that
    // is not narrowed folds it back at any factor, some 40 dB under the tone.
    for (const auto& row : driveModels)
    {
        if (!row.squares)
            continue;
        SCOPED_TRACE (row.id);
        double offHarmonics[2] {};
        for (const int quality : { 1, 2 })
        {
            PedalHost host (row.setup(), 48000.0, row.model);
            host.tree().raw ("amp.quality").store (static_cast<float> (quality));
            host.settle();
            host.setKnob (0, 10.0f);
            offHarmonics[quality - 1] = offHarmonicsDb (host.process (sine (3.5, 1490.0, 0.3)), 1490.0, 0.5);
        }
        EXPECT_LT (offHarmonics[1], offHarmonics[0] - 6.0)
            << "Standard " << offHarmonics[0] << " dB, High " << offHarmonics[1] << " dB";
    }
}

TEST (DriveModels, MuffSustainsAndTheTrebleBoosterLiftsTheTreble)
{
    PedalHost muff (CircuitPedalModule::muffSetup());
    muff.setAllKnobs (10.0f);
    const double loud = rmsDb (muff.process (sine (0.4, 440.0, 0.3)));
    const double quiet = rmsDb (muff.process (sine (0.4, 440.0, 0.3 * std::pow (10.0, -1.5))));
    EXPECT_LT (loud - quiet, 8.0);

    PedalHost booster (CircuitPedalModule::fuzzSetup(), 48000.0, 2);
    const double treble = rmsDb (booster.process (sine (0.4, 3000.0, 0.01)));
    const double bass = rmsDb (booster.process (sine (0.4, 100.0, 0.01)));
    EXPECT_GT (treble - bass, 10.0);
}
