// The bucket-brigade pedals: the delay follows the clock law (comb spacing, echo time), stays in the
// record's limits under the LFO, regeneration lifts the comb's peaks, full repeats stay bounded and
// the defaults keep the level.
#include "ModulationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <complex>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
struct BbdRow
{
    CircuitPedalModule::Setup (*setup)();
    const char* id;
    int timeKnob; // -1: none
    int depthKnob;
    int repeatKnob; // -1: none
};
const BbdRow bbdRows[] = {
    { &CircuitPedalModule::vintageChorusSetup, "vintage-chorus", -1, 1, -1 },
    { &CircuitPedalModule::vintageChorusSetup, "blue-chorus", -1, 1, -1 },
    { &CircuitPedalModule::vintageFlangerSetup, "vintage-flanger", 0, 1, 3 },
    { &CircuitPedalModule::vintageFlangerSetup, "violet-flanger", 0, 1, 3 },
    { &CircuitPedalModule::vintageDelaySetup, "vintage-delay", 0, 3, 1 },
    { &CircuitPedalModule::vintageDelaySetup, "pink-delay", 0, 3, 1 },
};

class BucketBrigades : public ::testing::TestWithParam<BbdRow>
{
};

double lawDelay (const CircuitPedal& record, double position)
{
    const auto& c = record.delay.clock;
    return c.shortest * std::pow (c.longest / c.shortest, position);
}

/** Where |x| peaks in [from, to), between samples by a parabola. */
double peakTime (const std::vector<float>& v, std::size_t from, std::size_t to)
{
    std::size_t best = from;
    for (std::size_t i = from; i < to && i < v.size(); ++i)
        if (std::abs (v[i]) > std::abs (v[best]))
            best = i;
    if (best == 0 || best + 1 >= v.size())
        return static_cast<double> (best);
    const double a = std::abs (v[best - 1]), b = std::abs (v[best]), c = std::abs (v[best + 1]);
    const double d = a - 2.0 * b + c;
    return static_cast<double> (best) + (d != 0.0 ? 0.5 * (a - c) / d : 0.0);
}

/** The pedal's response to a 0.5 V click after half a second of settling. */
std::vector<float> clickResponse (PedalHost& host, double seconds)
{
    std::vector<float> in (static_cast<std::size_t> ((0.5 + seconds) * 48000.0));
    in[24000] = 0.5f;
    return host.process (in);
}

std::string bbdRowName (const char* id)
{
    std::string name = id;
    std::replace (name.begin(), name.end(), '-', '_');
    return name;
}
} // namespace

TEST_P (BucketBrigades, TheEchoFollowsTheClockLaw)
{
    const auto& row = GetParam();
    const auto setup = row.setup();
    const auto record = bundledCircuitPedal (row.id);
    ASSERT_TRUE (record.has_value() && record->delay.present);
    // The delays within 1 %, the chorus and flanger combs (spacing 1 / delay) within 5 %.
    const bool delay = setup.kind == "vintage-delay";
    for (const float knob : { 0.0f, 5.0f, 10.0f })
    {
        if (row.timeKnob < 0 && knob != 5.0f)
            continue;
        PedalHost host (setup, 48000.0, modelOf (setup, row.id));
        host.setKnob (row.depthKnob, 0.0f);
        if (row.timeKnob >= 0)
            host.setKnob (row.timeKnob, knob);
        if (row.repeatKnob >= 0)
            host.setKnob (row.repeatKnob, 0.0f);
        host.settle();
        const double expected = lawDelay (*record, row.timeKnob >= 0 ? knob / 10.0 : 0.5);
        const auto out = clickResponse (host, 2.0 * expected + 0.05);
        // The dry click, then the delayed one.
        const double dry = peakTime (out, 24000, 24000 + 200);
        const auto wetFrom = static_cast<std::size_t> (dry + 0.5 * expected * 48000.0);
        const double wet = peakTime (out, wetFrom, wetFrom + static_cast<std::size_t> (expected * 48000.0));
        EXPECT_NEAR ((wet - dry) / 48000.0, expected, (delay ? 0.01 : 0.05) * expected) << "knob " << knob;
    }
}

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

INSTANTIATE_TEST_SUITE_P (Records, BucketBrigades, ::testing::ValuesIn (bbdRows),
                          [] (const auto& row) { return bbdRowName (row.param.id); });

TEST (BucketBrigades, FullRegenLiftsTheFlangersCombPeaksBySixDecibels)
{
    const auto setup = CircuitPedalModule::vintageFlangerSetup();
    for (const auto& id : setup.records)
    {
        double peak[2] {};
        for (const int regen : { 0, 1 })
        {
            PedalHost host (setup, 48000.0, modelOf (setup, id));
            host.setKnob (1, 0.0f); // width: a still comb
            host.setKnob (3, regen * 10.0f);
            host.settle();
            const auto out = clickResponse (host, 0.3);
            for (double hz = 100.0; hz < 5000.0; hz += 5.0)
            {
                std::complex<double> sum;
                for (std::size_t i = 24000; i < out.size(); ++i)
                    sum += static_cast<double> (out[i]) *
                           std::polar (1.0, -2.0 * std::numbers::pi * hz * static_cast<double> (i - 24000) / 48000.0);
                peak[regen] = std::max (peak[regen], std::abs (sum));
            }
        }
        EXPECT_GT (20.0 * std::log10 (peak[1] / peak[0]), 6.0) << id;
    }
}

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

TEST (BucketBrigades, AKnobChunkInOnePassSoundsAsSampleBySample)
{
    // With no activity to measure, the netlist and the mixer take each knob chunk in one pass of
    // their kernels; measured, each sample goes through the whole path in turn. Quiet notes and
    // notes that drive the small circuits into their rails, knobs moving in between, in blocks of
    // uneven length: the same output to the bit.
    for (const auto& row : bbdRows)
        ASSERT_NO_FATAL_FAILURE (nq::ampsim::test::expectTheSameMeasuredOrNot (row.id));
}
