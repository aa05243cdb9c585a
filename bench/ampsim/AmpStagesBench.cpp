// Cost of the amp stages per host sample: the oversampler round trip per factor and attenuation,
// a triode stage on noise and on a tone, and the Classic power stage per output model, each at the inner rate it runs
// at.
#include "nq/ampsim/power/LegacyPowerStage.h"
#include "nq/dsp/nonlinear/Oversampler.h"
#include "nq/dsp/nonlinear/TriodeStage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>
#include "nq/dsp/generators/Lcg32.h"

namespace
{
constexpr std::size_t block = 256;

std::vector<float> noise (std::size_t length, float amplitude)
{
    std::vector<float> out (length);
    std::uint32_t state = 12345u;
    for (auto& x : out)
    {
        state = nq::dsp::generators::Lcg32::advance (state);
        x = amplitude * (static_cast<float> (state >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

void oversamplerRoundTrip (benchmark::State& state)
{
    nq::dsp::nonlinear::Oversampler oversampler;
    oversampler.prepare (static_cast<int> (state.range (0)), block, static_cast<double> (state.range (1)));
    auto input = noise (block, 0.5f);
    std::vector<float> output (block);
    for (auto _ : state)
    {
        oversampler.upsample (input);
        oversampler.downsample (output);
        benchmark::DoNotOptimize (output.data());
    }
    state.SetItemsProcessed (static_cast<std::int64_t> (state.iterations() * block));
    state.counters["ns/sample"] = benchmark::Counter (static_cast<double> (state.iterations() * block),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (oversamplerRoundTrip)->ArgsProduct ({ { 1, 2, 4, 8 }, { 60, 90 } })->ArgNames ({ "factor", "dB" });

/** A bypassed-cathode preamp stage at the high-gain amps' inner rate. */
void prepareBenchTriode (nq::dsp::nonlinear::TriodeStage& triode)
{
    nq::dsp::nonlinear::TriodeStageDesign design;
    design.inputCouplingHz = 10.0;
    design.cathodeBypassed = true;
    design.cathodeBypassHz = 30.0;
    triode.prepare (192000.0, design, {});
}

void triodeStage (benchmark::State& state)
{
    nq::dsp::nonlinear::TriodeStage triode;
    prepareBenchTriode (triode);
    auto input = noise (block, static_cast<float> (state.range (0)));
    for (auto _ : state)
    {
        for (auto x : input)
            benchmark::DoNotOptimize (triode.processSample (x));
    }
    state.counters["ns/sample"] = benchmark::Counter (static_cast<double> (state.iterations() * block),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (triodeStage)->Arg (1)->Arg (20)->ArgName ("volts");

/** The same stage on a 110 Hz tone at the inner rate of the high-gain amps, where the grid conducts on
    every peak as in a played note (noise makes every branch a coin toss instead). */
void triodeStageTone (benchmark::State& state)
{
    nq::dsp::nonlinear::TriodeStage triode;
    prepareBenchTriode (triode);
    std::vector<float> input (192000 / 110 * 4);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float> (state.range (0)) *
                   std::sin (2.0f * 3.14159265f * 110.0f * static_cast<float> (i) / 192000.0f);
    for (auto _ : state)
    {
        for (auto x : input)
            benchmark::DoNotOptimize (triode.processSample (x));
    }
    state.counters["ns/sample"] = benchmark::Counter (static_cast<double> (state.iterations() * input.size()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (triodeStageTone)->Arg (1)->Arg (20)->ArgName ("volts");

void classicPowerStage (benchmark::State& state)
{
    nq::ampsim::PowerStageSpec spec;
    spec.design.tubeModel = state.range (0) > 0;
    spec.design.hasPhaseInverter = state.range (0) > 1;
    spec.design.feedbackDb = 6.0;
    nq::ampsim::LegacyPowerStage stage;
    stage.prepare (192000.0, spec);
    auto input = noise (block, 2.0f);
    for (auto _ : state)
    {
        for (auto x : input)
            benchmark::DoNotOptimize (stage.processSample (x));
    }
    state.counters["ns/sample"] = benchmark::Counter (static_cast<double> (state.iterations() * block),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// 0 feedback saturator, 1 tube model, 2 closed loop through the phase inverter.
BENCHMARK (classicPowerStage)->Arg (0)->Arg (1)->Arg (2)->ArgName ("model");

void classicPowerStageBuild (benchmark::State& state)
{
    nq::ampsim::PowerStageSpec spec;
    spec.design.tubeModel = true;
    spec.design.hasPhaseInverter = true;
    spec.design.feedbackDb = 6.0;
    for (auto _ : state)
    {
        nq::ampsim::LegacyPowerStage stage;
        benchmark::DoNotOptimize (stage.prepare (192000.0, spec));
    }
}
BENCHMARK (classicPowerStageBuild)->Unit (benchmark::kMillisecond);
} // namespace
