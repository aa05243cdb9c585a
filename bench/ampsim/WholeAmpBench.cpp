// Real-time factor of one whole amp (engine with its oversampler) per quality, backend and host rate,
// for the studio clean amp (model 6) and the long high-gain chain of model 19 at gain 5 and 10; and the
// engine build time with a cold and a warm stage cache.
#include "nq/ampsim/amp/AmpEngineBuilder.h"
#include "nq/ampsim/power/CoupledPowerBackend.h"
#include "nq/ampsim/power/PowerStageBackends.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>
#include "nq/dsp/generators/Lcg32.h"

namespace
{
constexpr int block = 256;

std::vector<float> guitarLike (std::size_t length, double rate)
{
    // A decaying plucked tone with some noise: enough to drive every stage at both gains.
    std::vector<float> out (length);
    std::uint32_t state = 777u;
    for (std::size_t i = 0; i < length; ++i)
    {
        state = nq::dsp::generators::Lcg32::advance (state);
        const double t = (double)(i % (std::size_t)rate) / rate;
        const double tone = std::sin (2.0 * 3.14159265358979 * 110.0 * t) * std::exp (-3.0 * t);
        out[i] = (float)(0.5 * tone + 0.02 * ((double)(state >> 8) / 8388608.0 - 1.0));
    }
    return out;
}

const nq::ampsim::AmpModel& builtIn (int index)
{
    static const auto models = nq::ampsim::AmpModel::loadBundled();
    return models.at ((size_t)index);
}

/** Arguments: model (0-based), gain dial 0..10, quality, backend index, host rate in Hz. */
void wholeAmp (benchmark::State& state)
{
    const auto& model = builtIn ((int)state.range (0));
    const auto backend = (int)state.range (3);
    if (backend >= (int)nq::ampsim::PowerStageBackends::all().size())
    {
        state.SkipWithError ("backend not registered");
        return;
    }
    nq::ampsim::AmpEngineRequest request;
    request.quality = (int)state.range (2);
    request.backendIndex = backend;
    request.sampleRate = (double)state.range (4);
    request.maximumBlockSize = block;
    nq::ampsim::AmpEngineBuilder builder;
    auto engine = builder.build (model, request);
    const float pot = (float)((std::pow (81.0, state.range (1) / 10.0) - 1.0) / 80.0);

    const auto input = guitarLike ((std::size_t)request.sampleRate, request.sampleRate);
    std::vector<float> buffer (block);
    std::size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < block; ++i)
            buffer[(size_t)i] = input[(position + (size_t)i) % input.size()];
        position += block;
        engine->render (buffer, pot, 0.5f, false, false);
        benchmark::DoNotOptimize (buffer.data());
        samples += block;
    }
    // Seconds of audio per second of computing: above 1 keeps up with real time on one core.
    state.counters["realtime"] = benchmark::Counter ((double)samples / request.sampleRate, benchmark::Counter::kIsRate);
    // The coupled stage's own cost: substeps per inner sample, residual evaluations per substep and
    // substeps whose solve did not converge.
    if (const auto* coupled = dynamic_cast<const nq::ampsim::CoupledPowerBackend*> (&engine->getBackend()))
    {
        const auto& stage = coupled->getStage();
        state.counters["substeps"] = stage.getAverageSubsteps();
        state.counters["evaluations"] = stage.getAverageEvaluations();
        state.counters["unconverged"] = (double)stage.getUnconvergedSamples();
    }
}
BENCHMARK (wholeAmp)
    ->ArgsProduct ({ { 5, 18 }, { 5, 10 }, { 0, 1, 2, 3 }, { 0, 1 }, { 44100, 48000, 96000 } })
    ->ArgNames ({ "model", "gain", "quality", "backend", "rate" })
    ->Unit (benchmark::kMillisecond);

/** Build time of one engine of model 19 at 48 kHz; argument 1: the stage cache is warm. */
void engineBuild (benchmark::State& state)
{
    const auto& model = builtIn (18);
    nq::ampsim::AmpEngineRequest request;
    request.sampleRate = 48000.0;
    request.maximumBlockSize = block;
    nq::ampsim::AmpEngineBuilder warm;
    warm.build (model, request);
    for (auto _ : state)
    {
        if (state.range (0) != 0)
        {
            benchmark::DoNotOptimize (warm.build (model, request));
        }
        else
        {
            nq::ampsim::AmpEngineBuilder cold;
            benchmark::DoNotOptimize (cold.build (model, request));
        }
    }
}
BENCHMARK (engineBuild)->Arg (0)->Arg (1)->ArgName ("warm")->Unit (benchmark::kMillisecond);
} // namespace
