#pragma once

#include "nq/bench/GuitarLike.h"
#include "nq/bench/SpeedFigures.h"
#include "nq/test/Vst3Host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace nq::bench
{
/** How a plug-in is played: rate, block length, the timed length and an untimed start before it. */
struct HostedRun
{
    double rate = 48000.0;
    int block = 256;
    double seconds = 10.0;
    double warmUpSeconds = 0.0;
};

/** One render through a fresh instance of the bundle given this state (empty: the default state), as a
    DAW plays it; fill (position in samples, buffer, MIDI) readies each block, warm-up blocks included,
    and whatever it leaves in the buffer is the plug-in's input. The message loop runs a while after the
    state is restored, so that what the plug-in builds off the audio thread is in place before the clock
    starts. x real time by the thread's CPU time and by the wall clock; nothing when the bundle would not
    load (why is printed). */
template <typename Fill>
std::optional<SpeedFigure> renderHosted (nq::test::Vst3Host& host, const juce::PluginDescription& description,
                                         const juce::MemoryBlock& state, const HostedRun& run, Fill&& fill)
{
    auto instance = host.instantiate (description, run.rate, run.block);
    if (!instance)
    {
        std::printf ("%s\n", instance.error().message.c_str());
        return std::nullopt;
    }
    auto& plugin = **instance;
    if (!state.isEmpty())
        nq::test::Vst3Host::restoreState (plugin, state);
    const auto settleUntil = juce::Time::getMillisecondCounterHiRes() + 1500.0;
    while (juce::Time::getMillisecondCounterHiRes() < settleUntil)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    const int channels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (std::max (channels, 1), run.block);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    const auto block = (std::size_t)run.block;
    const auto play = [&] (std::size_t samples)
    {
        for (std::size_t position = 0; position + block <= samples; position += block)
        {
            fill (position, buffer, midi);
            plugin.processBlock (buffer, midi);
        }
    };
    play ((std::size_t) (run.rate * run.warmUpSeconds));
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = threadSeconds();
    play ((std::size_t) (run.rate * run.seconds));
    const double cpu = threadSeconds() - cpuStart;
    const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
    plugin.releaseResources();
    return SpeedFigure { run.seconds / cpu, run.seconds / wall };
}

/** The median figure of each bundle given, their runs taking turns so that all meet the same load. */
template <typename Fill>
std::optional<std::vector<SpeedFigure>>
hostedMedians (nq::test::Vst3Host& host, const std::vector<juce::PluginDescription>& descriptions,
               const juce::MemoryBlock& state, const HostedRun& run, int runs, Fill&& fill)
{
    std::vector<std::vector<SpeedFigure>> all (descriptions.size());
    for (int r = 0; r < runs; ++r)
        for (std::size_t d = 0; d < descriptions.size(); ++d)
        {
            const auto f = renderHosted (host, descriptions[d], state, run, fill);
            if (!f)
                return std::nullopt;
            all[d].push_back (*f);
        }
    std::vector<SpeedFigure> result;
    for (const auto& figures : all)
        result.push_back (medianOf (figures));
    return result;
}
} // namespace nq::bench
