// Ondrel, Kettavo and Sostavo as a DAW plays them: the built VST3 bundle loaded through the VST3 host,
// at 48 kHz in blocks of 256, the notes the LV2 peer bench strikes for its instruments (16 by default,
// let go and struck again every half second), a second's warm-up, then 10 s timed; x real time by the
// thread's CPU time (median of the runs, wall clock beside it).
//   nq_instrument_host_bench [--runs N] [--notes N] [NAME or BUNDLE ...]
// A name is one of the three bundles of this build (all three when none is given); a path to a .vst3
// bundle (say, an earlier build's copy) plays that one. Their runs take turns, so all meet the same load.
// Prints figures, judges nothing.
#include "nq/bench/HostedRender.h"
#include "nq/bench/StruckNotes.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr nq::bench::HostedRun run { 48000.0, 256, 10.0, 1.0 };

/** Before each block: silence in, and at every strike the chord's keys let go and struck again. */
struct Strikes
{
    int notes = 16;

    void operator() (std::size_t position, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) const
    {
        buffer.clear();
        midi.clear();
        if (notes == 0 || !nq::bench::StruckNotes::strikesAt (position, run.rate, run.block))
            return;
        for (int n = 0; n < notes; ++n)
            midi.addEvent (juce::MidiMessage::noteOff (1, nq::bench::StruckNotes::key (n)), 0);
        for (int n = 0; n < notes; ++n)
            midi.addEvent (juce::MidiMessage::noteOn (1, nq::bench::StruckNotes::key (n),
                                                      (juce::uint8)nq::bench::StruckNotes::velocity),
                           0);
    }
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int runs = 3;
    Strikes strikes;
    std::vector<juce::String> asked;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--notes") == 0 && i + 1 < argc)
            strikes.notes = std::clamp (std::atoi (argv[++i]), 0, 64);
        else
            asked.push_back (juce::String::fromUTF8 (argv[i]));
    }
    if (asked.empty())
        asked = { "Ondrel", "Kettavo", "Sostavo" };
    // As a DAW's audio thread runs, and as the peer bench runs its plug-ins: denormals flushed to zero.
    _mm_setcsr (_mm_getcsr() | 0x8040);

    nq::test::Vst3Host host;
    std::vector<juce::PluginDescription> descriptions;
    std::vector<juce::String> labels;
    for (const auto& name : asked)
    {
        const bool isPath = name.endsWith (".vst3");
        const auto bundle = isPath ? juce::File::getCurrentWorkingDirectory().getChildFile (name)
                                   : nq::test::vst3BundleInBuildTree (name);
        const auto description = host.describe (bundle);
        if (!description)
        {
            std::printf ("%s: %s\n", bundle.getFullPathName().toRawUTF8(), description.error().message.c_str());
            return 1;
        }
        descriptions.push_back (*description);
        labels.push_back (isPath ? description->name + " (" + bundle.getFullPathName() + ")" : description->name);
    }
    const auto figures = nq::bench::hostedMedians (host, descriptions, {}, run, runs, strikes);
    if (!figures)
        return 1;
    for (std::size_t d = 0; d < figures->size(); ++d)
        std::printf ("%s, %d notes: %.1f x real time (thread CPU), %.1f x (wall)\n", labels[d].toRawUTF8(),
                     strikes.notes, (*figures)[d].cpu, (*figures)[d].wall);
    return 0;
}
