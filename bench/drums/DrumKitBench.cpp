#include "nq/drums/engine/DrumKit.h"
#include "nq/drums/kit/NoteZones.h"

#include <benchmark/benchmark.h>

#include "nq/dsp/modal/ModalBank.h"

#include <chrono>
#include <thread>
#include <vector>

namespace
{
using namespace nq::drums;
constexpr double sampleRate = 48000.0;

KitSettings benchSettings (bool allStrips)
{
    KitSettings settings;
    for (auto& piece : settings.pieces)
        piece.head = -1;
    settings.references = settings.pieces;
    for (int c = 0; c < closeChannelCount; ++c)
        settings.mics.closeDistances[static_cast<std::size_t> (c)] =
            settings.referenceMicDistances[static_cast<std::size_t> (c)] = 0.05;
    if (allStrips)
        for (auto& strip : settings.effects)
            strip.gate = strip.eq = strip.comp = strip.trans = strip.sat = true;
    return settings;
}

/** Seconds of audio per second of computing, reported as "x real time". */
void report (benchmark::State& state, double renderedSeconds, double worstBlockSeconds, int block)
{
    state.counters["x_real_time"] = benchmark::Counter (renderedSeconds, benchmark::Counter::kIsRate);
    state.counters["worst_block_us"] = worstBlockSeconds * 1e6;
    state.counters["block_budget_us"] = block / sampleRate * 1e6;
}

/** N strokes at once, spread over the pieces, re-struck every half second. */
void simultaneousStrokes (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    const int strokes = static_cast<int> (state.range (1));
    DrumKit kit;
    kit.prepare (sampleRate, block);
    kit.setSettings (benchSettings (false));
    kit.updateRoom (RoomShape(), benchSettings (false).mics);
    const int notes[] { 36, 38, 50, 47, 43, 41, 42, 49, 57, 52, 51, 56, 46, 53, 55, 40 };
    std::vector<float> left (static_cast<std::size_t> (block)), right (left.size());
    double rendered = 0.0, worst = 0.0;
    int samplesSinceStroke = 1 << 30;
    for (auto _ : state)
    {
        if (samplesSinceStroke >= 24000)
        {
            for (int i = 0; i < strokes; ++i)
                kit.noteOn (notes[i % 16], 0.9f);
            samplesSinceStroke = 0;
        }
        const auto start = std::chrono::steady_clock::now();
        kit.render (left.data(), right.data(), block);
        const double took = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        worst = std::max (worst, took);
        rendered += block / sampleRate;
        samplesSinceStroke += block;
        benchmark::DoNotOptimize (left.data());
    }
    report (state, rendered, worst, block);
}

/** Four seconds of N strokes struck together every half second, in one iteration, on the loops of a
    path (0 baseline, 1 AVX2 with FMA): what tools/kettavo-peers.sh counts under callgrind. Counts
    repeat within about a tenth of a percent, but now and then a run takes several percent more (the
    mixer's chains above all): a count far from its neighbours is worth taking again. */
void strokesToCount (benchmark::State& state)
{
    const int strokes = static_cast<int> (state.range (0));
    const auto path = state.range (1) == 0 ? nq::dsp::modal::KernelPath::baseline : nq::dsp::modal::KernelPath::avx2Fma;
    if (!nq::dsp::modal::ModalBank::isAvailable (path))
    {
        state.SkipWithError ("path not available on this processor");
        return;
    }
    constexpr int block = 256;
    DrumKit kit;
    kit.setKernelPath (path);
    kit.prepare (sampleRate, block);
    kit.setSettings (benchSettings (false));
    kit.updateRoom (RoomShape(), benchSettings (false).mics);
    const int notes[] { 36, 38, 50, 47, 43, 41, 42, 49, 57, 52, 51, 56, 46, 53, 55, 40 };
    std::vector<float> left (static_cast<std::size_t> (block)), right (left.size());
    // The room's responses are built on another thread: counting starts once they play, from a reset.
    auto& room = kit.getRoomStage();
    for (int wait = 0; wait < 200000 && (room.currentResponseSize() <= 1 || room.currentRoomResponseSize() <= 1);
         ++wait)
    {
        kit.render (left.data(), right.data(), block);
        std::this_thread::yield();
    }
    for (int k = 0; k < 20; ++k)
        kit.render (left.data(), right.data(), block);
    kit.reset();
    constexpr int blocks = static_cast<int> (4 * sampleRate) / block;
    for (auto _ : state)
    {
        for (int b = 0; b < blocks; ++b)
        {
            if (b * block % 24000 < block)
                for (int i = 0; i < strokes; ++i)
                    kit.noteOn (notes[i % 16], 0.9f);
            kit.render (left.data(), right.data(), block);
            benchmark::DoNotOptimize (left.data());
        }
    }
    state.counters["samples"] = blocks * block;
}

/** Hi-hat sixteenths at 180 bpm, kick and snare, tom fills, a cymbal each beat, every strip on. */
void densePattern (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    DrumKit kit;
    kit.prepare (sampleRate, block);
    const KitSettings settings = benchSettings (true);
    kit.setSettings (settings);
    kit.updateRoom (RoomShape(), settings.mics);
    std::vector<float> left (static_cast<std::size_t> (block)), right (left.size());
    const int sixteenth = static_cast<int> (sampleRate * 60.0 / 180.0 / 4.0);
    long long sample = 0;
    int step = 0;
    const int fill[] { 50, 47, 43, 41 };
    double rendered = 0.0, worst = 0.0;
    for (auto _ : state)
    {
        while (static_cast<long long> (step) * sixteenth < sample + block)
        {
            kit.noteOn (42, 0.7f);
            if (step % 4 == 0)
                kit.noteOn (step % 8 == 0 ? 36 : 38, 0.9f), kit.noteOn (step % 16 == 0 ? 49 : 51, 0.8f);
            if (step % 32 >= 28)
                kit.noteOn (fill[step % 4], 0.9f);
            ++step;
        }
        const auto start = std::chrono::steady_clock::now();
        kit.render (left.data(), right.data(), block);
        worst = std::max (worst, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        rendered += block / sampleRate;
        sample += block;
        benchmark::DoNotOptimize (left.data());
    }
    report (state, rendered, worst, block);
}

void kitConstruction (benchmark::State& state)
{
    for (auto _ : state)
    {
        DrumKit kit;
        kit.prepare (sampleRate, 256);
        benchmark::DoNotOptimize (&kit);
    }
}

/** One whole build of a room's responses and convolver, as the builder's thread does it. */
void roomBuild (benchmark::State& state)
{
    const std::atomic<bool> cancelled { false };
    const RoomRequest request { RoomShape (roomDefinitions()[static_cast<std::size_t> (state.range (0))]), MicSetup(),
                                sampleRate };
    for (auto _ : state)
    {
        const auto impulses = RoomBuilder::synthesise (request, cancelled);
        RoomConvolver convolver (impulses.overheads, impulses.room);
        benchmark::DoNotOptimize (&convolver);
    }
}

/** The room's convolution alone, both feeds playing, in blocks of 256; x real time. */
void roomConvolution (benchmark::State& state)
{
    const std::atomic<bool> cancelled { false };
    const RoomRequest request { RoomShape (roomDefinitions()[static_cast<std::size_t> (state.range (0))]), MicSetup(),
                                sampleRate };
    const auto impulses = RoomBuilder::synthesise (request, cancelled);
    RoomConvolver convolver (impulses.overheads, impulses.room);
    std::vector<float> feed (256);
    std::array<std::vector<float>, 4> out;
    for (auto& o : out)
        o.assign (256, 0.0f);
    std::uint32_t noise = 1;
    double rendered = 0.0;
    for (auto _ : state)
    {
        for (auto& x : feed)
            x = static_cast<float> (noise = noise * 1664525u + 1013904223u) * 2.3e-10f - 0.5f;
        convolver.process (feed.data(), feed.data(), { out[0].data(), out[1].data(), out[2].data(), out[3].data() },
                           256);
        benchmark::DoNotOptimize (out[0].data());
        rendered += 256 / sampleRate;
    }
    state.counters["x_real_time"] = benchmark::Counter (rendered, benchmark::Counter::kIsRate);
    state.counters["response_s"] = convolver.responseLength() / sampleRate;
}

/** What a host's prepareToPlay costs the kit on its thread: preparing and asking for the room. */
void prepareWithRoom (benchmark::State& state)
{
    DrumKit kit;
    const RoomShape room (roomDefinitions()[static_cast<std::size_t> (state.range (0))]);
    MicSetup setup;
    double distance = 3.0;
    for (auto _ : state)
    {
        kit.prepare (sampleRate, 256);
        setup.roomDistance = distance;
        distance += 0.5;
        kit.updateRoom (room, setup);
    }
}

/** The message thread's part of a room change: it never waits for the build. */
void roomRebuild (benchmark::State& state)
{
    RoomStage stage;
    stage.prepare (sampleRate, 256);
    MicSetup setup;
    double distance = 3.0;
    for (auto _ : state)
    {
        setup.roomDistance = distance;
        distance += 0.5; // a new key every time
        stage.updateResponses (RoomShape (roomDefinitions()[static_cast<std::size_t> (state.range (0))]), setup);
    }
}
} // namespace

BENCHMARK (simultaneousStrokes)
    ->ArgsProduct ({ { 64, 256 }, { 1, 4, 8, 16 } })
    ->MinTime (2.0)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (strokesToCount)->ArgsProduct ({ { 16 }, { 0, 1 } })->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (densePattern)->Arg (64)->Arg (256)->MinTime (3.0)->Unit (benchmark::kMillisecond);
BENCHMARK (kitConstruction)->Unit (benchmark::kMillisecond);
BENCHMARK (roomRebuild)->Arg (0)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (roomBuild)->Arg (0)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (roomConvolution)->Arg (0)->Arg (4)->MinTime (1.0);
BENCHMARK (prepareWithRoom)->Arg (0)->Arg (4)->Unit (benchmark::kMillisecond);
