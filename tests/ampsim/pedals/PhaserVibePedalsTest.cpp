// The phasers and vibes: two notches sweep at the LFO's period; the vibe's lamp lights its cells
// faster than they go dark, and its vibrato (the shifted signal alone) has no notches.
#include "ModulationTestSupport.h"

#include <gtest/gtest.h>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
constexpr int sweepSpeedKnob = 0, vibeIntensityKnob = 1;

// The vibes sweep at speed 2.5, slow enough for 20 ms windows to see their notches stand still.
constexpr float vibeSpeed = 2.5f;

struct SweepRow
{
    CircuitPedalModule::Setup (*setup)();
    const char* id;
    float speed;
};
const SweepRow sweepRows[] = {
    { &CircuitPedalModule::vintagePhaserSetup, "vintage-phaser", 5.0f },
    { &CircuitPedalModule::vintagePhaserSetup, "phase-stone", 5.0f },
    { &CircuitPedalModule::vintageVibeSetup, "vintage-vibe", vibeSpeed },
    { &CircuitPedalModule::vintageVibeSetup, "deep-vibe", vibeSpeed },
};

class Sweeps : public ::testing::TestWithParam<SweepRow>
{
};

std::string sweepRowName (const char* id)
{
    std::string name = id;
    std::replace (name.begin(), name.end(), '-', '_');
    return name;
}
} // namespace

TEST_P (Sweeps, TwoNotchesMoveAtTheLfosPeriod)
{
    const auto setup = GetParam().setup();
    const auto record = bundledCircuitPedal (GetParam().id);
    ASSERT_TRUE (record.has_value());
    const double period = 1.0 / lfoRate (*record, sweepSpeedKnob, GetParam().speed / 10.0);
    PedalHost host (setup, 48000.0, modelOf (setup, GetParam().id));
    host.setKnob (sweepSpeedKnob, GetParam().speed);
    if (setup.switchName[0] != 0)
        host.setKnob (vibeIntensityKnob, 10.0f);
    host.settle();
    const double seconds = 1.0 + 3.0 * period;
    const auto windows = notchesPerWindow (host.process (multitone (seconds)), 48000);

    std::vector<double> lowest;
    int twos = 0;
    for (const auto& w : windows)
    {
        twos += w.size() == 2 ? 1 : 0;
        lowest.push_back (w.empty() ? 0.0 : w.front());
    }
    // At the ends of the sweep a notch may leave the tones' range.
    EXPECT_GT (twos, static_cast<int> (0.5 * static_cast<double> (windows.size()))) << twos << " of " << windows.size();
    const auto [low, high] = std::minmax_element (lowest.begin(), lowest.end());
    EXPECT_GT (*high, 2.0 * std::max (*low, 50.0)) << *low << " " << *high;
    const double windowSeconds = static_cast<double> (toneWindow) / 48000.0;
    const auto expected = period / windowSeconds;
    const auto lag =
        bestLag (lowest, static_cast<std::size_t> (0.6 * expected), static_cast<std::size_t> (1.4 * expected));
    EXPECT_NEAR (static_cast<double> (lag) * windowSeconds, period, 0.1 * period);
}

INSTANTIATE_TEST_SUITE_P (Records, Sweeps, ::testing::ValuesIn (sweepRows),
                          [] (const auto& row) { return sweepRowName (row.param.id); });

TEST (Vibes, TheCellLightsFasterThanItDarksAndVibratoHasNoNotches)
{
    const auto setup = CircuitPedalModule::vintageVibeSetup();
    for (const auto& id : setup.records)
    {
        const auto record = bundledCircuitPedal (id);
        ASSERT_TRUE (record.has_value());
        // The lamp stepped between the LFO's extremes: the cell's resistance halves its way (on a
        // log scale) down sooner than up.
        nq::dsp::circuit::NonlinearCircuit main;
        main.prepare (48000.0, record->netlist);
        main.setControl (vibeIntensityKnob, 1.0);
        std::vector<double> ohms;
        for (int i = 0; i < 96000; ++i)
        {
            const double in[2] = { 0.0, (i / 24000) % 2 == 0 ? 3.0 : 6.0 };
            main.processSample (in);
            ohms.push_back (std::log (main.getPhotocellOhms (0)));
        }
        const double dark = ohms[23999], lit = ohms[47999], middle = 0.5 * (dark + lit);
        ASSERT_LT (lit, dark - 1.0) << id;
        std::size_t falling = 24000, rising = 48000;
        while (falling < 48000 && ohms[falling] > middle)
            ++falling;
        while (rising < 72000 && ohms[rising] < middle)
            ++rising;
        EXPECT_LT (falling - 24000, rising - 48000) << id;

        PedalHost host (setup, 48000.0, modelOf (setup, id));
        host.setKnob (vibeIntensityKnob, 10.0f);
        host.setKnob (sweepSpeedKnob, vibeSpeed);
        host.tree().raw (nq::ampsim::parameterId (host.pedal().getInfo().id, setup.switchName)).store (1.0f);
        host.settle();
        // Over the sweep every tone keeps its power within 6 dB of the loudest (a moving all-pass
        // only smears it into the window's neighbouring bins), where a notch takes it out.
        const auto windows = toneAmplitudes (host.process (multitone (3.0)), 48000);
        std::vector<double> power (windows.front().size(), 0.0);
        for (const auto& w : windows)
            for (std::size_t t = 0; t < w.size(); ++t)
                power[t] += w[t] * w[t];
        const auto [quietest, loudest] = std::minmax_element (power.begin(), power.end());
        EXPECT_LT (10.0 * std::log10 (*loudest / *quietest), 6.0) << id;
    }
}

TEST (Sweeps, AtTheDefaultsASineStaysNearTheBypassedLevel)
{
    for (auto* family : { &CircuitPedalModule::vintagePhaserSetup, &CircuitPedalModule::vintageVibeSetup })
    {
        const auto setup = family();
        for (int model = 0; model < static_cast<int> (setup.records.size()); ++model)
        {
            PedalHost host (setup, 48000.0, model);
            const auto in = sine (2.0, 440.0, 0.1);
            const auto out = host.process (in);
            const double ratio = rms (out, 48000, 96000) / rms (in, 48000, 96000);
            EXPECT_GT (ratio, 0.5) << setup.records[(std::size_t)model];
            EXPECT_LT (ratio, 2.0) << setup.records[(std::size_t)model];
        }
    }
}
