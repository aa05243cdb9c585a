// The LFO records' control circuits alone, solved as the engine solves them at Standard (x2 of
// 48 kHz): ns per inner sample and Newton steps per sample, to tell their share of a record's cost.
// Figures only.
#include "nq/ampsim/pedals/CircuitPedal.h"
#include "nq/ampsim/pedals/CircuitPedalEngine.h"
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace
{
const std::array<const char*, 12> lfoRecords { "tremolo", "harmonic-tremolo", "vintage-phaser", "phase-stone",
                                               "vintage-vibe", "deep-vibe", "vintage-chorus", "blue-chorus",
                                               "vintage-flanger", "violet-flanger", "vintage-delay", "pink-delay" };

/** Argument: the record's index in lfoRecords. */
void controlCircuit (benchmark::State& state)
{
    const std::string id = lfoRecords.at ((std::size_t)state.range (0));
    const auto record = nq::ampsim::bundledCircuitPedal (id);
    if (!record || !record->hasControl)
    {
        state.SkipWithError ("no control circuit");
        return;
    }
    nq::dsp::circuit::NonlinearCircuit circuit;
    nq::ampsim::CircuitPedalEngine::setUpControlCircuit (circuit, false);
    circuit.prepare (96000.0, record->control);
    for (int k = 0; k < 4; ++k)
        circuit.setControl (k, 0.5);
    const auto before = circuit.getIterationCount();
    double sum = 0.0;
    constexpr int block = 512;
    for (auto _ : state)
    {
        for (int i = 0; i < block; ++i)
            sum += circuit.processSample ({});
        benchmark::DoNotOptimize (sum);
    }
    const double samples = static_cast<double> (state.iterations()) * block;
    state.SetLabel (id);
    state.counters["ns/inner sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["steps/sample"] = static_cast<double> (circuit.getIterationCount() - before) / samples;
}
BENCHMARK (controlCircuit)->DenseRange (0, 11, 1)->Unit (benchmark::kMicrosecond);
} // namespace
