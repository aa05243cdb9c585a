// The LFO control circuits' cycles played from their tables against the circuits solved as the
// engine solves them: over five seconds from the operating point, the same period and waveform at
// the speeds whose cycles the table simulated and through a glide of the speed knob among them, and
// the period within half a percent at the slow speeds it takes from the ramp's slope.
#include "ModulationTestSupport.h"

#include "nq/ampsim/pedals/CircuitPedal.h"
#include "nq/ampsim/pedals/CircuitPedalEngine.h"
#include "nq/ampsim/pedals/ControlCycleTable.h"
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace nq::ampsim;
using nq::ampsim::test::meanPeriod;

namespace
{
constexpr double playSeconds = 5.0;

/** Where the speed knob stands at a time in seconds. */
using Speed = std::function<double (double)>;

struct Played
{
    std::vector<double> circuit, table; // the table's: the circuit's until it takes over
    bool tookOver = false;
    std::size_t tookOverAt = 0; // the sample the table played first
};

/** The circuit at the speed over time, and beside it the table taking over from it. One circuit
    gives both: which way it leaves its operating point is up to the rounding in its first steps. */
Played play (const CircuitPedal& record, double rate, int speedControl, const Speed& speed, ControlCycleTable& table)
{
    nq::dsp::circuit::NonlinearCircuit c;
    CircuitPedalEngine::setUpControlCircuit (c, false);
    c.prepare (rate, record.control);
    EXPECT_TRUE (c.isValid());
    const auto n = static_cast<std::size_t> (playSeconds * rate);
    Played out;
    out.circuit.reserve (n);
    out.table.reserve (n);
    bool live = true;
    double knob = -1.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double now = speed ((double)i / rate);
        if (now != knob && speedControl >= 0)
        {
            knob = now;
            c.setControl (speedControl, knob);
            table.setSpeed (knob);
        }
        out.circuit.push_back (c.processSample ({}));
        if (live)
        {
            out.table.push_back (out.circuit.back());
            live = !table.takeOver (out.circuit.back());
            out.tookOverAt = i + 1;
        }
        else
            out.table.push_back (table.next());
    }
    out.tookOver = !live;
    EXPECT_EQ (c.getUnconvergedSamples(), 0);
    return out;
}

struct Difference
{
    double worst = 0.0, swing = 0.0;
};

Difference compare (const std::vector<double>& circuit, const std::vector<double>& table)
{
    const auto [low, high] = std::minmax_element (circuit.begin(), circuit.end());
    Difference d { 0.0, *high - *low };
    for (std::size_t i = 0; i < circuit.size(); ++i)
        d.worst = std::max (d.worst, std::abs (circuit[i] - table[i]));
    return d;
}

class ControlCycleTables : public ::testing::TestWithParam<nq::ampsim::test::LfoRecord>
{
};

class ControlCycleGlides : public ::testing::TestWithParam<nq::ampsim::test::LfoRecord>
{
};
} // namespace

TEST_P (ControlCycleTables, PlayTheCircuitsPeriodAndWaveformAtEverySpeed)
{
    const auto record = bundledCircuitPedal (GetParam().id);
    ASSERT_TRUE (record.has_value()) << record.error().message;
    const int control = GetParam().speedControl;
    for (const double rate : { 96000.0, 192000.0 })
    {
        ControlCycleTable table;
        ASSERT_TRUE (table.build (record->control, rate, 1, control));
        const int rows = control >= 0 ? ControlCycleTable::speedPositions : 1;
        // The fastest two positions are always simulated; the budget reaches further for the faster LFOs.
        EXPECT_GE (table.getSimulatedPositions(), std::min (rows, 2));
        const double slowestSimulated = rows > 1 ? 1.0 - (table.getSimulatedPositions() - 1.0) / (rows - 1.0) : 0.0;
        for (const double speed : { 0.0, 0.3, 0.5, 0.7, 0.97, 1.0 })
        {
            SCOPED_TRACE (::testing::Message() << rate << " Hz, speed " << speed);
            const Speed still = [speed] (double) { return speed; };
            const auto run = play (*record, rate, control, still, table);
            const auto& circuit = run.circuit;
            const auto& played = run.table;
            const auto skip = static_cast<std::size_t> (rate);
            const double period = meanPeriod (circuit, skip), tabled = meanPeriod (played, skip);
            const auto d = compare (circuit, played);
            const bool simulated = speed >= slowestSimulated;
            // The table takes over as the output leaves its operating point, long before its first
            // turn: the circuit plays under a hundredth of a period.
            EXPECT_TRUE (run.tookOver);
            EXPECT_LT (static_cast<double> (run.tookOverAt), 0.01 * table.getPeriodSeconds() * rate);
            std::printf ("%-16s %.0f speed %.2f %s period %.3f %.3f worst %.3g of %.3g, table from %zu\n",
                         GetParam().id, rate, speed, simulated ? "simulated" : "from slope", period, tabled, d.worst,
                         d.swing, run.tookOverAt);
            EXPECT_TRUE (speed < 1.0 || period > 0.0);
            if (period > 0.0)
            {
                EXPECT_NEAR (tabled, period, (simulated ? 5e-5 : 5e-3) * period);
            }
            if (simulated)
            {
                EXPECT_LT (d.worst, 2e-3 * d.swing);
            }
            else
            {
                const auto [low, high] = std::minmax_element (played.begin(), played.end());
                EXPECT_NEAR (*high - *low, d.swing, 1e-2 * d.swing);
            }
        }
    }
}

TEST_P (ControlCycleGlides, FollowASpeedGlideAsTheCircuitDoes)
{
    const int control = GetParam().speedControl;
    const auto record = bundledCircuitPedal (GetParam().id);
    ASSERT_TRUE (record.has_value()) << record.error().message;
    constexpr double rate = 96000.0;
    ControlCycleTable table;
    ASSERT_TRUE (table.build (record->control, rate, 1, control));
    // Down from the fastest position over a second, through positions between the grid's, in knob
    // steps as the engine glides them, and back up at once.
    const Speed glide = [] (double t)
    {
        const double knob = t < 0.5 ? 1.0 : t < 1.5 ? 1.0 - 0.0625 * (t - 0.5) : t < 3.0 ? 0.9375 : 1.0;
        return std::round (knob * 4096.0) / 4096.0;
    };
    const auto run = play (*record, rate, control, glide, table);
    const auto d = compare (run.circuit, run.table);
    EXPECT_TRUE (run.tookOver);
    std::printf ("%-16s glide worst %.3g of %.3g\n", GetParam().id, d.worst, d.swing);
    EXPECT_LT (d.worst, 2e-3 * d.swing);
}

TEST_P (ControlCycleTables, PlayARunOfSamplesAsOneByOne)
{
    // Runs of uneven lengths (a knob chunk, its last one shorter, and runs of one to five), through
    // wraps of the phase and a speed between two rows of the grid: each sample to the bit.
    const int control = GetParam().speedControl;
    const auto record = bundledCircuitPedal (GetParam().id);
    ASSERT_TRUE (record.has_value()) << record.error().message;
    ControlCycleTable table;
    ASSERT_TRUE (table.build (record->control, 96000.0, 1, control));
    for (const double speed : { 1.0, 0.7, 0.53 })
    {
        table.setSpeed (speed);
        ControlCycleTable oneByOne = table;
        std::vector<double> run (16);
        const auto periodSamples = static_cast<std::size_t> (table.getPeriodSeconds() * 96000.0);
        for (std::size_t done = 0, length = 16; done < periodSamples + 100; done += length, length = 1 + done % 16)
        {
            table.next ({ run.data(), length });
            for (std::size_t i = 0; i < length; ++i)
                ASSERT_EQ (run[i], oneByOne.next()) << "speed " << speed << " at " << done + i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Records, ControlCycleTables, ::testing::ValuesIn (nq::ampsim::test::lfoRecords),
                          [] (const auto& row)
                          {
                              std::string name = row.param.id;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });

// The records with a speed pot: all but the two delays at the end.
INSTANTIATE_TEST_SUITE_P (Records, ControlCycleGlides,
                          ::testing::ValuesIn (nq::ampsim::test::lfoRecords,
                                               nq::ampsim::test::lfoRecords + std::size (nq::ampsim::test::lfoRecords) -
                                                   2),
                          [] (const auto& row)
                          {
                              std::string name = row.param.id;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });

// An export made twice: each record with an LFO, through the circuit's start and then its table, with
// its knobs turned halfway, plays the same samples on a fresh engine and on one prepared again.
TEST (ControlCycleTables, AnEngineRendersTheSameSamplesFreshOrPreparedAgain)
{
    constexpr double rate = 48000.0;
    constexpr std::size_t block = 256;
    for (const auto& row : nq::ampsim::test::lfoRecords)
    {
        const auto record = bundledCircuitPedal (row.id);
        ASSERT_TRUE (record.has_value()) << row.id;
        const std::vector<float> start (record->knobs.size(), 0.9f), turned (record->knobs.size(), 0.6f);
        const auto render = [&] (CircuitPedalEngine& engine)
        {
            EXPECT_TRUE (engine.prepare (*record, rate, static_cast<int> (block), 2, start)) << row.id;
            auto samples = nq::ampsim::test::pluckedNotes (1.5, 0.5, rate);
            for (std::size_t at = 0; at + block <= samples.size(); at += block)
                engine.render ({ samples.data() + at, block }, at < samples.size() / 2 ? start : turned);
            return samples;
        };
        CircuitPedalEngine first, second;
        const auto once = render (first);
        EXPECT_TRUE (once == render (second)) << row.id << ": a fresh engine plays other samples";
        EXPECT_TRUE (once == render (first)) << row.id << ": the engine prepared again plays other samples";
    }
}

// With no activity to measure, a record of the control circuit and the netlist alone works out each
// knob chunk's LFO first and then the netlist's samples in one loop; measured, each sample takes the
// LFO and then the netlist in turn. Quiet notes and notes that drive the op-amps out of their linear
// bounds, knobs moving in between, in blocks of uneven length: the same output to the bit.
TEST (ControlCycleTables, AKnobChunkWithItsLfoFirstSoundsAsSampleBySample)
{
    for (const auto& row : nq::ampsim::test::lfoRecords)
        ASSERT_NO_FATAL_FAILURE (nq::ampsim::test::expectTheSameMeasuredOrNot (row.id));
}
