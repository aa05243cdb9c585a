#include "nq/drums/DrumsProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

namespace
{
using namespace nq::drums;
constexpr double sampleRate = 48000.0;
constexpr int block = 256;

double threadSeconds() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1e-9 * static_cast<double> (now.tv_nsec);
}

/** The whole processor at its default state (close microphones, overheads and room on), 16 strokes
    spread over the kit struck together once (argument 0) or every half second (1), 10 s per
    iteration. The machine may be
    shared: "x_real_time_cpu" counts this thread's processor time only, "x_real_time_wall" the clock. */
void kitSixteenStrokes (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<DrumsProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, block);
    processor->prepareToPlay (sampleRate, block);
    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), block);
    juce::MidiBuffer none;
    // The room's responses are built off the audio thread; measure once they play.
    auto& room = processor->getKit().getRoomStage();
    for (int wait = 0; wait < 100000 && (room.currentResponseSize() <= 1 || room.currentRoomResponseSize() <= 1);
         ++wait)
    {
        processor->processBlock (buffer, none);
        std::this_thread::yield();
    }
    if (room.currentRoomResponseSize() <= 1)
    {
        state.SkipWithError ("the room responses never arrived");
        return;
    }
    const int notes[] { 36, 38, 50, 47, 43, 41, 42, 49, 57, 52, 51, 56, 46, 53, 55, 40 };
    constexpr int blocks = static_cast<int> (10.0 * sampleRate) / block;
    double cpu = 0.0, wall = 0.0, rendered = 0.0;
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    for (auto _ : state)
    {
        const double cpuStart = threadSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b)
        {
            midi.clear();
            if (b == 0 || (state.range (0) == 1 && b % (24000 / block) == 0))
                for (const int note : notes)
                    midi.addEvent (juce::MidiMessage::noteOn (10, note, 0.9f), 0);
            processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        cpu += threadSeconds() - cpuStart;
        wall += std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
        rendered += blocks * block / sampleRate;
    }
    state.counters["x_real_time_cpu"] = rendered / cpu;
    state.counters["x_real_time_wall"] = rendered / wall;
}
} // namespace

BENCHMARK (kitSixteenStrokes)
    ->Arg (0)
    ->Arg (1)
    ->Iterations (1)
    ->Repetitions (5)
    ->ReportAggregatesOnly (false)
    ->Unit (benchmark::kSecond);
