// Brasko as a DAW plays it: the built VST3 bundle loaded through the VST3 host, 10 s of a guitar-like
// input at 48 kHz in blocks of 256 on both channels, x real time by the thread's CPU time (median
// of the runs, wall clock beside it), for the default state and then for every factory preset,
// slowest first (each handed to the plug-in as the state a host restores from a project).
// --runs N: runs per figure; --default: the default state alone.
// Prints figures, judges nothing.
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/bench/GuitarLike.h"
#include "nq/bench/SpeedFigures.h"
#include "nq/test/Vst3Host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr double seconds = 10.0;

using Figure = nq::bench::SpeedFigure;

/** One render through a fresh instance given this state (empty: the default state). The message
    loop runs a while after the state is restored, so that what the plug-in builds off the audio thread (engines,
    the cabinet's impulse) is in place before the clock starts. */
std::optional<Figure> render (nq::test::Vst3Host& host, const juce::PluginDescription& description,
                              const juce::MemoryBlock& state, const std::vector<float>& input)
{
    auto instance = host.instantiate (description, rate, block);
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
    juce::AudioBuffer<float> buffer (std::max (channels, 1), block);
    juce::MidiBuffer midi;
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = nq::bench::threadSeconds();
    for (std::size_t position = 0; position + (std::size_t)block <= input.size(); position += (std::size_t)block)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.copyFrom (ch, 0, input.data() + position, block);
        plugin.processBlock (buffer, midi);
    }
    const double cpu = nq::bench::threadSeconds() - cpuStart;
    const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
    plugin.releaseResources();
    return Figure { seconds / cpu, seconds / wall };
}

std::optional<Figure> median (nq::test::Vst3Host& host, const juce::PluginDescription& description,
                              const juce::MemoryBlock& state, const std::vector<float>& input, int runs)
{
    std::vector<Figure> all;
    for (int r = 0; r < runs; ++r)
    {
        const auto f = render (host, description, state, input);
        if (!f)
            return std::nullopt;
        all.push_back (*f);
    }
    return nq::bench::medianOf (all);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int runs = 3;
    bool defaultOnly = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--default") == 0)
            defaultOnly = true;
    }
    nq::test::Vst3Host host;
    const auto description = host.describe (nq::test::vst3BundleInBuildTree ("Brasko"));
    if (!description)
    {
        std::printf ("Brasko: %s\n", description.error().message.c_str());
        return 1;
    }
    const auto input = nq::bench::guitarLike (rate, seconds);
    if (const auto f = median (host, *description, {}, input, runs))
        std::printf ("default state: %.1f x real time (thread CPU), %.1f x (wall)\n", f->cpu, f->wall);
    if (defaultOnly)
        return 0;

    std::vector<nq::bench::NamedSpeed> rows;
    // Each preset's state as the plug-in itself saves it once the preset is loaded.
    nq::ampsim::AmpSimProcessor presets;
    const auto count = (int)presets.getPresetManager()->getPresets().size();
    for (int p = 0; p < count; ++p)
    {
        nq::ampsim::AmpSimProcessor source;
        (void)source.getPresetManager()->load (p);
        juce::MemoryBlock own, state;
        source.getStateInformation (own);
        // What a host keeps: the plug-in's own state as its component's, in the host's wrapping.
        juce::XmlElement wrapped ("VST3PluginState");
        wrapped.createNewChildElement ("IComponent")->addTextElement (own.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (wrapped, state);
        if (const auto f = median (host, *description, state, input, runs))
            rows.push_back ({ presets.getPresetManager()->getPresets()[(std::size_t)p].name.toStdString(), *f });
    }
    nq::bench::printSlowestFirst (std::move (rows), "factory preset");
    return 0;
}
