// The Effect Builder's ten ready-made pedals, built in code.
#include "nq/ampsim/builders/PedalCircuit.h"

#include <utility>

namespace nq::ampsim::pedal
{
namespace
{
// Builds a pedal graph from a template number. A constant table lists each pedal as a chain of
// node types with parameter values, in signal order from input to output. Building empties the
// caller's document, names it, adds the nodes one by one and wires each to the one before. Names
// and chains sit in two separate lists tied together by position alone, so a new or moved pedal
// has to change in both.
struct TemplateNode
{
    const char* type;
    std::vector<std::pair<const char*, double>> values;
};

const std::vector<TemplateNode>& chainOf (int index)
{
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid.
    static const std::vector<TemplateNode> chains[10] {
        { { "input", { { "highPassHz", 720 } } },
          { "opamp", { { "gainDb", 30 }, { "feedbackDiodes", 1 } } },
          { "tone", { { "cutoffHz", 2500 } } },
          { "output", { { "levelDb", -6 }, { "colour", 1 } } } },
        { { "input", { { "highPassHz", 60 } } },
          { "opamp", { { "gainDb", 50 }, { "feedbackDiodes", 0 }, { "gainBandwidthHz", 300000 } } },
          { "diodes", { { "type", 0 }, { "driveDb", 0 } } },
          { "tone", { { "cutoffHz", 1800 } } },
          { "output", { { "levelDb", -8 }, { "colour", 4 } } } },
        { { "input", { { "highPassHz", 20 } } },
          { "transistor", { { "type", 1 }, { "gainDb", 28 }, { "bias", 0.3 } } },
          { "transistor", { { "type", 1 }, { "gainDb", 24 }, { "bias", -0.2 } } },
          { "tone", { { "cutoffHz", 4000 } } },
          { "output", { { "levelDb", -10 }, { "colour", 2 } } } },
        { { "input", {} }, { "compressor", { { "type", 0 }, { "sustain", 0.6 } } }, { "output", { { "colour", 5 } } } },
        { { "input", {} },
          { "modulated-delay", { { "kind", 0 }, { "rateHz", 0.7 }, { "depth", 0.5 }, { "mix", 0.5 } } },
          { "output", { { "colour", 0 } } } },
        { { "input", {} },
          { "delay", { { "kind", 1 }, { "timeMs", 380 }, { "feedback", 0.45 }, { "mix", 0.35 } } },
          { "output", { { "colour", 1 } } } },
        { { "input", {} }, { "envelope-filter", { { "sensitivity", 0.7 } } }, { "output", { { "colour", 6 } } } },
        { { "input", {} }, { "tremolo", { { "rateHz", 5 }, { "depth", 0.6 } } }, { "output", { { "colour", 2 } } } },
        { { "input", {} },
          { "delay", { { "kind", 0 }, { "timeMs", 450 }, { "feedback", 0.35 }, { "mix", 0.25 } } },
          { "reverb", { { "kind", 1 }, { "decaySeconds", 6 }, { "mix", 0.45 } } },
          { "output", { { "colour", 0 } } } },
        { { "input", { { "highPassHz", 250 } } },
          { "opamp", { { "gainDb", 12 }, { "feedbackDiodes", 0 }, { "railVolts", 9 } } },
          { "filter", { { "mode", 0 }, { "cutoffHz", 7000 }, { "resonance", 0.1 } } },
          { "output", { { "levelDb", 0 }, { "colour", 4 } } } },
    };
    // An index outside the table falls back to the last chain instead of reading past the array: 3
    // gives the compressor, while 9, -1 and 12 all give the tight boost.
    return chains[index >= 0 && index <= 8 ? index : 9];
}
} // namespace

juce::StringArray templateNames()
{
    juce::StringArray names;
    // Same order as the chains above. The names are translated on each call, so they follow the
    // language in use at that moment.
    for (const char* name : { "Green overdrive", "Op-amp distortion", "Germanium fuzz", "Opto compressor", "Chorus",
                              "Analog delay", "Auto-wah", "Tremolo", "Ambient hall", "NQ Tight Boost" })
        names.add (juce::translate (name));
    return names;
}

void buildTemplate (GraphDocument& document, int index)
{
    document.clear();
    // An index out of range still gets the last chain, but with an empty name.
    document.setName (index >= 0 && index <= 9 ? templateNames()[index] : juce::String());
    // Nodes stack downwards in one column, 120 apart: the first at y 30, the second at 150, the
    // fifth at 510.
    float y = 30.0f;
    juce::String previous;
    for (const auto& node : chainOf (index))
    {
        const auto id = document.addNode (node.type, { 60.0f, y });
        y += 120.0f;
        // Parameters the table does not list are left as the new node came.
        for (const auto& [parameter, value] : node.values)
            document.setParameter (id, parameter, value);
        // The first node has no predecessor and so gets no cable; a chain of four nodes ends up
        // with three.
        if (previous.isNotEmpty())
            document.connect ({ previous, "out", id, "in" });
        previous = id;
    }
    // Cleared last, so that undo cannot step back into a half-built template or to the graph it
    // replaced.
    if (auto* undo = document.getUndoManager())
        undo->clearUndoHistory();
}
} // namespace nq::ampsim::pedal
