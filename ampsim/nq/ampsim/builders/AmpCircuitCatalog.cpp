// The Amp Builder's vocabulary: twelve block types, their tube tables and chain ranks.
#include "nq/ampsim/builders/AmpCircuit.h"

namespace nq::ampsim::circuit
{
using plugins::graph::NodeType;
using plugins::graph::ParameterSpec;
using plugins::graph::PortSpec;

const juce::StringArray triodeTubes { "12AX7", "12AT7", "12AU7", "12AY7", "EF86" };
const juce::StringArray powerTubes { "6L6GC", "EL34", "EL84", "6V6", "KT88", "KT66" };
const juce::StringArray tubeCounts { "1", "2", "4", "6" };
const int tubeCountValues[4] { 1, 2, 4, 6 };
const double classIdleScale[3] { 2.0, 1.0, 0.15 };

namespace
{
const juce::String ohm = juce::String::charToString (0x03a9);

ParameterSpec value (const char* id, const char* name, const juce::String& unit, double minimum, double maximum,
                     double defaultValue, bool logarithmic, bool expert)
{
    ParameterSpec spec;
    spec.id = id;
    spec.name = juce::translate (name);
    spec.unit = unit;
    spec.minimum = minimum;
    spec.maximum = maximum;
    spec.defaultValue = defaultValue;
    spec.logarithmic = logarithmic;
    spec.expert = expert;
    return spec;
}

/** A choice parameter; translated choices unless they are literal names. */
ParameterSpec choice (const char* id, const char* name, juce::StringArray choices, double defaultValue,
                      bool translateChoices = true)
{
    ParameterSpec spec;
    spec.id = id;
    spec.name = juce::translate (name);
    if (translateChoices)
        for (auto& text : choices)
            text = juce::translate (text);
    spec.choices = choices;
    spec.minimum = 0.0;
    spec.maximum = choices.size() - 1;
    spec.defaultValue = defaultValue;
    return spec;
}

NodeType type (const char* id, const char* name, const juce::String& category, const char* icon, int maxCount,
               const char* description, std::vector<ParameterSpec> parameters, bool hasInput = true,
               bool hasOutput = true)
{
    NodeType t;
    t.id = id;
    t.name = juce::translate (name);
    t.category = category;
    t.description = juce::translate (description);
    t.icon = icon;
    if (hasInput)
        t.ports.push_back (PortSpec { "in", juce::translate ("Input"), true });
    if (hasOutput)
        t.ports.push_back (PortSpec { "out", juce::translate ("Output"), false });
    t.parameters = std::move (parameters);
    t.maxCount = maxCount;
    return t;
}

plugins::graph::NodeCatalog makeCatalog()
{
    const auto inOut = juce::translate ("Input and output");
    const auto preamp = juce::translate ("Preamp");
    const auto networks = juce::translate ("Networks");
    const auto powerAmp = juce::translate ("Power amp");
    const juce::StringArray taper { "Audio", "Linear" };

    plugins::graph::NodeCatalog c;
    c.add (type ("input", "Input", inOut, "node-icon/amp/input", 1,
                 "Guitar input. Level at the first grid for a full-scale sample.",
                 { value ("inputVolts", "Volts at full scale", "V", 0.1, 4, 1, false, false) }, false, true));
    c.add (type ("triode", "Triode stage", preamp, "node-icon/amp/triode-12ax7", -1,
                 "Common-cathode gain stage with one triode: tube, plate and cathode resistor set gain and headroom.",
                 triodeParameters (1500, 1)));
    c.add (type ("cold-clipper", "Cold clipper", preamp, "node-icon/amp/cold-clipper", -1,
                 "Triode biased far towards cut-off (large cathode resistor, no capacitor): clips one half-wave hard.",
                 triodeParameters (39000, 0)));
    c.add (type ("cathode-follower", "Cathode follower", preamp, "node-icon/amp/cathode-follower", -1,
                 "Direct-coupled cathode follower behind a triode: drives the tone stack and rounds off the top of the waveform.",
                 { value ("headroomVolts", "Headroom below B+", "V", 5, 150, 40, false, false) }));
    c.add (type ("gain-pot", "Gain control", preamp, "node-icon/amp/gain-pot", 1,
                 "Gain (volume) potentiometer between two stages, optionally with bright capacitor.",
                 { choice ("taper", "Taper", taper, 0), value ("brightDb", "Bright capacitor", "dB", 0, 12, 0, false, false),
                   choice ("brightSwitch", "Bright switch", { "Fixed", "Switchable" }, 0) }));
    c.add (type ("tone-stack", "Tone stack", preamp, "node-icon/amp/tone-stack", 1,
                 "Passive three-band tone control. Interacting controls as on the original.",
                 { choice ("preset", "Type", { "Custom values", "Tweed", "British", "Class A", "Boutique" }, 2),
                   value ("r1", "Treble pot (R1)", ohm, 10000, 1000000, 250000, true, true),
                   value ("r2", "Bass pot (R2)", ohm, 10000, 2000000, 1000000, true, true),
                   value ("r3", "Mid pot (R3)", ohm, 1000, 250000, 25000, true, true),
                   value ("r4", "Slope resistor (R4)", ohm, 1000, 500000, 56000, true, true),
                   value ("c1", "Treble capacitor (C1)", "F", 1e-11, 1e-8, 2.5e-10, true, true),
                   value ("c2", "Bass capacitor (C2)", "F", 1e-9, 1e-6, 2e-8, true, true),
                   value ("c3", "Mid capacitor (C3)", "F", 1e-9, 1e-6, 2e-8, true, true) }));
    c.add (type ("divider", "Voltage divider", networks, "node-icon/amp/divider", -1,
                 "Series resistor (optionally bridged by a capacitor) into a resistor to ground, before the next tube: cuts lows, lets highs through.",
                 { value ("seriesOhms", "Series resistor", ohm, 1000, 10000000, 470000, true, false),
                   value ("seriesBypassFarads", "Bypass capacitor", "F", 0, 1e-8, 0, false, false),
                   value ("shuntOhms", "Resistor to ground", ohm, 1000, 10000000, 470000, true, false),
                   value ("shuntBypassFarads", "Capacitor to ground", "F", 0, 1e-8, 0, false, true) }));
    c.add (type ("master", "Master volume", powerAmp, "node-icon/amp/volume-pot", 1,
                 "Master volume before the phase inverter: sets how hard the power stage is driven.",
                 { choice ("taper", "Taper", taper, 0) }));
    c.add (type ("phase-inverter", "Phase inverter", powerAmp, "node-icon/amp/pi-long-tail", 1,
                 "Splits the signal into two opposite halves for a push-pull power stage.",
                 { choice ("kind", "Circuit", { "Long-tail pair", "Cathodyne" }, 0),
                   value ("gain", "Gain (long-tail pair)", "", 0.5, 1000, 25, true, false) }));

    // "A" and "AB" are names, not words.
    auto operatingClass = choice ("operatingClass", "Class", { "A", "AB", "B (experimental)" }, 1, false);
    operatingClass.choices.set (2, juce::translate ("B (experimental)"));
    c.add (type ("power-amp", "Power stage", powerAmp, "node-icon/amp/power-push-pull", 1,
                 "Power tubes with topology, class of operation, bias and negative feedback. These are separate properties: choose each one.",
                 { choice ("topology", "Topology", { "Push-pull", "Single-ended" }, 0),
                   choice ("tube", "Power tube", powerTubes, 0, false), choice ("count", "Number of tubes", tubeCounts, 2, false),
                   operatingClass, choice ("bias", "Bias", { "Fixed", "Cathode" }, 0),
                   value ("supplyVolts", "Supply (B+)", "V", 200, 700, 450, false, false),
                   value ("feedbackDb", "Negative feedback", "dB", 0, 20, 6, false, false),
                   value ("presenceMaxDb", "Presence range", "dB", 0, 12, 6, false, false),
                   value ("resonanceMaxDb", "Depth range", "dB", 0, 12, 0, false, false),
                   choice ("rectifier", "Rectifier", { "Tube", "Silicon" }, 0),
                   value ("sagAmount", "Supply sag", "", 0, 1, 0.25, false, false),
                   choice ("matching", "Tube matching", { "Ideal (identical)", "Matched set", "Typical", "Unmatched" }, 2),
                   value ("toleranceSeed", "Tube set number", "", 1, 9999, 1, false, true),
                   value ("plateLoadOhms", "Plate load (0 = typical)", ohm, 0, 20000, 0, false, true),
                   value ("biasVolts", "Grid bias (0 = from idle current)", "V", 0, 150, 0, false, true) }));
    c.add (type ("output-transformer", "Output transformer", powerAmp, "node-icon/amp/output-transformer", 1,
                 "Bandwidth of the output transformer (primary inductance, leakage).",
                 { value ("lowHz", "Low corner", "Hz", 10, 200, 40, true, false),
                   value ("highHz", "High corner", "Hz", 2000, 20000, 9000, true, false) }));
    c.add (type ("output", "Speaker output", inOut, "node-icon/amp/output", 1, "End of the amp: goes to the cabinet.", {},
                 true, false));
    return c;
}
} // namespace

std::vector<ParameterSpec> triodeParameters (double cathodeOhms, int cathodeBypass)
{
    return { choice ("tube", "Tube", triodeTubes, 0, false),
             value ("supplyVolts", "Supply (B+)", "V", 100, 500, 300, false, false),
             value ("plateResistorOhms", "Plate resistor", ohm, 10000, 1000000, 100000, true, false),
             value ("cathodeResistorOhms", "Cathode resistor", ohm, 100, 100000, cathodeOhms, true, false),
             choice ("cathodeBypass", "Cathode capacitor", { "None", "Full", "Partial" }, cathodeBypass),
             value ("cathodeBypassHz", "Partial bypass from", "Hz", 10, 5000, 100, true, true),
             value ("couplingHz", "Coupling high-pass", "Hz", 1, 500, 20, true, true),
             value ("gridStopperOhms", "Grid stopper", ohm, 0, 1000000, 0, false, true),
             value ("sourceOhms", "Source impedance", ohm, 0, 500000, 0, false, true),
             value ("plateBypassFarads", "Plate capacitor", "F", 0, 1e-8, 0, false, true),
             value ("biasShiftAmount", "Bias shift (bloom)", "", 0, 1, 0.2, false, true),
             value ("gridConductionVolts", "Grid conduction knee", "V", 0.1, 5, 1, false, true),
             value ("screenResistorOhms", "Screen resistor (pentode only)", ohm, 0, 3000000, 1000000, true, true) };
}

const plugins::graph::NodeCatalog& catalog()
{
    static const plugins::graph::NodeCatalog types = makeCatalog();
    return types;
}

int rankOf (const juce::String& typeId)
{
    if (typeId == "input")
        return 0;
    if (typeId == "master")
        return 2;
    if (typeId == "phase-inverter")
        return 3;
    if (typeId == "power-amp")
        return 4;
    if (typeId == "output-transformer")
        return 5;
    if (typeId == "output")
        return 6;
    return 1;
}

bool isTriode (const juce::String& typeId)
{
    return typeId == "triode" || typeId == "cold-clipper";
}
} // namespace nq::ampsim::circuit
