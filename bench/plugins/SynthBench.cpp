// NQ Synth at 48 kHz with all 16 voices sounding, in blocks of 64, 256 and 512: nanoseconds per
// sample, times real time, and the worst block.
#include "nq/plugins/instruments/SubtractiveSynthProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

void synthSixteenVoices (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    const auto block = static_cast<int> (state.range (0));

    nq::plugins::SubtractiveSynthProcessor synth;
    synth.setRateAndBufferSizeDetails (sampleRate, block);
    synth.prepareToPlay (sampleRate, block);

    // long sustained notes, so every block renders all sixteen voices
    juce::MidiBuffer chord;
    for (int n = 0; n < 16; ++n)
        chord.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * n, (juce::uint8)100), 0);

    juce::AudioBuffer<float> buffer (2, block);
    synth.processBlock (buffer, chord);

    juce::MidiBuffer none;
    double totalNs = 0.0, worstNs = 0.0;
    std::int64_t samples = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        synth.processBlock (buffer, none);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        const auto ns = std::chrono::duration<double, std::nano> (end - start).count();
        totalNs += ns;
        worstNs = juce::jmax (worstNs, ns);
        samples += block;
    }

    const auto nsPerSample = samples > 0 ? totalNs / static_cast<double> (samples) : 0.0;
    state.counters["ns/sample"] = nsPerSample;
    state.counters["x real time"] = nsPerSample > 0.0 ? 1.0e9 / sampleRate / nsPerSample : 0.0;
    state.counters["worst block ns/sample"] = worstNs / block;
    state.counters["voices"] = synth.countActiveVoices();
}

} // namespace

BENCHMARK (synthSixteenVoices)->Arg (64)->Arg (256)->Arg (512);
