// Every modulation pedal's LFO (an integrator and a Schmitt trigger) runs within 5 % of its hand
// figure, r2 / (4 r1 R C) with r1 = 50k, r2 = 100k and R the timing resistor plus the speed pot's
// share, at the speed knob's 0, 5 and 10.
#include "ModulationTestSupport.h"

#include <gtest/gtest.h>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
struct LfoRow
{
    const char* id;
    int control;
    double hz[3];
};

// 0.5 / (R C): R = 47k + 1M x (1 - reverse-audio fraction): 1.047M, 147k, 47k.
constexpr double slowHz (double farads) { return 0.5 / (1.047e6 * farads); }
constexpr double middleHz (double farads) { return 0.5 / (1.47e5 * farads); }
constexpr double fastHz (double farads) { return 0.5 / (4.7e4 * farads); }

const LfoRow lfoRows[] = {
    { "tremolo", 0, { slowHz (1e-6), middleHz (1e-6), fastHz (1e-6) } },
    { "harmonic-tremolo", 0, { slowHz (1e-6), middleHz (1e-6), fastHz (1e-6) } },
    { "vintage-phaser", 0, { slowHz (2.2e-6), middleHz (2.2e-6), fastHz (2.2e-6) } },
    { "phase-stone", 0, { slowHz (2.2e-6), middleHz (2.2e-6), fastHz (2.2e-6) } },
    { "vintage-vibe", 0, { slowHz (1e-6), middleHz (1e-6), fastHz (1e-6) } },
    { "deep-vibe", 0, { slowHz (1e-6), middleHz (1e-6), fastHz (1e-6) } },
    { "vintage-chorus", 0, { slowHz (2.2e-6), middleHz (2.2e-6), fastHz (2.2e-6) } },
    { "blue-chorus", 0, { slowHz (4.7e-6), middleHz (4.7e-6), fastHz (4.7e-6) } },
    { "vintage-flanger", 2, { slowHz (4.7e-6), middleHz (4.7e-6), fastHz (4.7e-6) } },
    { "violet-flanger", 2, { slowHz (1e-5), middleHz (1e-5), fastHz (1e-5) } },
    // The delays' LFOs have no speed knob: 0.5 / (330k x 1u) and 0.5 / (220k x 1u).
    { "vintage-delay", 0, { 1.515, 1.515, 1.515 } },
    { "pink-delay", 0, { 2.273, 2.273, 2.273 } },
};

class LfoRates : public ::testing::TestWithParam<LfoRow>
{
};
} // namespace

TEST_P (LfoRates, FollowTheSpeedKnobWithinFivePercentOfTheCircuitsFigure)
{
    const auto record = bundledCircuitPedal (GetParam().id);
    ASSERT_TRUE (record.has_value()) << record.error().message;
    ASSERT_TRUE (record->hasControl);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR (lfoRate (*record, GetParam().control, 0.5 * i, 3.0 / GetParam().hz[i]), GetParam().hz[i],
                     0.05 * GetParam().hz[i])
            << "knob " << 5 * i;
}

INSTANTIATE_TEST_SUITE_P (Records, LfoRates, ::testing::ValuesIn (lfoRows),
                          [] (const auto& row)
                          {
                              std::string name = row.param.id;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });
