// A distortion's op-amp against its rail, its clipping pair (or a diode one way and two the other)
// behind it: the form with that op-amp's output stage full solves the clipper inside the stage's one
// voltage, and plays what the ports' general solve of the same form plays, with fewer evaluations of
// the ports' devices.
#include "PedalTestSupport.h"

#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

TEST (StageBesidePair, PlaysWhatThePortsSolvePlaysWithFewerEvaluations)
{
    constexpr double rate = 96000.0;
    const auto input = solverWorkout (rate, { { 0.1, 0.2 }, { 0.15, 1.0 } });
    for (const char* id : { "opamp-distortion", "orange-distortion" })
        for (const double knob : { 0.4, 1.0 })
        {
            SCOPED_TRACE (std::string (id) + " knob " + std::to_string (knob));
            const auto record = bundledCircuitPedal (id);
            ASSERT_TRUE (record.has_value());
            nq::dsp::circuit::NonlinearCircuit circuit[2]; // the ports' solve, then the pair inside the stage
            circuit[0].setStagePairSolve (false);
            for (auto& c : circuit)
            {
                c.setLinearInputShare (record->linearInputShare);
                prepareAsASignalCircuit (c, rate, record->netlist, CircuitPedalEngine::signalToleranceFor (*record));
                ASSERT_TRUE (c.isValid());
                for (int k = 0; k < 3; ++k)
                    c.setControl (k, knob);
                c.setControl (CircuitPedal::guitarVolumeControl, 1.0);
            }
            double signal = 0.0, difference = 0.0;
            for (const float x : input)
            {
                const double in[3] = { x, 0.0, 0.0 };
                const double general = circuit[0].processSample (in), fast = circuit[1].processSample (in);
                ASSERT_TRUE (std::isfinite (fast));
                signal += general * general;
                difference += (fast - general) * (fast - general);
            }
            ASSERT_GT (signal, 0.0);
            EXPECT_LT (10.0 * std::log10 (difference / signal), -80.0);
            EXPECT_EQ (circuit[0].getUnconvergedSamples(), circuit[1].getUnconvergedSamples());
            EXPECT_LT (circuit[1].getEvaluationCount(), circuit[0].getEvaluationCount() * 3 / 4);
        }
}
