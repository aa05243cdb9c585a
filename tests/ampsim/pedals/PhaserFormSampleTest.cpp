// A phaser's linear form whose four devices are its stages' OTAs with their bias held (at control rate)
// or its stages' JFETs on one gate takes its samples in one pass and hands those that do not end there
// back to the general path: the same values to the bit, through a swept bias or gate, knobs moving,
// quiet and loud notes (its op-amps past their linear bounds, to other forms and back), a sample not
// finite and the silence after it. A bias set while one form solves reaches the forms that take the
// samples later.
#include "PedalTestSupport.h"

#include "nq/ampsim/pedals/HeldOtaBias.h"
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
constexpr double phaserRate = 96000.0;

/** Each OTA's bias at sample i: swept over some two decades at 3 Hz, each OTA a little apart from the
    others (so that lanes mixed up would show), moved every 16 samples as the engine moves it. */
double biasAt (std::size_t i, int ota)
{
    const double t = static_cast<double> (i - i % 16) / phaserRate;
    return 2.0e-6 * std::exp (2.3 * std::sin (2.0 * std::numbers::pi * 3.0 * t)) * (1.0 + 0.05 * ota);
}

/** A record's signal netlist, its OTAs' bias held where `held`. */
nq::dsp::circuit::Topology netlistOf (const std::string& id, bool held)
{
    const auto record = bundledCircuitPedal (id);
    EXPECT_TRUE (record.has_value()) << id;
    auto netlist = record->netlist;
    HeldOtaBias bias;
    EXPECT_EQ (held, bias.takeOver (netlist)) << id;
    return netlist;
}
} // namespace

TEST (PhaserFormSample, APhasersStagesPlayTheGeneralSamplesOwnToTheBit)
{
    struct Case
    {
        const char* id;
        bool held; // the OTAs' bias held and swept; else the LFO input sweeps the JFETs' gate
    };
    for (const Case& c : { Case { "phase-stone", true }, Case { "vintage-phaser", false } })
    {
        SCOPED_TRACE (c.id);
        const auto netlist = netlistOf (c.id, c.held);
        nq::dsp::circuit::NonlinearCircuit circuit[3];
        circuit[0].setFormSamples (false);
        for (auto& one : circuit)
        {
            prepareAsASignalCircuit (one, phaserRate, netlist);
            ASSERT_TRUE (one.isValid());
        }
        EXPECT_NE (circuit[0].getSampleForm(), nq::dsp::circuit::SampleForm::otaForm);
        ASSERT_EQ (circuit[1].getSampleForm(), nq::dsp::circuit::SampleForm::otaForm);
        ASSERT_EQ (circuit[2].getSampleForm(), nq::dsp::circuit::SampleForm::otaForm);

        const auto input = solverWorkout (phaserRate, { { 0.2, 0.2 }, { 0.2, 6.0 }, { 0.1, 0.05 } });
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            for (auto& one : circuit)
            {
                if (i % 4000 == 0)
                    one.setControl (1, 0.2 + 0.2 * static_cast<double> ((i / 4000) % 5));
                if (c.held && i % 16 == 0)
                    for (int k = 0; k < 4; ++k)
                        one.setExternalBias (k, biasAt (i, k));
            }
            const double lfo = c.held ? 4.5 : 3.0 + 2.5 * std::sin (2.0 * std::numbers::pi * 3.0 * i / phaserRate);
            const double in[3] = { input[i], lfo, 0.0 };
            const double a = circuit[0].processSample (in);
            const double b[2] = { circuit[1].processSample (in), circuit[2].process (in) };
            for (int k = 1; k < 3; ++k)
            {
                ASSERT_EQ (std::bit_cast<std::uint64_t> (a), std::bit_cast<std::uint64_t> (b[k - 1]))
                    << "circuit " << k << " at " << i;
                for (int node = 1; i % 97 == 0 && node < netlist.nodeCount; ++node)
                    ASSERT_EQ (std::bit_cast<std::uint64_t> (circuit[0].getNodeVoltage (node)),
                               std::bit_cast<std::uint64_t> (circuit[k].getNodeVoltage (node)))
                        << "circuit " << k << " node " << node << " at " << i;
            }
        }
        for (int k = 1; k < 3; ++k)
            expectTheSameSolving (circuit[0], circuit[k], std::string (c.id) + " circuit " + std::to_string (k));
        EXPECT_GT (circuit[1].getUnconvergedSamples(), 0); // the sample not finite
    }
}

TEST (PhaserFormSample, ABiasSetWhileOneFormSolvesReachesTheFormsThatTakeOver)
{
    // Loud notes take the op-amps to the forms of some of them full and back while the bias sweeps; the
    // circuit on its full model throughout (every OTA biased each time) stays close: a form still at an
    // older bias stays some 45 dB under it at best, the forms each biased some 80 dB under.
    const auto netlist = netlistOf ("phase-stone", true);
    nq::dsp::circuit::NonlinearCircuit forms, full;
    prepareAsASignalCircuit (forms, phaserRate, netlist);
    full.setTangentStart (true);
    full.prepare (phaserRate, netlist);
    ASSERT_TRUE (forms.isValid() && full.isValid());
    const auto input = solverWorkout (phaserRate, { { 0.3, 4.0 } });
    double signal = 0.0, difference = 0.0;
    for (std::size_t i = 0; i + 4001 < input.size(); ++i)
    {
        if (i % 16 == 0)
            for (int k = 0; k < 4; ++k)
            {
                forms.setExternalBias (k, biasAt (i, k));
                full.setExternalBias (k, biasAt (i, k));
            }
        const double in[3] = { input[i], 4.5, 0.0 };
        const double a = forms.processSample (in), b = full.processSample (in);
        signal += b * b;
        difference += (a - b) * (a - b);
    }
    ASSERT_GT (signal, 0.0);
    EXPECT_LT (10.0 * std::log10 (difference / signal), -60.0);
}
