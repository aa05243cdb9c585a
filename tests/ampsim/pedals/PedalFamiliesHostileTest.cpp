// The pedal families beyond the drives: hostile knob values and input give finite output, and the
// audio calls allocate nothing while the knobs jump about.
#include "PedalTestSupport.h"

#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
// Drives every listed model through a hosted pedal whose knob parameters and input carry NaN,
// infinity and huge values. Each table row pairs a setup function with an index into its records,
// and the parameterised suite makes one test of each row. The test builds all it needs first,
// starts the allocation counter, then loops over storing knobs, processing in place, checking the
// output and refilling the input.
struct Model
{
    CircuitPedalModule::Setup (*setup)();
    int index;
    const char* name;
};

const Model models[] = {
    { &CircuitPedalModule::vintageOctaveSetup, 0, "vintage_octave" },
    { &CircuitPedalModule::vintageOctaveSetup, 1, "brown_octave" },
    { &CircuitPedalModule::vintageCompSetup, 0, "vintage_comp" },
    { &CircuitPedalModule::vintageCompSetup, 1, "red_comp" },
    { &CircuitPedalModule::vintageCompSetup, 2, "grey_comp" },
    { &CircuitPedalModule::tremoloSetup, 0, "tremolo" },
    { &CircuitPedalModule::tremoloSetup, 1, "harmonic_tremolo" },
    { &CircuitPedalModule::vintagePhaserSetup, 0, "vintage_phaser" },
    { &CircuitPedalModule::vintagePhaserSetup, 1, "phase_stone" },
    { &CircuitPedalModule::vintageVibeSetup, 0, "vintage_vibe" },
    { &CircuitPedalModule::vintageVibeSetup, 1, "deep_vibe" },
    { &CircuitPedalModule::vintageChorusSetup, 0, "vintage_chorus" },
    { &CircuitPedalModule::vintageChorusSetup, 1, "blue_chorus" },
    { &CircuitPedalModule::vintageFlangerSetup, 0, "vintage_flanger" },
    { &CircuitPedalModule::vintageFlangerSetup, 1, "violet_flanger" },
    { &CircuitPedalModule::vintageDelaySetup, 0, "vintage_delay" },
    { &CircuitPedalModule::vintageDelaySetup, 1, "pink_delay" },
};

class Families : public ::testing::TestWithParam<Model>
{
};
} // namespace

TEST_P (Families, HostileKnobsAndInputGiveFiniteOutputWithoutAllocating)
{
    PedalHost host (GetParam().setup(), 48000.0, GetParam().index);
    auto& pedal = host.pedal();
    auto id = std::string (GetParam().name);
    std::replace (id.begin(), id.end(), '_', '-');
    // Ties the row to its model: an index that picked another record of the setup would stop here
    // instead of testing the wrong pedal under this name.
    ASSERT_EQ (pedal.getFaceAssetId().toStdString(), "pedal-face/" + id);
    const int knobCount = static_cast<int> (pedal.getSetup().knobs.size());
    auto fresh = nq::ampsim::test::sine (256.0 / 48000.0, 110.0, 1.0);
    fresh[10] = std::numeric_limits<float>::quiet_NaN();
    fresh[20] = 1e30f;
    auto signal = fresh;
    float* channels[] = { signal.data() };
    // A view of signal's storage, so signal must not be resized while the block is in use.
    const juce::dsp::AudioBlock<float> block (channels, 1, signal.size());
    const float hostile[] = {
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f, 1e30f, 0.0f, 10.0f
    };
    // The parameters are looked up before the counter starts, which leaves plain atomic stores in
    // the loop. The array has room for eight knobs.
    std::array<std::atomic<float>*, 8> knobs {};
    for (int k = 0; k < knobCount; ++k)
        knobs[(std::size_t)k] = &host.tree().raw (pedal.getKnobParameterId (k));
    nq::test::AllocationCounter counter;
    for (int round = 0; round < 48; ++round)
    {
        // Neighbouring knobs get different values: in round 4 knob 0 gets 0, knob 1 gets 10 and
        // knob 2 wraps round to NaN.
        for (int k = 0; k < knobCount; ++k)
            knobs[(std::size_t)k]->store (hostile[(std::size_t) (round + k) % std::size (hostile)]);
        pedal.process (block);
        for (const float y : signal)
            ASSERT_TRUE (std::isfinite (y)) << round;
        // Processing overwrote the input, so the NaN and the 1e30 are put back for the next round
        // and for the bypassed call.
        std::copy (fresh.begin(), fresh.end(), signal.begin());
    }
    pedal.processBypassed (block);
    EXPECT_EQ (counter.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P (Records, Families, ::testing::ValuesIn (models),
                          [] (const auto& row) { return std::string (row.param.name); });
