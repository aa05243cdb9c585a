// Prints what the circuit simulator costs; judges nothing.

#include "nq/dsp/circuit/NonlinearCircuit.h"
#include "nq/wave/circuit/OtaCascadeComponents.h"
#include "nq/wave/circuit/OtaCascadeReference.h"

#include <benchmark/benchmark.h>

namespace
{
using nq::dsp::circuit::NonlinearCircuit;
namespace ondrel = nq::wave::circuit;

/** Ondrel's Classic filter at 48 kHz driven by the compile's +-5 V noise;
    settings 0 and 1 are the reference phase's, 2 is full resonance at 1 kHz. */
void ondrelFilter (benchmark::State& state)
{
    static constexpr double settings[3][2] = { { 800.0, 0.2 }, { 6000.0, 0.5 }, { 1000.0, 1.0 } };
    const auto& s = settings[state.range (0)];
    NonlinearCircuit circuit;
    circuit.prepare (48000.0, ondrel::buildTopology (ondrel::characterComponents (0)));
    ondrel::setNetlistControls (circuit, s[0], s[1]);
    ondrel::ReferenceNoise noise;
    for (int i = 0; i < 4800; ++i) // past the start-up transient
    {
        // The noise is drawn for one sample at a time and passed as a pointer and a count of one,
        // the same way as in the timed loop.
        const double x = noise.next();
        circuit.process ({ &x, 1 });
    }
    // Taken after the warm-up, so the iterations spent on the first 4800 samples (0.1 s at 48 kHz)
    // are subtracted from the average below.
    const auto iterationsBefore = circuit.getIterationCount();
    std::int64_t samples = 0;
    for (auto _ : state)
    {
        const double x = noise.next();
        // DoNotOptimize keeps the result alive; without it the compiler could drop work whose
        // output nobody reads.
        benchmark::DoNotOptimize (circuit.process ({ &x, 1 }));
        ++samples;
    }
    state.counters["newton/sample"] =
        static_cast<double> (circuit.getIterationCount() - iterationsBefore) / static_cast<double> (samples);
    // Reported as it stands, with no warm-up value subtracted as there is for the iterations.
    state.counters["unconverged"] = circuit.getUnconvergedSamples();
    state.SetLabel ("ns per sample = Time");
}

/** A resistor-capacitor ladder of n sections (n + 1 nodes with ground) from an input source. */
void ladder (benchmark::State& state)
{
    using namespace nq::dsp::circuit;
    const auto sections = static_cast<std::int32_t> (state.range (0));
    Topology t;
    // Node 0 is ground, node 1 the source's, and section n joins node n to n + 1. Four sections
    // therefore use nodes 0 to 5: a count of 6, with the output at node 5. Both lines must follow
    // any change to the loop's numbering.
    t.nodeCount = sections + 2;
    t.outputNode = sections + 1;
    t.elements.push_back ({ inputSource, 1, 0, 0, 0, 0.0, -1, 0, 0 });
    for (std::int32_t n = 1; n <= sections; ++n)
    {
        t.elements.push_back ({ resistor, n, n + 1, 0, 0, 1000.0, -1, 0, 0 });
        t.elements.push_back ({ capacitor, n + 1, 0, 0, 0, 1.0e-8, -1, 0, 0 });
    }
    NonlinearCircuit circuit;
    circuit.prepare (48000.0, t);
    ondrel::ReferenceNoise noise;
    // No warm-up runs here, so the timed loop includes the ladder's first samples; only what
    // prepare may have counted is left out.
    const auto iterationsBefore = circuit.getIterationCount();
    std::int64_t samples = 0;
    for (auto _ : state)
    {
        const double x = noise.next();
        benchmark::DoNotOptimize (circuit.process ({ &x, 1 }));
        ++samples;
    }
    state.counters["newton/sample"] =
        static_cast<double> (circuit.getIterationCount() - iterationsBefore) / static_cast<double> (samples);
    state.SetLabel ("ns per sample = Time");
}

/** One filter-bank reference phase: prepare, then 20 ms at each of the two
    reference settings through the simulator. */
void referencePhase (benchmark::State& state)
{
    const auto rate = static_cast<double> (state.range (0));
    for (auto _ : state)
    {
        // Built inside the timed loop, so each iteration pays for the topology and prepare, and
        // starts with a new circuit and a new noise source.
        NonlinearCircuit circuit;
        circuit.prepare (rate, ondrel::buildTopology (ondrel::characterComponents (0)));
        ondrel::ReferenceNoise noise;
        for (const auto& [cutoff, resonance] : ondrel::referenceSettings)
        {
            ondrel::setNetlistControls (circuit, cutoff, resonance);
            // 20 ms is 882 samples at 44100 Hz, 960 at 48000 and 1920 at 96000. Circuit and noise
            // are not rebuilt between the settings, so the second carries on with the same
            // objects.
            for (int i = 0; i < static_cast<int> (0.02 * rate); ++i)
            {
                const double x = noise.next();
                benchmark::DoNotOptimize (circuit.process ({ &x, 1 }));
            }
        }
    }
    state.SetLabel ("time per phase");
}
} // namespace

// The range ends are row indices into settings; a row added there needs a wider range here.
BENCHMARK (ondrelFilter)->DenseRange (0, 2)->ArgName ("setting");
// These sizes make 6, 18 and 34 nodes, which shows how the cost grows with the circuit.
BENCHMARK (ladder)->Arg (4)->Arg (16)->Arg (32)->ArgName ("sections");
BENCHMARK (referencePhase)->Arg (44100)->Arg (48000)->Arg (96000)->ArgName ("rate")->Unit (benchmark::kMillisecond);
