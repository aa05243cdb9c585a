#include "nq/piano/PianoProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <time.h>

using namespace nq::piano;

namespace
{
/** A processor with the heaviest factory sound: the concert grand far off in the largest room. */
std::unique_ptr<PianoProcessor> heaviestPiano()
{
    auto piano = std::make_unique<PianoProcessor>();
    piano->getPresetManager().load (6); // "Cinematic Distance"
    auto* room = piano->getParameterState().getParameter ("roomSize");
    room->setValueNotifyingHost (1.0f);
    return piano;
}

/** prepareToPlay of the heaviest sound on the calling (message) thread, alternating the rate so that every
    call asks for new responses. */
void heaviestPreparation (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto piano = heaviestPiano();
    bool high = false;
    for (auto _ : state)
    {
        high = !high;
        piano->prepareToPlay (high ? 96000.0 : 48000.0, 64);
    }
}

/** One timer tick after the room size moved: what the message thread spends on a response change. */
void roomChangeTick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto piano = heaviestPiano();
    piano->prepareToPlay (48000.0, 256);
    auto* room = piano->getParameterState().getParameter ("roomSize");
    bool large = false;
    for (auto _ : state)
    {
        large = !large;
        room->setValueNotifyingHost (large ? 1.0f : 0.5f);
        piano->updateResponses();
    }
}

/** The whole processor per block of 256 samples at 48 kHz, eight keys held under the pedal, with the body
    and room responses in place. */
void heldChordBlocks (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto piano = heaviestPiano();
    constexpr int block = 256;
    piano->setRateAndBufferSizeDetails (48000.0, block);
    piano->prepareToPlay (48000.0, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    for (int k = 0; k < 8; ++k)
        midi.addEvent (juce::MidiMessage::noteOn (1, 33 + k * 7, 0.7f), k);
    // Offline the first blocks wait for the responses; then the cross-fades run out.
    piano->setNonRealtime (true);
    for (int b = 0; b < 200; ++b)
    {
        piano->processBlock (buffer, midi);
        midi.clear();
    }
    piano->setNonRealtime (false);
    std::size_t samples = 0;
    for (auto _ : state)
    {
        piano->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        samples += block;
    }
    state.counters["xRealTime"] = benchmark::Counter ((double)samples / 48000.0, benchmark::Counter::kIsRate);
}

double threadSeconds() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

/** The default sound, 16 keys held under the sustain pedal over the keyboard, rendered for 10 s in blocks
    of 256 at 48 kHz on one thread. Judged by the thread's CPU time: the wall clock of a shared machine
    says more about the neighbours than about the piano. */
void sixteenHeldKeysTenSeconds (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    constexpr int block = 256;
    constexpr double rate = 48000.0;
    constexpr int blocks = (int)(10.0 * rate) / block;
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto piano = std::make_unique<PianoProcessor>();
        piano->setRateAndBufferSizeDetails (rate, block);
        piano->prepareToPlay (rate, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        // The responses first, so that the figure is the held sound and not the response builds.
        piano->setNonRealtime (true);
        piano->processBlock (buffer, midi);
        piano->setNonRealtime (false);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
        for (int k = 0; k < 16; ++k)
            midi.addEvent (juce::MidiMessage::noteOn (1, 33 + (k * 61) / 16, 0.7f), 0);
        state.ResumeTiming();
        const double cpuStart = threadSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b)
        {
            piano->processBlock (buffer, midi);
            midi.clear();
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        cpu += threadSeconds() - cpuStart;
        wall += std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
    }
    const double audio = (double)state.iterations() * blocks * block / rate;
    state.counters["xRealTimeCpu"] = audio / cpu;
    state.counters["xRealTimeWall"] = audio / wall;
}
} // namespace

BENCHMARK (sixteenHeldKeysTenSeconds)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5);
BENCHMARK (heaviestPreparation)->Unit (benchmark::kMillisecond)->Iterations (8);
BENCHMARK (roomChangeTick)->Unit (benchmark::kMillisecond)->Iterations (8);
BENCHMARK (heldChordBlocks)->Unit (benchmark::kMicrosecond);
