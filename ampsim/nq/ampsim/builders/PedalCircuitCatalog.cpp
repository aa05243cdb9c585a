// The Effect Builder's vocabulary: sixteen block types, enclosure colours and node summaries.
#include "nq/ampsim/builders/CatalogEntries.h"
#include "nq/ampsim/builders/PedalCircuit.h"
#include "nq/ampsim/pedals/PedalModel.h"

#include "nq/plugins/graph/NodeInspector.h"

namespace nq::ampsim::pedal
{
using plugins::graph::ParameterSpec;

namespace
{
// One row of the block table below, filled by position from a brace list. The member order is
// therefore part of every row: a member put in the middle would shift the values behind it. For
// example { "rateHz", "Rate", "Hz", 0.5, 15, 5, true, false, "Speed" } is a range of 0.5 to 15
// with default 5, logarithmic, not expert, labelled "Speed".
struct Value
{
    const char* id;
    const char* name;
    juce::String unit;
    double minimum, maximum, defaultValue;
    // From here on the members have defaults, so a row may stop early: { "resonance", "Resonance",
    // "", 0, 0.95, 0.3 } is linear, not expert and without a short label.
    bool logarithmic = false;
    bool expert = false;
    const char* shortLabel = "";
    juce::StringArray choices {};
    bool literalChoices = false;
};

// A row holds untranslated text; the translation happens here, when the row becomes a
// specification.
ParameterSpec make (const Value& v)
{
    auto spec = builders::numberSpec (v.id, v.name, v.unit, v.minimum, v.maximum, v.defaultValue, v.logarithmic,
                                      v.expert, v.shortLabel);
    if (!v.choices.isEmpty())
    {
        // Only the list of choices, translated unless literal, is taken from this second
        // specification; the other fields already come from numberSpec.
        spec.choices = builders::choiceSpec (v.id, v.name, v.choices, v.defaultValue, v.literalChoices).choices;
        spec.maximum = spec.choices.size() - 1;
    }
    return spec;
}

// A choice row has no unit and an empty short label, so it gets no line in describeNode and no
// knob in the compiled pedal. Its maximum follows from the list: five entries give 0 to 4.
Value choice (const char* id, const char* name, juce::StringArray choices, double defaultValue, bool literal = false)
{
    return { id, name, "", 0.0, (double)choices.size() - 1, defaultValue, false, false, "", choices, literal };
}

plugins::graph::NodeCatalog makeCatalog()
{
    // The categories are translated here because nodeType stores them as given. Blocks of one
    // group must pass the same string.
    const auto inOut = juce::translate ("Input and output");
    const auto distortion = juce::translate ("Distortion");
    const auto filters = juce::translate ("Filters");
    const auto dynamics = juce::translate ("Dynamics");
    const auto modulation = juce::translate ("Modulation");
    const auto delayReverb = juce::translate ("Delay and reverb");
    // The ohm sign is made from its code point, so the source holds no character outside ASCII.
    const auto ohm = juce::String::charToString (0x03a9);
    // Kept in English for the two blocks that share it; choiceSpec translates each entry later.
    // The index is what a document stores, so the order must not change.
    const juce::StringArray diodeArrangement { "Symmetric", "Asymmetric (1 + 2)", "Two in series" };

    plugins::graph::NodeCatalog c;
    // Converts the rows of one block and adds its type to the catalogue. A maxCount of -1 sets no
    // limit for the type itself. The order of the calls below is the palette order.
    const auto add = [&c] (const char* id, const char* name, const juce::String& category, const char* icon,
                           int maxCount, const char* description, std::vector<Value> values, bool in = true,
                           bool out = true)
    {
        std::vector<ParameterSpec> parameters;
        for (const auto& v : values)
            parameters.push_back (make (v));
        c.add (builders::nodeType (id, name, category, icon, maxCount, description, std::move (parameters), in, out));
    };

    // The start of the chain: no input port and at most one per pedal. The check and the compiler
    // look for the ids "input" and "output" by name, so these must stay as they are.
    add ("input", "Input buffer", inOut, "node-icon/fx/input-buffer", 1, "Guitar input with a coupling high-pass.",
         { { "highPassHz", "Input high-pass", "Hz", 5, 1000, 20, true, true } }, false, true);
    // The default of 20 dB is a tenfold voltage gain and the maximum of 60 dB a thousandfold one.
    // Only the gain has a short label, so "Drive" is the one value here that can become a knob.
    add ("opamp", "Op-amp gain stage", distortion, "node-icon/fx/opamp", -1,
         "Non-inverting op-amp stage: gain with limited bandwidth, rails of a 9 "
         "V pedal, optional diodes in the feedback (soft overdrive).",
         { { "gainDb", "Gain", "dB", 0, 60, 20, false, false, "Drive" },
           choice ("feedbackDiodes", "Diodes in feedback", { "None", "Silicon", "Germanium", "LED", "MOSFET" }, 1),
           choice ("arrangement", "Diode arrangement", diodeArrangement, 0),
           { "gainBandwidthHz", "Gain-bandwidth product", "Hz", 100000, 10000000, 1000000, true, true },
           { "railVolts", "Rails", "V", 2, 15, 4.5, false, true } });
    // This list has no "None", so its indexes are one lower than those of the op-amp's feedback
    // diodes: LED is 2 here and 3 there.
    add ("diodes", "Diode clipper", distortion, "node-icon/fx/diode-si", -1,
         "Diodes to ground behind a resistor: hard clipping. Silicon, "
         "germanium, LED or MOSFET, symmetric or asymmetric.",
         { choice ("type", "Diodes", { "Silicon", "Germanium", "LED", "MOSFET" }, 0),
           choice ("arrangement", "Diode arrangement", diodeArrangement, 0),
           { "driveDb", "Drive into the diodes", "dB", 0, 40, 12, false, false, "Distortion" },
           { "seriesOhms", "Series resistor", ohm, 100, 100000, 1000, true, true } });
    // The bias runs to both sides of 0 and must stay linear, since a logarithmic range needs a
    // minimum above 0.
    add ("transistor", "Transistor stage", distortion, "node-icon/fx/transistor-si", -1,
         "Single transistor gain stage with asymmetric saturation; germanium is softer and warmer (fuzz).",
         { choice ("type", "Transistor", { "Silicon", "Germanium" }, 0),
           { "gainDb", "Gain", "dB", 0, 50, 30, false, false, "Fuzz" },
           { "bias", "Bias", "", -0.9, 0.9, 0, false, true },
           { "couplingHz", "Coupling high-pass", "Hz", 10, 1000, 80, true, true } });
    add ("tone", "Tone control", filters, "node-icon/fx/filter-tone", -1,
         "Passive treble roll-off as in most drive pedals.",
         { { "cutoffHz", "Cutoff", "Hz", 300, 12000, 3000, true, false, "Tone" } });
    add ("filter", "Multimode filter", filters, "node-icon/fx/filter-bandpass", -1,
         "Low-pass, high-pass or band-pass with resonance.",
         { choice ("mode", "Mode", { "Low-pass", "High-pass", "Band-pass" }, 0),
           { "cutoffHz", "Cutoff", "Hz", 40, 16000, 1000, true, false, "Filter" },
           { "resonance", "Resonance", "", 0, 0.95, 0.3 } });
    add ("envelope-filter", "Envelope filter", filters, "node-icon/fx/envelope-follower", -1,
         "Band-pass whose frequency follows your playing (auto-wah).",
         { { "sensitivity", "Sensitivity", "", 0, 1, 0.6, false, false, "Sensitivity" },
           { "lowHz", "Lowest frequency", "Hz", 100, 1000, 300, true },
           { "highHz", "Highest frequency", "Hz", 800, 6000, 2500, true },
           { "resonance", "Resonance", "", 0, 0.95, 0.7 } });
    add ("compressor", "Compressor cell", dynamics, "node-icon/fx/comp-opto", -1,
         "Opto (slow, smooth), FET (fast, punchy) or VCA (clean, precise) compression.",
         { choice ("type", "Cell", { "Opto", "FET", "VCA" }, 0),
           { "sustain", "Sustain", "", 0, 1, 0.5, false, false, "Sustain" } });
    add ("gate", "Noise gate", dynamics, "node-icon/fx/gate", -1, "Closes below the threshold.",
         { { "thresholdDb", "Threshold", "dB", -90, -20, -60, false, false, "Threshold" } });
    add ("modulated-delay", "Modulated delay", modulation, "node-icon/fx/modulated-delay", -1,
         "Chorus, flanger or vibrato from a short delay line moved by an LFO.",
         { choice ("kind", "Effect", { "Chorus", "Flanger", "Vibrato" }, 0),
           { "rateHz", "Rate", "Hz", 0.05, 10, 0.8, true, false, "Rate" },
           { "depth", "Depth", "", 0, 1, 0.5, false, false, "Depth" },
           { "feedback", "Feedback", "", -0.9, 0.9, 0 },
           { "mix", "Mix", "", 0, 1, 0.5 } });
    add ("tremolo", "Tremolo", modulation, "node-icon/fx/lfo", -1, "Volume modulated by an LFO.",
         { { "rateHz", "Rate", "Hz", 0.5, 15, 5, true, false, "Speed" },
           { "depth", "Depth", "", 0, 1, 0.6, false, false, "Intensity" },
           choice ("wave", "Wave", { "Sine", "Triangle", "Square" }, 0) });
    // The value is the index, not the number of stages: 0 stands for 4, 1 for 6 and 2 for 8. The
    // digits are literal and skip the translation.
    add ("phaser", "Phaser", modulation, "node-icon/fx/allpass", -1, "Chain of all-pass stages swept by an LFO.",
         { choice ("stages", "Stages", { "4", "6", "8" }, 0, true),
           { "rateHz", "Rate", "Hz", 0.05, 8, 0.5, true, false, "Speed" },
           { "depth", "Depth", "", 0, 1, 0.7 },
           { "feedback", "Feedback", "", 0, 0.9, 0.3 } });
    // The feedback ends at 0.95, below the 1 at which a plain feedback loop stops dying away.
    add ("delay", "Delay line", delayReverb, "node-icon/fx/delay-bbd", -1,
         "Echo: digital (clean), bucket brigade (darker, saturating repeats) or tape (wow, warm).",
         { choice ("kind", "Type", { "Digital", "Bucket brigade", "Tape" }, 1),
           { "timeMs", "Time", "ms", 20, 1500, 380, true, false, "Time" },
           { "feedback", "Feedback", "", 0, 0.95, 0.4, false, false, "Repeats" },
           { "mix", "Mix", "", 0, 1, 0.35, false, false, "Mix" },
           { "toneHz", "Repeat tone", "Hz", 800, 12000, 3000, true, true } });
    add ("reverb", "Reverb", delayReverb, "node-icon/fx/reverb-fdn", -1, "Room, hall, plate or spring-like reverb.",
         { choice ("kind", "Type", { "Room", "Hall", "Plate", "Spring" }, 1),
           { "decaySeconds", "Decay", "s", 0.2, 12, 2.5, true, false, "Decay" },
           { "mix", "Mix", "", 0, 1, 0.3, false, false, "Mix" } });
    add ("blend", "Wet/dry blend", inOut, "node-icon/fx/wet-dry", 1,
         "Mixes the processed signal with the clean input of the pedal.",
         { { "mix", "Blend", "", 0, 1, 1, false, false, "Blend" } });
    // The end of the chain, without an output port. The eight colours must keep the number and
    // order of the table in enclosureColour, which is read with the same index.
    add ("output", "Output level", inOut, "node-icon/fx/level", 1, "Output volume and enclosure colour.",
         { { "levelDb", "Level", "dB", -30, 12, 0, false, false, "Level" },
           choice ("colour", "Enclosure colour",
                   { "Blue", "Green", "Red", "Yellow", "Black", "White", "Purple", "Orange" }, 0) },
         true, false);
    // Each effect type is unlimited on its own; together they are bounded, so that a pedal file of
    // thousands of blocks is refused before one of them is built.
    c.setMaxNodes ((std::int32_t)PedalModel::maxBlocks);
    return c;
}
} // namespace

const plugins::graph::NodeCatalog& catalog()
{
    // Built on the first call, so its texts keep the language that was current then; a later
    // change of language does not reach them.
    static const plugins::graph::NodeCatalog types = makeCatalog();
    return types;
}

juce::Colour enclosureColour (int index)
{
    // Opaque ARGB values in the order of the output block's colour choice: index 2 is "Red" there
    // and the third entry here.
    static const std::uint32_t colours[8] { 0xff2f6fdf, 0xff2f9a4a, 0xffc0392b, 0xffe1b32c,
                                            0xff202124, 0xffe8e8e8, 0xff7d4cc4, 0xffe67e22 };
    // The clamp keeps the access inside the table: -1 reads entry 0 and 12 reads entry 7.
    return juce::Colour (colours[juce::jlimit (0, 7, index)]);
}

juce::String describeNode (const GraphDocument& document, const juce::String& nodeId)
{
    const auto node = document.findNode (nodeId);
    // An unknown node and an unknown type both end as a null type and give an empty summary.
    const auto* type = node ? catalog().find (node->type) : nullptr;
    if (type == nullptr)
        return {};
    juce::StringArray lines;
    // Parameters without a short label are left out. A tremolo gives two lines, "Speed" and
    // "Intensity", and its wave does not appear.
    for (const auto& spec : type->parameters)
        if (spec.shortLabel.isNotEmpty())
            lines.add (spec.shortLabel + " " +
                       plugins::graph::NodeInspector::formatValue (document.getParameter (nodeId, spec.id), spec.unit));
    return lines.joinIntoString ("\n");
}
} // namespace nq::ampsim::pedal
