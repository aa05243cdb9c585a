/*
 * Times the piano engine and its response synthesis directly, without the processor around them,
 * at one fixed sample rate. The held-key runs strike notes under the pedal, render past the attack
 * and then time whole blocks, cut into sections the engine accepts. The other runs time a model
 * change with the section after it, a full prepare, and the synthesis of a plate and a room. The
 * kernel path is chosen through a free function and not per engine, so the held-key run puts the
 * detected path back when it ends.
 */
#include "nq/piano/body/BodyResponse.h"
#include "nq/piano/board/BoardFile.h"
#include "nq/piano/engine/ChorusKernels.h"
#include "nq/piano/engine/PianoEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace nq::piano;

namespace
{
constexpr double sampleRate = 48000.0;

/** keys struck at velocity 0.7 and held under the sustain pedal, spread over the keyboard. */
void strikeHeld (PianoEngine& engine, int keys)
{
    engine.setSustainPedal (1.0f);
    for (int k = 0; k < keys; ++k)
        engine.noteOn (33 + (k * 61) / std::max (keys, 1), 0.7f);
}

/** Real-time factor and worst block of held keys: args are model, keys, block size, kernel path. */
void heldKeys (benchmark::State& state)
{
    const auto model = static_cast<ModelKind> (state.range (0));
    const int keys = (int)state.range (1);
    const auto block = (std::size_t)state.range (2);
    // The avx2 counter reports the path returned here, not the one asked for in the arguments.
    const auto path = useKernelPath (static_cast<KernelPath> (state.range (3)));

    auto engine = std::make_unique<PianoEngine>();
    engine->prepare (sampleRate);
    engine->setModel (model);
    strikeHeld (*engine, keys);
    // Past the hammer contacts, into the held sound.
    for (int i = 0; i < 40; ++i)
        engine->renderSection (256);

    double worst = 0.0;
    std::size_t samples = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // A block is rendered in sections of at most maxSection samples, and the last section
        // takes what is left of the block.
        for (std::size_t done = 0; done < block; done += PianoEngine::maxSection)
            benchmark::DoNotOptimize (engine->renderSection (std::min (PianoEngine::maxSection, block - done)));
        worst = std::max (worst, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        samples += block;
    }
    // A rate counter is divided by the elapsed time, so 48000 samples rendered in 0.1 s read as 10
    // times real time.
    state.counters["xRealTime"] = benchmark::Counter ((double)samples / sampleRate, benchmark::Counter::kIsRate);
    state.counters["worstBlockUs"] = worst * 1e6;
    state.counters["avx2"] = path == KernelPath::avx2 ? 1.0 : 0.0;
    useKernelPath (detectedKernelPath());
}

void modelChange (benchmark::State& state)
{
    auto engine = std::make_unique<PianoEngine>();
    engine->prepare (sampleRate);
    int model = 0;
    for (auto _ : state)
    {
        // Steps through 1, 2, 0 and round again, so two iterations in a row never ask for the same
        // model.
        model = (model + 1) % 3;
        engine->setModel (static_cast<ModelKind> (model));
        benchmark::DoNotOptimize (engine->renderSection (256));
    }
}

void prepare (benchmark::State& state)
{
    auto engine = std::make_unique<PianoEngine>();
    // Only the first pass prepares a fresh engine; the later ones prepare the same engine again.
    for (auto _ : state)
        engine->prepare (sampleRate);
}
/** The body and room responses rebuilt for a warmth or room-size change (message thread). */
void responseRebuild (benchmark::State& state)
{
    const auto& board = boardData (static_cast<ModelKind> (state.range (0)));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (synthesisePlate (board, 0.6, sampleRate, 1931));
        benchmark::DoNotOptimize (synthesiseRoom (roomShapeFor (0.4), sampleRate, 2718));
    }
}
} // namespace

BENCHMARK (responseRebuild)->Arg (0)->Arg (2)->Unit (benchmark::kMillisecond);
// Three models, four key counts, two block sizes and two paths make 48 runs.
BENCHMARK (heldKeys)
    ->ArgNames ({ "model", "keys", "block", "avx2" })
    ->ArgsProduct ({ { 0, 1, 2 }, { 1, 4, 8, 16 }, { 64, 256 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (modelChange)->Unit (benchmark::kMicrosecond);
BENCHMARK (prepare)->Unit (benchmark::kMillisecond);
