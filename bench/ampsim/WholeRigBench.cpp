// Real-time factor of Brasko's whole rig (processor block callback) at 48 kHz: the default state and
// "Dual Crystal Clean" (two amplifiers and cabs, the heaviest preset), blocks of 64, 256 and 512, per
// amp quality; the cost of a rig paused in silence; and how long the host waits in prepareToPlay for the
// heaviest preset at high quality.
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/cab/CabModule.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>
#include "nq/dsp/generators/Lcg32.h"

namespace
{
constexpr double rate = 48000.0;

/** A decaying plucked tone with a little noise, one second long. */
std::vector<float> guitarLike()
{
    std::vector<float> out ((size_t)rate);
    std::uint32_t state = 777u;
    for (size_t i = 0; i < out.size(); ++i)
    {
        state = nq::dsp::generators::Lcg32::advance (state);
        const double t = (double)i / rate;
        out[i] = (float)(0.4 * std::sin (2.0 * 3.14159265358979 * 110.0 * t) * std::exp (-3.0 * t) +
                         0.01 * ((double)(state >> 8) / 8388608.0 - 1.0));
    }
    return out;
}

/** Waits for the background renders of the cabinets in the signal path, so the figures include the
    convolution. */
void settle (nq::ampsim::AmpSimProcessor& processor)
{
    auto& chain = *processor.getChain();
    for (const char* id : { "cab", "cab2" })
        if (auto* cab = dynamic_cast<nq::ampsim::CabModule*> (chain.findModule (id));
            cab != nullptr && chain.getAmpFor (*cab) != nullptr)
            cab->waitUntilRendered (20000);
}

/** Arguments: preset (-1 the default state, else its index), block size, amp quality. */
void wholeRig (benchmark::State& state)
{
    const auto preset = (int)state.range (0);
    const auto block = (int)state.range (1);
    auto processor = std::make_unique<nq::ampsim::AmpSimProcessor>();
    if (preset >= 0)
        (void)processor->getPresetManager()->load (preset);
    for (const char* id : { "amp.quality" })
        if (auto* quality = processor->getParameterState().getParameter (id))
            quality->setValueNotifyingHost (quality->convertTo0to1 ((float)state.range (2)));
    processor->prepareToPlay (rate, block);
    settle (*processor);

    const auto input = guitarLike();
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                buffer.setSample (ch, i, input[(position + (size_t)i) % input.size()]);
        position += (size_t)block;
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        samples += block;
    }
    // Seconds of audio per second of computing on one core.
    state.counters["xRealTime"] = benchmark::Counter ((double)samples / rate, benchmark::Counter::kIsRate);
}

BENCHMARK (wholeRig)
    ->ArgNames ({ "preset", "block", "quality" })
    ->ArgsProduct ({ { -1, 0 }, { 64, 256, 512 }, { 0, 1, 2, 3 } })
    ->Unit (benchmark::kMicrosecond)
    ->UseRealTime();

/** A rig that has paused after silence: what a block still costs. */
void pausedWholeRig (benchmark::State& state)
{
    nq::ampsim::AmpSimProcessor processor;
    processor.prepareToPlay (rate, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 400 && !processor.getChain()->isPausedForSilence(); ++i)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
    if (!processor.getChain()->isPausedForSilence())
    {
        state.SkipWithError ("the rig did not pause");
        return;
    }
    std::int64_t samples = 0;
    for (auto _ : state)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        samples += 256;
    }
    state.counters["xRealTime"] = benchmark::Counter ((double)samples / rate, benchmark::Counter::kIsRate);
}

BENCHMARK (pausedWholeRig)->Unit (benchmark::kMicrosecond);

/** The host's call of prepareToPlay on "Dual Crystal Clean" at high quality, alternating two rates so
    that every call prepares anew. */
void prepareHeaviestRig (benchmark::State& state)
{
    nq::ampsim::AmpSimProcessor processor;
    (void)processor.getPresetManager()->load (0);
    if (auto* quality = processor.getParameterState().getParameter ("amp.quality"))
        quality->setValueNotifyingHost (quality->convertTo0to1 (2.0f));
    int call = 0;
    for (auto _ : state)
        processor.prepareToPlay (call++ % 2 == 0 ? 48000.0 : 44100.0, 512);
    settle (processor);
}

BENCHMARK (prepareHeaviestRig)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (6);
} // namespace
