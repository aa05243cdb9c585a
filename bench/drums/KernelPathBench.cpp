/*
 * Compares the code paths of two sound generators, the dense resonator and the measured voice, on
 * the same input. The first benchmark argument selects the path or loop, and a run whose choice
 * the processor lacks is skipped before anything is built. Each benchmark sets up its object once,
 * excites it, and lets it sound on across iterations of 256 samples, so the state carries over
 * from one iteration to the next. The results are seconds of audio per second of measured time, to
 * be compared between the runs of one benchmark.
 */
#include "nq/drums/model/DenseResonator.h"
#include "nq/drums/model/MeasuredVoice.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace nq::drums;
using nq::dsp::modal::KernelPath;
constexpr double sampleRate = 48000.0;

KernelPath pathOf (const benchmark::State& state)
{
    // Any argument other than 0 selects AVX2 with FMA.
    return state.range (0) == 0 ? KernelPath::baseline : KernelPath::avx2Fma;
}

/** One dense resonator ringing, per code path (0 baseline, 1 AVX2 with FMA); x real time. */
void denseResonatorPath (benchmark::State& state)
{
    if (!nq::dsp::modal::detail::isAvailable (pathOf (state)))
    {
        state.SkipWithError ("path not available on this processor");
        return;
    }
    DenseResonator resonator;
    resonator.setKernelPath (pathOf (state));
    resonator.prepare (sampleRate, 0.2);
    DenseSpec spec;
    spec.nonlinearity = 0.5;
    spec.wanderDepth = 0.05;
    resonator.configure (spec);
    resonator.randomiseInput (0.5f);
    double rendered = 0.0;
    // Stays 1 for the very first sample and is 0 from then on, so a single impulse excites the
    // resonator for the whole run.
    float input = 1.0f;
    for (auto _ : state)
    {
        // Adding up the outputs and keeping the total stops the compiler from dropping the calls.
        float sum = 0.0f;
        for (int k = 0; k < 256; ++k)
        {
            sum += resonator.process (input, -1.0f).sum;
            input = 0.0f;
        }
        benchmark::DoNotOptimize (sum);
        rendered += 256 / sampleRate;
    }
    state.counters["x_real_time"] = benchmark::Counter (rendered, benchmark::Counter::kIsRate);
}

/** One cymbal-sized dense resonator ringing in the 32-sample chunks a cymbal renders, per line
    loop (0 baseline, 1 eight lines to a vector, 2 sixteen); x real time. */
void denseResonatorChunks (benchmark::State& state)
{
    const auto loop = static_cast<DenseResonator::LineLoop> (state.range (0));
    if (!DenseResonator::isAvailable (loop))
    {
        state.SkipWithError ("loop not available on this processor");
        return;
    }
    DenseResonator resonator;
    resonator.setLineLoop (loop);
    // The second argument selects the size: 0 prepares with 0.6 for a total delay of 0.4, 1 with
    // 0.03 for 0.02. The prepared value is one and a half times the configured one in both cases,
    // so change the two lines together.
    resonator.prepare (sampleRate, state.range (1) == 0 ? 0.6 : 0.03);
    DenseSpec spec;
    spec.totalDelay = state.range (1) == 0 ? 0.4 : 0.02;
    spec.lowT60 = 60.0;
    spec.midT60 = 40.0;
    spec.nonlinearity = 0.5;
    spec.wanderDepth = 0.05;
    resonator.configure (spec);
    resonator.randomiseInput (0.5f);
    std::vector<float> input (256, 0.0f);
    input[0] = 1.0f;
    std::vector<DenseOutput> output (32);
    double rendered = 0.0;
    for (auto _ : state)
    {
        // Eight chunks of 32 make up the 256 samples. Each chunk overwrites the same output, which
        // is why that buffer holds only 32.
        for (int k = 0; k < 256; k += 32)
            resonator.processBlock (input.data() + k, 0.0f, output.data(), 32);
        // Removes the impulse after the first pass; left in, it would strike the resonator again
        // in every iteration.
        input[0] = 0.0f;
        benchmark::DoNotOptimize (output.data());
        rendered += 256 / sampleRate;
    }
    state.counters["x_real_time"] = benchmark::Counter (rendered, benchmark::Counter::kIsRate);
}

/** One measured voice playing 25 noise bands and 24 modes into three microphones, per code path. */
void measuredVoicePath (benchmark::State& state)
{
    if (!nq::dsp::modal::detail::isAvailable (pathOf (state)))
    {
        state.SkipWithError ("path not available on this processor");
        return;
    }
    MeasuredHit hit;
    for (auto* signal : { &hit.close, &hit.second, &hit.far })
    {
        // The integer division gives three neighbouring bands one centre, doubling with each
        // group: 62.5 for bands 0 to 2, 125 for 3 to 5, and 16000 for band 24.
        for (int b = 0; b < 25; ++b)
            signal->bandCentres.push_back (62.5f * static_cast<float> (1 << (b / 3)));
        for (int t = 0; t < 50; ++t)
            signal->times.push_back (0.06f * static_cast<float> (t));
        // One row per band and one level per time, so 25 and 50 must match the two loops above.
        signal->bands.assign (25, std::vector<float> (50, -30.0f));
        for (int m = 0; m < 24; ++m)
            signal->modes.push_back ({ 100.0f + 150.0f * static_cast<float> (m), 1.0f, 0.05f });
    }
    MeasuredVoice voice;
    voice.prepare (sampleRate);
    voice.setKernelPath (pathOf (state));
    std::vector<float> close (256), second (256), far (256);
    double rendered = 0.0;
    int sinceHit = 1 << 30;
    for (auto _ : state)
    {
        // Plays on the first iteration, then after 188 blocks, since 188 * 256 = 48128 is the
        // first multiple above 48000.
        if (sinceHit > 48000)
        {
            voice.play (hit, 0.8f, 1.0f);
            sinceHit = 0;
        }
        voice.render (close.data(), second.data(), far.data(), 256);
        benchmark::DoNotOptimize (close.data());
        rendered += 256 / sampleRate;
        sinceHit += 256;
    }
    state.counters["x_real_time"] = benchmark::Counter (rendered, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (denseResonatorPath)->Arg (0)->Arg (1)->MinTime (1.0);
// Each pair is the line loop and the size; the baseline loop runs only at the large size.
BENCHMARK (denseResonatorChunks)
    ->Args ({ 0, 0 })
    ->Args ({ 1, 0 })
    ->Args ({ 1, 1 })
    ->Args ({ 2, 0 })
    ->Args ({ 2, 1 })
    ->MinTime (1.0);
BENCHMARK (measuredVoicePath)->Arg (0)->Arg (1)->MinTime (1.0);
