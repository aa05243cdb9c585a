// The LFO records' control circuits alone, solved as the engine solves them at Standard (x2 of
// 48 kHz): ns per inner sample and Newton steps per sample, to tell their share of a record's cost;
// and the same cycles played from their tables, with the time the table takes to build. Figures only.
#include "nq/ampsim/pedals/CircuitPedal.h"
#include "nq/ampsim/pedals/CircuitPedalEngine.h"
#include "nq/ampsim/pedals/ControlCycleTable.h"
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>

namespace
{
const std::array<const char*, 12> lfoRecords { "tremolo",         "harmonic-tremolo", "vintage-phaser", "phase-stone",
                                               "vintage-vibe",    "deep-vibe",        "vintage-chorus", "blue-chorus",
                                               "vintage-flanger", "violet-flanger",   "vintage-delay",  "pink-delay" };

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
            sum += circuit.process ({});
        benchmark::DoNotOptimize (sum);
    }
    const double samples = static_cast<double> (state.iterations()) * block;
    state.SetLabel (id);
    state.counters["ns/inner sample"] =
        benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["steps/sample"] = static_cast<double> (circuit.getIterationCount() - before) / samples;
}
BENCHMARK (controlCircuit)->DenseRange (0, 11, 1)->Unit (benchmark::kMicrosecond);

/** Argument: the record's index in lfoRecords. The speed pot's control as the records have it. */
void controlCycleTable (benchmark::State& state)
{
    const std::string id = lfoRecords.at ((std::size_t)state.range (0));
    const auto record = nq::ampsim::bundledCircuitPedal (id);
    if (!record || !record->hasControl)
    {
        state.SkipWithError ("no control circuit");
        return;
    }
    const int speedControl = id.find ("flanger") != std::string::npos ? 2
                             : id.find ("delay") != std::string::npos ? -1
                                                                      : 0;
    nq::ampsim::ControlCycleTable table;
    const auto start = std::chrono::steady_clock::now();
    const bool built = table.build (record->control, 96000.0, 1, speedControl);
    const double buildMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    if (!built)
    {
        state.SkipWithError ("no cycle");
        return;
    }
    table.setSpeed (0.5);
    double sum = 0.0;
    constexpr int block = 512;
    for (auto _ : state)
    {
        for (int i = 0; i < block; ++i)
            sum += table.next();
        benchmark::DoNotOptimize (sum);
    }
    const double samples = static_cast<double> (state.iterations()) * block;
    state.SetLabel (id);
    state.counters["ns/inner sample"] =
        benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["build ms"] = buildMs;
    state.counters["simulated positions"] = table.getSimulatedPositions();
}
BENCHMARK (controlCycleTable)->DenseRange (0, 11, 1)->Unit (benchmark::kMicrosecond);
} // namespace
