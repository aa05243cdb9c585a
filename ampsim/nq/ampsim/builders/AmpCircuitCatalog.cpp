// The Amp Builder's vocabulary: twelve block types, their tube tables and chain ranks.
#include "nq/ampsim/builders/AmpCircuit.h"
#include "nq/ampsim/builders/CatalogEntries.h"

namespace nq::ampsim::circuit
{
using plugins::graph::ParameterSpec;

// Builds the node catalog that the rest of the Amp Builder works from, along with the tube tables
// that its choice parameters index into. Parameters hold a choice as an index, and the compiler
// turns that index back into a tube name, count or idle scale through these tables, so their order
// is part of the meaning of a document. The catalog is made on the first call of catalog() and
// then shared. rankOf() and isTriode() sort type ids into chain zones, and both the editing rules
// and the checks rest on them.
const juce::StringArray triodeTubes { "12AX7", "12AT7", "12AU7", "12AY7", "EF86" };
const juce::StringArray powerTubes { "6L6GC", "EL34", "EL84", "6V6", "KT88", "KT66" };
const juce::StringArray tubeCounts { "1", "2", "4", "6" };
// Runs parallel to tubeCounts: the same index must give the same number in both. Choice 2 shows
// "4" and yields 4 here. A new entry also needs the index limit of 4 raised in applyPowerStage and
// validate.
const int tubeCountValues[4] { 1, 2, 4, 6 };
// Multiplies the tube's typical idle current, indexed by the class choice A, AB, B. A tube with
// 0.04 A idles at 0.08 A in class A, 0.04 A in AB and 0.006 A in B.
const double classIdleScale[3] { 2.0, 1.0, 0.15 };

namespace
{
// Made from the code point, so the sign does not depend on how the source file is encoded.
const juce::String ohm = juce::String::charToString (0x03a9);

// Type ids and parameter ids are the contract with the compiler, which looks values up by these
// strings. Renaming one here without changing the compile, section and description code breaks
// that link.
plugins::graph::NodeCatalog makeCatalog()
{
    const auto inOut = juce::translate ("Input and output");
    const auto preamp = juce::translate ("Preamp");
    const auto networks = juce::translate ("Networks");
    const auto powerAmp = juce::translate ("Power amp");
    // Shared by the gain control and the master. compileDraft turns the index round: Audio, index
    // 0, becomes taper 1, and Linear, index 1, becomes taper 0.
    const juce::StringArray taper { "Audio", "Linear" };

    plugins::graph::NodeCatalog c;
    c.add (builders::nodeType (
        "input", "Input", inOut, "node-icon/amp/input", 1,
        "Guitar input. Level at the first grid for a full-scale sample.",
        { builders::numberSpec ("inputVolts", "Volts at full scale", "V", 0.1, 4, 1, false, false) }, false, true));
    c.add (builders::nodeType (
        "triode", "Triode stage", preamp, "node-icon/amp/triode-12ax7", -1,
        "Common-cathode gain stage with one triode: tube, plate and cathode resistor set gain and headroom.",
        triodeParameters (1500, 1)));
    // Uses the same parameter ids as the plain triode and differs only in its defaults: 39000 ohms
    // at the cathode and bypass choice 0, "None". That is why stageFrom and describeNode can treat
    // both types alike.
    c.add (builders::nodeType (
        "cold-clipper", "Cold clipper", preamp, "node-icon/amp/cold-clipper", -1,
        "Triode biased far towards cut-off (large cathode resistor, no capacitor): clips one half-wave hard.",
        triodeParameters (39000, 0)));
    c.add (builders::nodeType (
        "cathode-follower", "Cathode follower", preamp, "node-icon/amp/cathode-follower", -1,
        "Direct-coupled cathode follower behind a triode: drives the tone "
        "stack and rounds off the top of the waveform.",
        { builders::numberSpec ("headroomVolts", "Headroom below B+", "V", 5, 150, 40, false, false) }));
    c.add (
        builders::nodeType ("gain-pot", "Gain control", preamp, "node-icon/amp/gain-pot", 1,
                            "Gain (volume) potentiometer between two stages, optionally with bright capacitor.",
                            { builders::choiceSpec ("taper", "Taper", taper, 0),
                              builders::numberSpec ("brightDb", "Bright capacitor", "dB", 0, 12, 0, false, false),
                              builders::choiceSpec ("brightSwitch", "Bright switch", { "Fixed", "Switchable" }, 0) }));
    // The preset index selects a case in compileDraft. The seven part values count only with
    // choice 0, "Custom values"; the default of 2 gives the British stack whatever r1 to c3 hold.
    c.add (builders::nodeType (
        "tone-stack", "Tone stack", preamp, "node-icon/amp/tone-stack", 1,
        "Passive three-band tone control. Interacting controls as on the original.",
        { builders::choiceSpec ("preset", "Type", { "Custom values", "Tweed", "British", "Class A", "Boutique" }, 2),
          builders::numberSpec ("r1", "Treble pot (R1)", ohm, 10000, 1000000, 250000, true, true),
          builders::numberSpec ("r2", "Bass pot (R2)", ohm, 10000, 2000000, 1000000, true, true),
          builders::numberSpec ("r3", "Mid pot (R3)", ohm, 1000, 250000, 25000, true, true),
          builders::numberSpec ("r4", "Slope resistor (R4)", ohm, 1000, 500000, 56000, true, true),
          builders::numberSpec ("c1", "Treble capacitor (C1)", "F", 1e-11, 1e-8, 2.5e-10, true, true),
          builders::numberSpec ("c2", "Bass capacitor (C2)", "F", 1e-9, 1e-6, 2e-8, true, true),
          builders::numberSpec ("c3", "Mid capacitor (C3)", "F", 1e-9, 1e-6, 2e-8, true, true) }));
    // Has no effect of its own in the model: compileDraft holds these four values and hands them
    // to the next triode as its input network.
    c.add (builders::nodeType (
        "divider", "Voltage divider", networks, "node-icon/amp/divider", -1,
        "Series resistor (optionally bridged by a capacitor) into a resistor "
        "to ground, before the next tube: cuts lows, lets highs through.",
        { builders::numberSpec ("seriesOhms", "Series resistor", ohm, 1000, 10000000, 470000, true, false),
          builders::numberSpec ("seriesBypassFarads", "Bypass capacitor", "F", 0, 1e-8, 0, false, false),
          builders::numberSpec ("shuntOhms", "Resistor to ground", ohm, 1000, 10000000, 470000, true, false),
          builders::numberSpec ("shuntBypassFarads", "Capacitor to ground", "F", 0, 1e-8, 0, false, true) }));
    c.add (builders::nodeType ("master", "Master volume", powerAmp, "node-icon/amp/volume-pot", 1,
                               "Master volume before the phase inverter: sets how hard the power stage is driven.",
                               { builders::choiceSpec ("taper", "Taper", taper, 0) }));
    // The gain value reaches the model only for the long-tail pair. With the cathodyne chosen,
    // applyPowerStage uses a fixed 0.95 instead.
    c.add (builders::nodeType (
        "phase-inverter", "Phase inverter", powerAmp, "node-icon/amp/pi-long-tail", 1,
        "Splits the signal into two opposite halves for a push-pull power stage.",
        { builders::choiceSpec ("kind", "Circuit", { "Long-tail pair", "Cathodyne" }, 0),
          builders::numberSpec ("gain", "Gain (long-tail pair)", "", 0.5, 1000, 25, true, false) }));

    // "A" and "AB" are names, not words.
    auto operatingClass = builders::choiceSpec ("operatingClass", "Class", { "A", "AB", "B (experimental)" }, 1, true);
    // The third choice is the one that contains a word, so it is translated by hand, before the
    // spec goes into the list below. Its index stays 2, which classIdleScale and validate rely on.
    operatingClass.choices.set (2, juce::translate ("B (experimental)"));
    // The defaults describe a push-pull stage with four tubes, two per side, in class AB. For
    // plateLoadOhms and biasVolts a zero means "work it out from the tube", so zero has to stay
    // inside their ranges.
    c.add (builders::nodeType (
        "power-amp", "Power stage", powerAmp, "node-icon/amp/power-push-pull", 1,
        "Power tubes with topology, class of operation, bias and negative "
        "feedback. These are separate properties: choose each one.",
        { builders::choiceSpec ("topology", "Topology", { "Push-pull", "Single-ended" }, 0),
          builders::choiceSpec ("tube", "Power tube", powerTubes, 0, true),
          builders::choiceSpec ("count", "Number of tubes", tubeCounts, 2, true), operatingClass,
          builders::choiceSpec ("bias", "Bias", { "Fixed", "Cathode" }, 0),
          builders::numberSpec ("supplyVolts", "Supply (B+)", "V", 200, 700, 450, false, false),
          builders::numberSpec ("feedbackDb", "Negative feedback", "dB", 0, 20, 6, false, false),
          builders::numberSpec ("presenceMaxDb", "Presence range", "dB", 0, 12, 6, false, false),
          builders::numberSpec ("resonanceMaxDb", "Depth range", "dB", 0, 12, 0, false, false),
          builders::choiceSpec ("rectifier", "Rectifier", { "Tube", "Silicon" }, 0),
          builders::numberSpec ("sagAmount", "Supply sag", "", 0, 1, 0.25, false, false),
          builders::choiceSpec ("matching", "Tube matching",
                                { "Ideal (identical)", "Matched set", "Typical", "Unmatched" }, 2),
          builders::numberSpec ("toleranceSeed", "Tube set number", "", 1, 9999, 1, false, true),
          builders::numberSpec ("plateLoadOhms", "Plate load (0 = typical)", ohm, 0, 20000, 0, false, true),
          builders::numberSpec ("biasVolts", "Grid bias (0 = from idle current)", "V", 0, 150, 0, false, true) }));
    c.add (
        builders::nodeType ("output-transformer", "Output transformer", powerAmp, "node-icon/amp/output-transformer", 1,
                            "Bandwidth of the output transformer (primary inductance, leakage).",
                            { builders::numberSpec ("lowHz", "Low corner", "Hz", 10, 200, 40, true, false),
                              builders::numberSpec ("highHz", "High corner", "Hz", 2000, 20000, 9000, true, false) }));
    c.add (builders::nodeType ("output", "Speaker output", inOut, "node-icon/amp/output", 1,
                               "End of the amp: goes to the cabinet.", {}, true, false));
    return c;
}
} // namespace

// One list serves both triode types, so a parameter added here appears in both. The two arguments
// set the default cathode resistor and the default bypass choice: 0 none, 1 full, 2 partial. The
// limits and the other defaults are the same for both.
std::vector<ParameterSpec> triodeParameters (double cathodeOhms, int cathodeBypass)
{
    return { builders::choiceSpec ("tube", "Tube", triodeTubes, 0, true),
             builders::numberSpec ("supplyVolts", "Supply (B+)", "V", 100, 500, 300, false, false),
             builders::numberSpec ("plateResistorOhms", "Plate resistor", ohm, 10000, 1000000, 100000, true, false),
             builders::numberSpec ("cathodeResistorOhms", "Cathode resistor", ohm, 100, 100000, cathodeOhms, true,
                                   false),
             builders::choiceSpec ("cathodeBypass", "Cathode capacitor", { "None", "Full", "Partial" }, cathodeBypass),
             builders::numberSpec ("cathodeBypassHz", "Partial bypass from", "Hz", 10, 5000, 100, true, true),
             builders::numberSpec ("couplingHz", "Coupling high-pass", "Hz", 1, 500, 20, true, true),
             builders::numberSpec ("gridStopperOhms", "Grid stopper", ohm, 0, 1000000, 0, false, true),
             builders::numberSpec ("sourceOhms", "Source impedance", ohm, 0, 500000, 0, false, true),
             builders::numberSpec ("plateBypassFarads", "Plate capacitor", "F", 0, 1e-8, 0, false, true),
             builders::numberSpec ("biasShiftAmount", "Bias shift (bloom)", "", 0, 1, 0.2, false, true),
             builders::numberSpec ("gridConductionVolts", "Grid conduction knee", "V", 0.1, 5, 1, false, true),
             builders::numberSpec ("screenResistorOhms", "Screen resistor (pentode only)", ohm, 0, 3000000, 1000000,
                                   true, true) };
}

// The returned reference stays valid until the program shuts down. Labels are translated while the
// catalog is being built, so a language change after the first call does not reach them. The first
// call must come after this file's constants are constructed, which rules out calls from static
// initialisers elsewhere.
const plugins::graph::NodeCatalog& catalog()
{
    static const plugins::graph::NodeCatalog types = makeCatalog();
    return types;
}

// Ranks grow from the input to the output, and a valid chain never steps down. From rank 2 upwards
// a rank stands for a single type, which lets isAllowedOrder refuse a repeated rank as a
// duplicate.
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
    // All preamp and network blocks share rank 1, so they may follow one another freely as far as
    // rank goes. An unknown type id also lands here; callers that care must ask the catalog.
    return 1;
}

// Decides what counts as a tube stage for numbering, followers and dividers. A new stage type has
// to be added here to be compiled as one.
bool isTriode (const juce::String& typeId) { return typeId == "triode" || typeId == "cold-clipper"; }
} // namespace nq::ampsim::circuit
