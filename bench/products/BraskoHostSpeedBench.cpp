// Brasko as a DAW plays it: the built VST3 bundle loaded through the VST3 host, 10 s of a guitar-like
// input at 48 kHz in blocks of 256 on both channels, x real time by the thread's CPU time (median
// of the runs, wall clock beside it), for the default state and then for every factory preset,
// slowest first (each handed to the plug-in as the state a host restores from a project).
// --runs N: runs per figure; --default: the default state alone; --before BUNDLE: another build's
// Brasko.vst3 beside this one, their runs taking turns so both meet the same load, figures side by side.
// Prints figures, judges nothing.
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/bench/GuitarLike.h"
#include "nq/bench/HostedRender.h"

#include <algorithm>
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

const nq::bench::HostedRun run { rate, block, seconds };

/** The median figure of each bundle given (this build's first), their runs taking turns. */
std::optional<std::vector<Figure>> medians (nq::test::Vst3Host& host,
                                            const std::vector<juce::PluginDescription>& descriptions,
                                            const juce::MemoryBlock& state, const std::vector<float>& input, int runs)
{
    return nq::bench::hostedMedians (
        host, descriptions, state, run, runs,
        [&input] (std::size_t position, juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.copyFrom (ch, 0, input.data() + position, block);
        });
}

struct PresetRow
{
    std::string name;
    std::vector<Figure> figures;
};

/** The rows slowest first by this build's CPU figure; with an earlier build, its figure beside. */
void printRows (std::vector<PresetRow> rows, bool withBefore)
{
    std::sort (rows.begin(), rows.end(),
               [] (const PresetRow& a, const PresetRow& b) { return a.figures[0].cpu < b.figures[0].cpu; });
    if (withBefore)
        std::printf ("%-28s %12s %12s\n", "factory preset", "before (CPU)", "now (CPU)");
    else
        std::printf ("%-28s %10s %10s\n", "factory preset", "x (CPU)", "x (wall)");
    for (const auto& r : rows)
    {
        if (withBefore)
            std::printf ("%-28s %12.1f %12.1f\n", r.name.c_str(), r.figures[1].cpu, r.figures[0].cpu);
        else
            std::printf ("%-28s %10.1f %10.1f\n", r.name.c_str(), r.figures[0].cpu, r.figures[0].wall);
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int runs = 3;
    bool defaultOnly = false;
    juce::String before;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--default") == 0)
            defaultOnly = true;
        else if (std::strcmp (argv[i], "--before") == 0 && i + 1 < argc)
            before = juce::String::fromUTF8 (argv[++i]);
    }
    nq::test::Vst3Host host;
    std::vector<juce::PluginDescription> descriptions;
    std::vector<juce::File> bundles { nq::test::vst3BundleInBuildTree ("Brasko") };
    if (before.isNotEmpty())
        bundles.push_back (juce::File::getCurrentWorkingDirectory().getChildFile (before));
    for (const auto& bundle : bundles)
    {
        const auto description = host.describe (bundle);
        if (!description)
        {
            std::printf ("%s: %s\n", bundle.getFullPathName().toRawUTF8(), description.error().message.c_str());
            return 1;
        }
        descriptions.push_back (*description);
    }
    const bool withBefore = descriptions.size() > 1;
    const auto input = nq::bench::guitarLike (rate, seconds);
    if (const auto f = medians (host, descriptions, {}, input, runs))
    {
        if (withBefore)
            std::printf ("default state: before %.1f x real time, now %.1f x (thread CPU)\n", (*f)[1].cpu, (*f)[0].cpu);
        else
            std::printf ("default state: %.1f x real time (thread CPU), %.1f x (wall)\n", (*f)[0].cpu, (*f)[0].wall);
    }
    if (defaultOnly)
        return 0;

    std::vector<PresetRow> rows;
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
        if (const auto f = medians (host, descriptions, state, input, runs))
            rows.push_back ({ presets.getPresetManager()->getPresets()[(std::size_t)p].name.toStdString(), *f });
    }
    printRows (std::move (rows), withBefore);
    return 0;
}
