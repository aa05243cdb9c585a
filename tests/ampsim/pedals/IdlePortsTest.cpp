// A compressor's detector diode, reversed on most samples, hangs on its make-up and side-chain
// gains: its voltage left unjudged where no current moves along it, a sample ends on the held step
// far more often, and every node lands where the full judgement puts it.
#include "PedalTestSupport.h"

#include "nq/ampsim/pedals/CircuitPedalEngine.h"
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

TEST (IdlePorts, AReversedDetectorDiodeEndsSamplesOnTheHeldStepWhereEveryNodeLandsAsJudgedInFull)
{
    const auto record = bundledCircuitPedal ("vintage-comp");
    ASSERT_TRUE (record.has_value());
    constexpr double rate = 48000.0;
    const auto notes = notesWithTheirHiss (0.5, rate);
    // Sustain and attack (knobs 0 and 2) at either end set how far and how fast the diode conducts.
    for (const float end : { 0.0f, 1.0f })
    {
        // Under the signal circuits' loose stops, with and without the idle ports, and under the tightest.
        nq::dsp::circuit::NonlinearCircuit idle, judged, tight;
        idle.setIdlePortsByCurrent (true);
        for (auto* c : { &idle, &judged, &tight })
        {
            c->setTangentStart (true);
            c->setToleranceScale (c == &tight ? 1.0 : CircuitPedalEngine::signalToleranceFor (*record),
                                  c == &tight ? 1.0 : CircuitPedalEngine::chordToleranceScale);
            c->setLinearOpAmps (true);
            c->prepare (rate, record->netlist);
            ASSERT_TRUE (c->isValid());
            const float knobs[] = { end, 1.0f, end, 0.5f };
            for (int k = 0; k < 4; ++k)
                c->setControl (k, knobs[k]);
            c->setControl (CircuitPedal::guitarVolumeControl, 1.0);
        }
        double moved = 0.0, loose = 0.0, largest = 0.0;
        for (const float x : notes)
        {
            const double in[1] = { x };
            ASSERT_TRUE (std::isfinite (idle.processSample (in)));
            largest = std::max (largest, std::abs (judged.processSample (in)));
            tight.processSample (in);
            for (int node = 1; node < record->netlist.nodeCount; ++node)
            {
                moved = std::max (moved, std::abs (idle.getNodeVoltage (node) - judged.getNodeVoltage (node)));
                loose = std::max (loose, std::abs (judged.getNodeVoltage (node) - tight.getNodeVoltage (node)));
            }
        }
        EXPECT_GT (largest, 0.1) << end;
        // The idle ports move no node a tenth as far as the loose stops already do.
        EXPECT_LT (10.0 * moved, loose) << end;
        EXPECT_EQ (idle.getUnconvergedSamples(), 0) << end;
        EXPECT_LT (2 * idle.getFactorisationCount(), judged.getFactorisationCount()) << end;
    }
}
