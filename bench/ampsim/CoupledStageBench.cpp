// Real-time factor of the coupled power stage alone, fed what its amp's preamp really gives it: one
// second of a plucked tone runs through the whole amp once while a recording backend keeps the power
// stage's input, then a copy of the prepared stage replays that input. Model 0 (the default rig's amp),
// models 5 and 18 (as in the whole-amp benchmark) and 7, 17, 20 and 23 (the high-gain presets' amps) at
// gain 5 and 8, standard quality, 48 kHz. The counters give substeps per inner sample and trials per substep.
#include "nq/ampsim/amp/AmpEngineBuilder.h"
#include "nq/ampsim/power/CoupledPowerBackend.h"
#include "nq/ampsim/power/PowerStageBackends.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>
#include "nq/dsp/generators/Lcg32.h"

namespace
{
constexpr int block = 256;
constexpr double rate = 48000.0;
constexpr int coupledBackend = 1;

/** Passes every sample on to the stage it wraps and keeps the inputs. */
class RecordingBackend final : public nq::ampsim::PowerStageBackend
{
public:
    explicit RecordingBackend (std::unique_ptr<nq::ampsim::PowerStageBackend> wrapped) : inner (std::move (wrapped)) {}

    bool prepare (double sampleRate, const nq::ampsim::PowerStageSpec& spec) override
    {
        return inner->prepare (sampleRate, spec);
    }
    void reset() override { inner->reset(); }
    void setPresence (float position) override { inner->setPresence (position); }
    void setResonance (float position) override { inner->setResonance (position); }
    float processSample (float x) override
    {
        inputs.push_back (x);
        return inner->processSample (x);
    }
    float preampSupplyDrop() override { return inner->preampSupplyDrop(); }
    float driveFor (float level) const override { return inner->driveFor (level); }
    float getSagAmount() const override { return inner->getSagAmount(); }
    std::unique_ptr<nq::ampsim::PowerStageBackend> clone() const override { return inner->clone(); }

    std::unique_ptr<nq::ampsim::PowerStageBackend> inner;
    std::vector<float> inputs;
};

std::vector<float> pluckedTone (std::size_t length)
{
    std::vector<float> out (length);
    std::uint32_t state = 777u;
    for (std::size_t i = 0; i < length; ++i)
    {
        state = nq::dsp::generators::Lcg32::advance (state);
        const double t = std::fmod ((double)i / rate, 0.25);
        double s = 0.0;
        for (int h = 1; h <= 5; ++h)
            s += std::sin (2.0 * 3.14159265358979 * 110.0 * h * t) / (h * h);
        out[i] = (float)(0.4 * s * std::exp (-6.0 * t) + 0.01 * ((double)(state >> 8) / 8388608.0 - 1.0));
    }
    return out;
}

/** Arguments: model (0-based), gain dial 0..10. */
void coupledStage (benchmark::State& state)
{
    static const auto models = nq::ampsim::AmpModel::loadBundled();
    nq::ampsim::AmpEngineRequest request;
    request.quality = 1;
    request.backendIndex = coupledBackend;
    request.sampleRate = rate;
    request.maximumBlockSize = block;
    nq::ampsim::AmpEngineBuilder builder;
    auto engine = builder.build (models.at ((std::size_t)state.range (0)), request);
    const auto* coupled = dynamic_cast<const nq::ampsim::CoupledPowerBackend*> (&engine->getBackend());
    if (coupled == nullptr)
    {
        state.SkipWithError ("the model has no coupled stage");
        return;
    }
    auto stage = std::make_unique<nq::dsp::nonlinear::CoupledPowerStage> (coupled->getStage());
    auto recorder = std::make_unique<RecordingBackend> (engine->replaceBackend (nullptr));
    auto* recording = recorder.get();
    recording->inputs.reserve ((std::size_t) (rate * 8.0));
    engine->replaceBackend (std::move (recorder));

    const float pot = (float)((std::pow (81.0, state.range (1) / 10.0) - 1.0) / 80.0);
    auto input = pluckedTone ((std::size_t)rate);
    for (std::size_t start = 0; start + block <= input.size(); start += block)
        engine->render (std::span<float> (input.data() + start, (std::size_t)block), pot, 0.5f, false, false);
    const auto& inputs = recording->inputs;
    const double innerPerHost = (double)inputs.size() / (double)input.size();

    std::vector<float> buffer ((std::size_t)block);
    std::size_t position = 0;
    std::int64_t samples = 0;
    stage->reset();
    for (auto _ : state)
    {
        for (int i = 0; i < block; ++i)
            buffer[(size_t)i] = inputs[(position + (size_t)i) % inputs.size()];
        position += block;
        stage->process (buffer);
        benchmark::DoNotOptimize (buffer.data());
        samples += block;
    }
    state.counters["realtime"] =
        benchmark::Counter ((double)samples / (innerPerHost * rate), benchmark::Counter::kIsRate);
    state.counters["substeps"] = stage->getAverageSubsteps();
    state.counters["evaluations"] = stage->getAverageEvaluations();
}
} // namespace

BENCHMARK (coupledStage)
    ->ArgsProduct ({ { 0, 5, 7, 17, 18, 20, 23 }, { 5, 8 } })
    ->ArgNames ({ "model", "gain" })
    ->Unit (benchmark::kMicrosecond);
