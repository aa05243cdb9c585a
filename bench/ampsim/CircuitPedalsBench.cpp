// The circuit pedals per record: ns per host sample, Newton steps per inner sample and the real-time
// factor at 48 kHz in blocks of 256 at Standard (x2) and High (x4); the engine build; a knob move; the
// power that is not a harmonic of a driven 440 Hz tone (aliasing) per quality for the first sixteen
// (the drives, octaves and compressors). Figures only.
#include "nq/ampsim/pedals/CircuitPedalModule.h"
#include "nq/ampsim/pedals/CircuitPedalEngine.h"
#include "nq/dsp/generators/Lcg32.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>

namespace
{
using namespace nq::ampsim;

const std::vector<std::string>& recordIds()
{
    static const auto ids = []
    {
        std::vector<std::string> all;
        for (auto* setup : { &CircuitPedalModule::overdriveSetup, &CircuitPedalModule::distortionSetup,
                             &CircuitPedalModule::fuzzSetup, &CircuitPedalModule::muffSetup,
                             &CircuitPedalModule::vintageOctaveSetup, &CircuitPedalModule::vintageCompSetup,
                             &CircuitPedalModule::tremoloSetup, &CircuitPedalModule::vintagePhaserSetup,
                             &CircuitPedalModule::vintageVibeSetup, &CircuitPedalModule::vintageChorusSetup,
                             &CircuitPedalModule::vintageFlangerSetup, &CircuitPedalModule::vintageDelaySetup })
            for (const auto& id : setup().records)
                all.push_back (id);
        return all;
    }();
    return ids;
}

constexpr double rate = 48000.0;
constexpr int block = 256;
const float knobs[] = { 0.5f, 0.5f, 0.5f, 0.5f, 0.0f };

std::vector<float> tone (std::size_t n, double hz, double amplitude)
{
    std::vector<float> v (n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (i) / rate));
    return v;
}

/** Arguments: record index, oversampling factor. */
void render (benchmark::State& state)
{
    const auto& id = recordIds().at ((std::size_t)state.range (0));
    const auto record = bundledCircuitPedal (id);
    CircuitPedalEngine engine;
    engine.prepare (*record, rate, block, (int)state.range (1), knobs);
    const auto input = tone (48000, 220.0, 0.3);
    std::vector<float> buffer (block);
    std::size_t position = 0;
    const auto before = engine.getIterationCount();
    const auto evaluationsBefore = engine.getEvaluationCount();
    const auto factorisationsBefore = engine.getFactorisationCount();
    for (auto _ : state)
    {
        std::copy_n (input.begin() + (std::ptrdiff_t)position, block, buffer.begin());
        position = (position + block) % (input.size() - block);
        engine.render (buffer, knobs);
        benchmark::DoNotOptimize (buffer.data());
    }
    const double samples = static_cast<double> (state.iterations()) * block;
    const double inner = samples * engine.getFactor(); // a record may run slower than it was asked
    state.SetLabel (id);
    state.counters["ns/sample"] =
        benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["steps/inner sample"] = static_cast<double> (engine.getIterationCount() - before) / inner;
    state.counters["evaluations/inner sample"] =
        static_cast<double> (engine.getEvaluationCount() - evaluationsBefore) / inner;
    state.counters["factorisations/inner sample"] =
        static_cast<double> (engine.getFactorisationCount() - factorisationsBefore) / inner;
    state.counters["realtime x"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);
}
BENCHMARK (render)->ArgsProduct ({ benchmark::CreateDenseRange (0, 27, 1), { 2, 4 } })->Unit (benchmark::kMicrosecond);

/** The same render over a fixed five seconds, so that instruction counts (callgrind) compare from one build
    to the next: a timed run renders for as long as it takes, and a modulated record's cost follows its LFO. */
void renderFixed (benchmark::State& state) { render (state); }
BENCHMARK (renderFixed)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, 27, 1), { 2, 4 } })
    ->Iterations (940)
    ->Unit (benchmark::kMicrosecond);

/** The fuzzes as the factory presets set them ("Fuzz Lead", "NQ Doom"), at Standard, fed plucked notes at
    a guitar's level with a hiss of 5 mV: turned up, they amplify the hiss across their whole range, the
    hardest case for the solver. Argument: 0 round-fuzz at fuzz 8, tone 6; 1 mk-fuzz at fuzz 7, tone 4. */
void fuzzAtTheRigsLevel (benchmark::State& state)
{
    const bool mk = state.range (0) == 1;
    const auto record = bundledCircuitPedal (mk ? "mk-fuzz" : "round-fuzz");
    const float set[] = { mk ? 0.7f : 0.8f, mk ? 0.4f : 0.6f, 0.5f };
    CircuitPedalEngine engine;
    engine.prepare (*record, rate, block, 2, set);
    std::vector<float> input (48000);
    std::uint32_t noise = 777u;
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        const double t = std::fmod (static_cast<double> (i) / rate, 0.5);
        noise = nq::dsp::generators::Lcg32::advance (noise);
        input[i] = static_cast<float> (0.4 * std::exp (-4.0 * t) * std::sin (2.0 * std::numbers::pi * 110.0 * t) +
                                       0.005 * (static_cast<double> (noise >> 8) / 8388608.0 - 1.0));
    }
    std::vector<float> buffer (block);
    std::size_t position = 0;
    const auto before = engine.getIterationCount();
    const auto evaluationsBefore = engine.getEvaluationCount();
    const auto unconvergedBefore = engine.getUnconvergedSamples();
    for (auto _ : state)
    {
        std::copy_n (input.begin() + (std::ptrdiff_t)position, block, buffer.begin());
        position = (position + block) % (input.size() - block);
        engine.render (buffer, set);
        benchmark::DoNotOptimize (buffer.data());
    }
    const double samples = static_cast<double> (state.iterations()) * block;
    state.SetLabel (record->id);
    state.counters["steps/inner sample"] = static_cast<double> (engine.getIterationCount() - before) / (samples * 2.0);
    state.counters["evaluations/inner sample"] =
        static_cast<double> (engine.getEvaluationCount() - evaluationsBefore) / (samples * 2.0);
    state.counters["unconverged/inner sample"] =
        static_cast<double> (engine.getUnconvergedSamples() - unconvergedBefore) / (samples * 2.0);
    state.counters["realtime x"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);
}
BENCHMARK (fuzzAtTheRigsLevel)->DenseRange (0, 1)->Unit (benchmark::kMicrosecond);

/** Argument: record index. */
void build (benchmark::State& state)
{
    const auto record = bundledCircuitPedal (recordIds().at ((std::size_t)state.range (0)));
    for (auto _ : state)
    {
        CircuitPedalEngine engine;
        benchmark::DoNotOptimize (engine.prepare (*record, rate, block, 2, knobs));
    }
    state.SetLabel (record->id);
}
BENCHMARK (build)->DenseRange (0, 27, 1)->Unit (benchmark::kMillisecond);

/** A knob swept on every block: the glide refactors the circuit each 16 inner samples. */
void knobMove (benchmark::State& state)
{
    const auto record = bundledCircuitPedal ("green-drive");
    CircuitPedalEngine engine;
    engine.prepare (*record, rate, block, 2, knobs);
    std::vector<float> buffer (block, 0.01f);
    float position = 0.0f;
    for (auto _ : state)
    {
        position = position > 0.95f ? 0.0f : position + 0.05f;
        const float moving[] = { position, 0.5f, 0.5f };
        engine.render (buffer, moving);
    }
}
BENCHMARK (knobMove)->Unit (benchmark::kMicrosecond);

/** Arguments: record index, factor. The share of output power off the tone's harmonics, in dB. */
void aliasing (benchmark::State& state)
{
    const auto record = bundledCircuitPedal (recordIds().at ((std::size_t)state.range (0)));
    double db = 0.0, unconverged = 0.0;
    for (auto _ : state)
    {
        CircuitPedalEngine engine;
        const float full[] = { 1.0f, 0.5f, 0.5f };
        engine.prepare (*record, rate, block, (int)state.range (1), full);
        // 1490 Hz: its harmonics fold back between them, not onto them.
        // The fuzzes' coupling capacitors take seconds to settle about the clipped swing, and that
        // drift repeats with the tone no more than aliasing does: the last half second is measured.
        // Whole blocks only: a tail left unrendered would be measured as the input tone itself.
        auto signal = tone (656 * block, 1490.0, 0.3);
        for (std::size_t s = 0; s + block <= signal.size(); s += block)
            engine.render ({ signal.data() + s, block }, full);
        unconverged = static_cast<double> (engine.getUnconvergedSamples());
        const std::size_t n = 24000, from = signal.size() - n; // 745 whole cycles
        double total = 0.0, harmonic = 0.0;
        for (std::size_t i = from; i < from + n; ++i)
            total += static_cast<double> (signal[i]) * signal[i];
        double mean = 0.0;
        for (std::size_t i = from; i < from + n; ++i)
            mean += signal[i];
        mean /= static_cast<double> (n);
        harmonic += mean * mean; // the offset of asymmetric clipping is no aliasing
        for (int k = 1; k * 1490.0 < rate / 2.0; ++k)
        {
            double re = 0.0, im = 0.0;
            for (std::size_t i = 0; i < n; ++i)
            {
                const double phase = 2.0 * std::numbers::pi * k * 1490.0 * static_cast<double> (i) / rate;
                re += signal[from + i] * std::cos (phase);
                im += signal[from + i] * std::sin (phase);
            }
            harmonic += 2.0 * (re * re + im * im) / (static_cast<double> (n) * static_cast<double> (n));
        }
        db = 10.0 *
             std::log10 (std::max (total / static_cast<double> (n) - harmonic, 1e-30) / std::max (harmonic, 1e-30));
    }
    state.SetLabel (record->id);
    state.counters["non-harmonic dB"] = db;
    state.counters["unconverged"] = unconverged;
}
BENCHMARK (aliasing)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, 15, 1), { 2, 4 } })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
} // namespace
