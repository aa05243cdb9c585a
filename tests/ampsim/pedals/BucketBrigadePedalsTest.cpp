// The bucket-brigade pedals: the LFO moves the delay inside the record's limits, full repeats stay
// bounded and the defaults keep the level.
#include "ModulationTestSupport.h"

#include <gtest/gtest.h>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
struct BbdRow
{
    CircuitPedalModule::Setup (*setup)();
    const char* id;
};
const BbdRow bbdRows[] = {
    { &CircuitPedalModule::vintageChorusSetup, "vintage-chorus" },
    { &CircuitPedalModule::vintageChorusSetup, "blue-chorus" },
    { &CircuitPedalModule::vintageFlangerSetup, "vintage-flanger" },
    { &CircuitPedalModule::vintageFlangerSetup, "violet-flanger" },
    { &CircuitPedalModule::vintageDelaySetup, "vintage-delay" },
    { &CircuitPedalModule::vintageDelaySetup, "pink-delay" },
};

class BucketBrigades : public ::testing::TestWithParam<BbdRow>
{
};

std::string bbdRowName (const char* id)
{
    std::string name = id;
    std::replace (name.begin(), name.end(), '-', '_');
    return name;
}
} // namespace

TEST_P (BucketBrigades, TheLfoKeepsTheDelayInsideTheRecordsLimits)
{
    const auto& row = GetParam();
    const auto setup = row.setup();
    const auto record = bundledCircuitPedal (row.id);
    ASSERT_TRUE (record.has_value());
    PedalHost host (setup, 48000.0, modelOf (setup, row.id));
    host.setAllKnobs (10.0f);
    host.settle();
    double low = 1e9, high = 0.0;
    auto signal = sine (PedalHost::blockSize * 560.0 / 48000.0, 440.0, 0.1);
    for (std::size_t start = 0; start < signal.size(); start += PedalHost::blockSize)
    {
        float* channels[] = { signal.data() + start };
        host.pedal().process (juce::dsp::AudioBlock<float> (channels, 1, PedalHost::blockSize));
        const double d = host.pedal().getCurrentEngine()->getDelaySeconds();
        low = std::min (low, d), high = std::max (high, d);
    }
    EXPECT_GE (low, record->delay.clock.shortest * (1.0 - 1e-9));
    EXPECT_LE (high, record->delay.clock.longest * (1.0 + 1e-9));
    EXPECT_GT (high, low * 1.01) << "the LFO moves the delay";
    for (const float y : signal)
        ASSERT_TRUE (std::isfinite (y));
    EXPECT_LT (rms (signal, 48000, signal.size()), 3.0) << "full repeats stay bounded";
}

INSTANTIATE_TEST_SUITE_P (Records, BucketBrigades, ::testing::ValuesIn (bbdRows), [] (const auto& row)
                          { return bbdRowName (row.param.id); });

TEST (BucketBrigades, AtTheDefaultsASineStaysNearTheBypassedLevel)
{
    for (const auto& row : bbdRows)
    {
        const auto setup = row.setup();
        PedalHost host (setup, 48000.0, modelOf (setup, row.id));
        const auto in = sine (2.0, 440.0, 0.1);
        const auto out = host.process (in);
        const double ratio = rms (out, 48000, 96000) / rms (in, 48000, 96000);
        EXPECT_GT (ratio, 0.5) << row.id;
        EXPECT_LT (ratio, 2.0) << row.id;
    }
}
