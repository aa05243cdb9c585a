/*
 * Tests how a pedal's netlist becomes an editable description, and how edits go back into the
 * netlist. recordOf builds small records in which element i becomes the part with the id "e" + i,
 * plus ".type" for diodes and ".hfe" for bipolar transistors. describe, read and write take two
 * records, the one being played and the factory one: write changes the first, and the second
 * supplies factory values and the original models. The rest covers refused writes, the fixed
 * drawing stored as JSON, and the blocks for sub-circuits.
 */
#include "nq/ampsim/schematic/PedalDescription.h"

#include "SchematicTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::ampsim;
using namespace nq::ampsim::schematic;
namespace dc = nq::dsp::circuit;

using nq::ampsim::test::utf8;

// One element of a test record. The defaults let a case name just the kind and value; control -1
// means that no knob moves the part, and model is an index into the record's diodes or
// transistors.
struct Part
{
    int kind;
    double value = 0.0;
    const char* label = "";
    int control = -1;
    int taper = dc::linearTaper;
    int model = 0;
};

// Makes a record whose nodes follow from the order of the parts: element i is connected to nodes i
// + 1, i + 2 and i + 3. The notes checked below rely on this, for example "Between nodes 1 and 2"
// for e0.
CircuitPedal recordOf (const std::vector<Part>& parts)
{
    CircuitPedal r;
    r.id = "test";
    r.name = "Test Drive";
    r.origin = true;
    int node = 1;
    for (const auto& p : parts)
    {
        dc::Element e;
        e.kind = p.kind;
        e.a = node;
        e.b = node + 1;
        e.c = node + 2;
        ++node;
        e.value = p.value;
        e.control = p.control;
        e.taper = p.taper;
        e.model = p.model;
        r.netlist.elements.push_back (e);
        // The labels run parallel to the elements, so an unlabelled part still needs its empty
        // entry.
        r.partLabels.push_back (utf8 (p.label));
    }
    r.netlist.diodes = { { 2.52e-9, 1.752 }, { 5e-9, 1.9 } }; // 1N4148, then one no type matches
    // The single transistor model has a forward gain of 120 and a reverse gain of 2. Elements with
    // model 0 share it, so several transistors can depend on one entry.
    r.netlist.transistors = { { false, 1e-14, 120.0, 2.0, 1.0, 0.0 } };
    return r;
}

// Compares what a write could alter: element values, model indexes, gains and the number of
// models. The contents of the diode models are not compared, but a diode write appends a model and
// so shows up in the count.
bool sameRecord (const CircuitPedal& a, const CircuitPedal& b)
{
    if (a.netlist.elements.size() != b.netlist.elements.size() || a.netlist.diodes.size() != b.netlist.diodes.size() ||
        a.netlist.transistors.size() != b.netlist.transistors.size())
        return false;
    for (size_t i = 0; i < a.netlist.elements.size(); ++i)
        if (a.netlist.elements[i].value != b.netlist.elements[i].value ||
            a.netlist.elements[i].model != b.netlist.elements[i].model)
            return false;
    for (size_t i = 0; i < a.netlist.transistors.size(); ++i)
        if (a.netlist.transistors[i].betaF != b.netlist.transistors[i].betaF)
            return false;
    return true;
}

// Writes the sections on one line as id[title]:parts, so that a whole layout can be compared as
// text. Sections hold indexes into the components, which are turned into ids here; a section
// without parts gets no colon.
juce::String sections (const Description& d)
{
    juce::StringArray s;
    for (const auto& section : d.sections)
    {
        juce::StringArray ids;
        for (const int i : section.components)
            ids.add (d.components[(size_t)i].id);
        s.add (section.id + "[" + section.title + "]" +
               (ids.isEmpty() ? juce::String() : ":" + ids.joinIntoString (",")));
    }
    return s.joinIntoString (" ");
}

TEST (PedalDescription, StagesFormAroundEachActiveDeviceAndSuppliesGoToTheSupply)
{
    struct Case
    {
        const char* what;
        std::vector<Part> parts;
        const char* sections;
    };
    // Parts before the first active device join its stage, and later parts stay with the device
    // before them until the next one appears: in the first case e0 and e1 go with Q1, and so does
    // e3. Supplies move to their own section but keep their number, which is why e5 is missing
    // from the stages. Without an active device, the parts form one stage called "Input", and the
    // input source yields no part although it uses up e1.
    const std::vector<Case> cases {
        { "labelled devices",
          { { dc::resistor, 1e4 },
            { dc::capacitor, 1e-8 },
            { dc::bipolarTransistor, 0, "Q1 2N3904" },
            { dc::resistor, 1e5 },
            { dc::operationalAmplifier, 0, "A1 TL072" },
            { dc::supply, 9.0 },
            { dc::bipolarTransistor, 0, "Q2 BC109" },
            { dc::resistor, 470 } },
          "in[Input] stage0[Q1 2N3904]:e0,e1,e2.hfe,e3 stage1[A1 TL072]:e4 "
          "stage2[Q2 BC109]:e6.hfe,e7 supply[Power supply]:e5 out[Output]" },
        { "unlabelled devices",
          { { dc::bipolarTransistor }, { dc::fieldEffectTransistor }, { dc::transconductanceAmplifier } },
          "in[Input] stage0[Stage 1]:e0.hfe stage1[Stage 2]:e1 stage2[Stage 3]:e2 out[Output]" },
        { "no active device",
          { { dc::supply, 9.0 }, { dc::inputSource }, { dc::resistor, 1e3 }, { dc::diode } },
          "in[Input] stage0[Input]:e2,e3.type supply[Power supply]:e0 out[Output]" },
    };
    for (const auto& c : cases)
    {
        const auto record = recordOf (c.parts);
        // Passing the same record twice describes a pedal that has not been changed.
        const auto d = describe (record, record);
        EXPECT_EQ (sections (d), c.sections) << c.what;
        EXPECT_EQ (d.title, "Test Drive");
        EXPECT_EQ (d.subtitle, "Built after the circuit diagram");
    }
}

TEST (PedalDescription, NamesCountPerLetterAndLabelsBecomeNotes)
{
    // A designator in the label becomes the name and does not advance the counter of its letter:
    // after R5 the next resistors are R1 and R2, and after D7 comes D1. A label without one, such
    // as "gain", goes into the note only.
    auto record = recordOf ({ { dc::supply, 9.0 },
                              { dc::resistor, 1e4, "R5 output" },
                              { dc::resistor, 1e4, "gain" },
                              { dc::resistor, 1e4 },
                              { dc::potentiometer, 1e5, "Level 100K B", 2 },
                              { dc::potentiometer, 1e5, "", 5 },
                              { dc::variableResistor, 1e5, "Bright", 3, dc::toggleTaper },
                              { dc::diode, 0, "D7 1N914", -1, 0, 0 },
                              { dc::diode, 0, "", -1, 0, 1 },
                              { dc::operationalAmplifier, 0, "IC1 JRC4558" },
                              { dc::photoresistor, 0, "LDR" } });
    // Pairs a control index with the knob's name, which the role then shows in brackets. A knob
    // called "Volume" appears as "Guitar volume".
    record.knobs = { { 2, "Level" }, { 5, "Volume" }, { 3, "Bright" } };
    const auto d = describe (record, record);
    struct Row
    {
        const char* id;
        const char* name;
        const char* role;
        bool editable;
        const char* notePrefix;
    };
    for (const auto& row :
         { Row { "e0", "U1", "Supply voltage", true, "Between nodes 1 and 2" },
           Row { "e1", "R5", "Resistor", true, "R5 output. Between nodes 2 and 3" },
           Row { "e2", "R1", "Resistor", true, "gain. Between nodes 3 and 4" },
           Row { "e3", "R2", "Resistor", true, "Between nodes 4 and 5" },
           Row { "e4", "P1", "Pot (Level)", true, "Level 100K B. Nodes 5, 6, 7 of the circuit (0 = ground)." },
           Row { "e5", "P2", "Pot (Guitar volume)", true, "Nodes 6, 7, 8" },
           Row { "e6", "P3", "Switch (Bright)", false, "Between nodes 7 and 8" },
           Row { "e7.type", "D7", "Diode", true, "D7 1N914. Between nodes 8 and 9" },
           Row { "e8.type", "D1", "Diode", true, "Between nodes 9 and 10" },
           Row { "e9", "IC1", "Op-amp", false,
                 "Shown, but not swappable: the record has one model for this part. Nodes 10, 11, 12" },
           Row { "e10", "X1", "Photoresistor", false, "Shown, but not swappable" } })
    {
        // Parts are looked up by id, so the order of the components does not matter here. The
        // assertion is needed because the lines below follow the pointer.
        const auto* part = d.find (row.id);
        ASSERT_NE (part, nullptr) << row.id;
        EXPECT_EQ (part->name, row.name) << row.id;
        EXPECT_EQ (part->role, row.role) << row.id;
        EXPECT_EQ (part->editable, row.editable) << row.id;
        EXPECT_TRUE (part->note.startsWith (row.notePrefix)) << row.id << ": " << part->note;
    }
    // The switch belongs to the front panel, so the schematic offers no range for it, just one
    // fixed text.
    const auto* toggle = d.find ("e6");
    EXPECT_TRUE (toggle->unit.isEmpty());
    EXPECT_EQ (toggle->maximum, 0.0);
    EXPECT_EQ (toggle->choices, juce::StringArray ({ "On the front panel" }));
    EXPECT_EQ (d.find ("e1")->unit, utf8 ("Ω"));
    // The range of a resistor is its factory value divided and multiplied by 50: 10000 / 50 = 200
    // and 10000 * 50 = 500000.
    EXPECT_DOUBLE_EQ (d.find ("e1")->minimum, 200.0);
    EXPECT_DOUBLE_EQ (d.find ("e1")->maximum, 500000.0);
}

TEST (PedalDescription, DiodesOfferTheTypesAndTheRecordsOwnModel)
{
    // Element 1 uses the model that matches the 1N4148, element 2 the one that matches no type.
    auto record =
        recordOf ({ { dc::resistor, 1e4 }, { dc::diode, 0, "", -1, 0, 0 }, { dc::diode, 0, "D2 odd", -1, 0, 1 } });
    const auto d = describe (record, record);
    const auto* known = d.find ("e1.type");
    EXPECT_EQ (known->choices, juce::StringArray ({ "1N4148", "1N34A", "LED", "1N4001" }));
    EXPECT_EQ (known->factoryValue, 0.0);
    const auto* odd = d.find ("e2.type");
    // The extra first entry moves the known types up by one: index 1 is the 1N4148 here, but index
    // 0 in the list of the other diode. Code that turns a choice into a type must take this into
    // account.
    EXPECT_EQ (odd->choices, juce::StringArray ({ "As in the record", "1N4148", "1N34A", "LED", "1N4001" }));
    EXPECT_EQ (odd->choiceDetails[0], "D2 odd");
    EXPECT_EQ (odd->value, 0.0);

    // 2 on the diode with its own model offered stores the 1N34A (index 2 - 1), then 0 brings the
    // record's model back; each write appends a model.
    const auto factory = record;
    ASSERT_TRUE (write (record, factory, "e2.type", 2.0));
    // The record started with two models. The new one is appended at index 2 and the element is
    // pointed to it, so other diodes that use the old entry are not affected.
    EXPECT_EQ (record.netlist.diodes.size(), 3u);
    EXPECT_EQ (record.netlist.elements[2].model, 2);
    EXPECT_DOUBLE_EQ (record.netlist.diodes[2].is, 2e-7);
    EXPECT_EQ (read (record, factory, "e2.type"), 2.0);
    ASSERT_TRUE (write (record, factory, "e2.type", 0.0));
    // Going back appends a copy of the factory model as well, instead of returning to the old
    // index. read() therefore has to recognise the model by its values.
    EXPECT_EQ (record.netlist.diodes.size(), 4u);
    EXPECT_DOUBLE_EQ (record.netlist.diodes[3].is, 5e-9);
    EXPECT_EQ (read (record, factory, "e2.type"), 0.0);
    // This diode has no entry for a model of its own, so 2 means the LED here and not the 1N34A.
    ASSERT_TRUE (write (record, factory, "e1.type", 2.0));
    EXPECT_EQ (read (record, factory, "e1.type"), 2.0);
}

TEST (PedalDescription, TransistorGainsGetModelsOfTheirOwn)
{
    // Both transistors start on the shared model 0. Changing the gain in place would alter the two
    // of them, so the write must give e2 its own copy.
    auto record = recordOf ({ { dc::bipolarTransistor }, { dc::resistor, 1e4 }, { dc::bipolarTransistor } });
    const auto factory = record;
    const auto* q = describe (record, factory).find ("e2.hfe");
    EXPECT_EQ (q->factoryValue, 120.0);
    // Gains have limits of their own, 20 to 1000, and not the factor of 50 that resistors and
    // capacitors use.
    EXPECT_DOUBLE_EQ (q->minimum, 20.0);
    EXPECT_DOUBLE_EQ (q->maximum, 1000.0);
    ASSERT_TRUE (write (record, factory, "e2.hfe", 300.0));
    ASSERT_EQ (record.netlist.transistors.size(), 2u);
    EXPECT_EQ (record.netlist.elements[2].model, 1);
    EXPECT_EQ (record.netlist.elements[0].model, 0);
    // Only the forward gain differs from the model that was copied.
    const auto& mine = record.netlist.transistors[1];
    EXPECT_EQ (mine.betaF, 300.0);
    EXPECT_EQ (mine.betaR, 2.0);
    EXPECT_EQ (mine.is, 1e-14);
    EXPECT_EQ (read (record, factory, "e0.hfe"), 120.0);
    EXPECT_EQ (read (record, factory, "e2.hfe"), 300.0);
}

TEST (PedalDescription, RefusedWritesLeaveBothRecordsAsTheyWere)
{
    // The order fixes the names in the messages: e3 is the second resistor and therefore R2, while
    // e1 is C1 and e4 is Q1.
    auto record = recordOf ({ { dc::resistor, 1e3 },
                              { dc::capacitor, 1e-8 },
                              { dc::diode },
                              { dc::resistor, 1e4 },
                              { dc::bipolarTransistor },
                              { dc::operationalAmplifier },
                              { dc::inputSource } });
    // The elements still refer to model 0, but the lists are empty. The parts exist, yet there is
    // no model to read or copy, so a write has to be refused.
    auto noModels = recordOf ({ { dc::diode }, { dc::bipolarTransistor } });
    noModels.netlist.diodes.clear();
    noModels.netlist.transistors.clear();
    struct Case
    {
        CircuitPedal* record;
        const char* id;
        double value;
        nq::core::ErrorCode code;
        const char* message;
    };
    using nq::core::ErrorCode;
    // An id must be "e" followed by digits and no more than a known suffix: "e", "e3a" and "e-1"
    // name no part, and neither does a number past the end. A bare "e4" names an element that
    // exists but whose editable part is "e4.hfe", hence the different message. The limits come
    // from the factory values, for example 1e-8 F / 50 = 200 pF for C1. The diode has four
    // choices, so 4 is the first index beyond them.
    for (const auto& c : {
             Case { &record, "ch0.gain", 1.0, ErrorCode::notFound, "This circuit has no such part" },
             Case { &record, "x3", 1.0, ErrorCode::notFound, "This circuit has no such part" },
             Case { &record, "e", 1.0, ErrorCode::notFound, "This circuit has no such part" },
             Case { &record, "e3a", 1.0, ErrorCode::notFound, "This circuit has no such part" },
             Case { &record, "e-1", 1.0, ErrorCode::notFound, "This circuit has no such part" },
             Case { &record, "e99", 1.0, ErrorCode::notFound, "This circuit has no such part" },
             Case { &record, "e3", NAN, ErrorCode::invalidRequest, "Not a number" },
             Case { &record, "e4", 100.0, ErrorCode::notFound, "This part cannot be changed" },
             Case { &record, "e5", 1.0, ErrorCode::notFound, "This part cannot be changed" },
             Case { &record, "e6", 1.0, ErrorCode::notFound, "This part cannot be changed" },
             Case { &record, "e3", 1e9, ErrorCode::invalidRequest, "R2 must be between 200 Ω and 500 kΩ" },
             Case { &record, "e1", 1.0, ErrorCode::invalidRequest, "C1 must be between 200 pF and 500 nF" },
             Case { &record, "e4.hfe", 5000.0, ErrorCode::invalidRequest, "Q1 must be between 20,0 and 1000" },
             Case { &record, "e2.type", 4.0, ErrorCode::invalidRequest, "No such choice" },
             Case { &record, "e2.type", -1.0, ErrorCode::invalidRequest, "No such choice" },
             Case { &noModels, "e0.type", 0.0, ErrorCode::notFound, "This part cannot be changed" },
             Case { &noModels, "e1.hfe", 100.0, ErrorCode::notFound, "This part cannot be changed" },
         })
    {
        // The write goes to a separate copy, so the record in the table stays unchanged as the
        // reference for both comparisons, even when several cases share it.
        const auto played = *c.record;
        const auto factory = *c.record;
        auto target = played;
        const auto result = write (target, factory, c.id, c.value);
        ASSERT_FALSE (result.has_value()) << c.id;
        EXPECT_EQ (result.error().code, c.code) << c.id;
        // The message is held as UTF-8 bytes and has to be decoded as such, or the Ω in the limits
        // would not compare equal.
        EXPECT_EQ (juce::String::fromUTF8 (result.error().message.c_str()), utf8 (c.message)) << c.id;
        EXPECT_TRUE (sameRecord (target, played)) << c.id;
        EXPECT_TRUE (sameRecord (factory, *c.record)) << c.id;
    }
    // Describing such a record must work too: the diode is still listed, with nothing to choose.
    EXPECT_TRUE (describe (noModels, noModels).find ("e0.type")->choices.isEmpty());
}

TEST (PedalDescription, TheFixedDrawingIsReadFromTheRecord)
{
    auto record = recordOf ({ { dc::supply, 9.0 }, { dc::inputSource }, { dc::resistor, 1e4 }, { dc::diode } });
    // The drawing mixes valid and malformed entries. A malformed point, dot, wire or rail position
    // becomes an empty one instead of being dropped, so the lists keep their length and order. An
    // output of [410, "x"] gives the origin and not (410, 0).
    record.schematic = juce::JSON::parse (R"({
        "width": 420, "height": 260, "input": [10, 130], "output": [410, "x"],
        "dots": [[40, 130], 7], "grounds": [[60, 200]],
        "wires": [[[10, 130], [40, 130]], "broken"],
        "rails": [{ "at": [50, 20], "text": "9V", "below": true }, { "at": [1], "text": "4.5V", "below": "yes" }],
        "parts": [
            { "element": 0, "from": [50, 20], "to": [50, 60] },
            { "element": 1, "from": [0, 0], "to": [1, 1] },
            { "element": 2, "from": [40, 130], "to": [100, 130], "labelSide": "below" },
            { "element": 3, "from": [120, 130], "to": [120, 180], "labelSide": "left", "labelAt": [1, 2, 3] },
            { "element": 2, "from": [0, 0], "to": [0, 0], "labelSide": "right" },
            { "element": 2, "from": [0, 0], "to": [0, 0], "labelSide": "top" },
            { "element": 2, "from": [0, 0], "to": [0, 0], "labelSide": "above" },
            { "element": 3, "from": [0, 0], "to": [0, 0], "labelAt": [5, 6] }
        ] })");
    const auto d = describe (record, record);
    EXPECT_TRUE (d.hasFixedDrawing());
    EXPECT_EQ (d.width, 420.0f);
    EXPECT_EQ (d.output, juce::Point<float>());
    EXPECT_EQ (d.dots.size(), 2u);
    EXPECT_EQ (d.dots[1], juce::Point<float>());
    ASSERT_EQ (d.wires.size(), 2u);
    EXPECT_EQ (d.wires[0].size(), 2u);
    EXPECT_TRUE (d.wires[1].empty());
    ASSERT_EQ (d.rails.size(), 2u);
    EXPECT_TRUE (d.rails[0].below);
    // The text "yes" is no boolean and counts as false.
    EXPECT_FALSE (d.rails[1].below);
    EXPECT_EQ (d.rails[1].at, juce::Point<float>());

    struct Row
    {
        const char* id;
        LabelSide side;
        juce::Point<float> labelAt;
    };
    // Without labelSide or labelAt the label goes above. An entry with labelAt gets the side "at":
    // the first e3 does so although it names "left", and its three numbers give no point, so
    // labelAt stays at the origin. The ids are those of the parts, so element 3 appears as
    // "e3.type".
    const std::vector<Row> rows { { "e0", LabelSide::above, {} },        { "e2", LabelSide::below, {} },
                                  { "e3.type", LabelSide::at, {} },      { "e2", LabelSide::right, {} },
                                  { "e2", LabelSide::top, {} },          { "e2", LabelSide::above, {} },
                                  { "e3.type", LabelSide::at, { 5, 6 } } };
    ASSERT_EQ (d.placements.size(), rows.size()); // the input element has no part: its entry is dropped
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (d.placements[i].id, rows[i].id) << i;
        EXPECT_EQ (d.placements[i].labelSide, rows[i].side) << i;
        EXPECT_EQ (d.placements[i].labelAt, rows[i].labelAt) << i;
    }

    // A record without a drawing still gives a description, just without a size or placements.
    record.schematic = juce::var();
    const auto plain = describe (record, record);
    EXPECT_EQ (plain.width, 0.0f);
    EXPECT_TRUE (plain.placements.empty());
}

TEST (PedalDescription, SubCircuitsShowAsBlocks)
{
    auto record = recordOf ({ { dc::resistor, 1e4 } });
    record.hasControl = true;
    // The number of elements appears in the block's subtitle: three elements give "3 parts".
    record.control.elements.resize (3);
    record.delay.present = true;
    record.delay.send.elements.resize (2);
    record.delay.mixer.elements.resize (4);
    // The divider gives two blocks, detector and voices, and the delay gives two as well, its
    // input filter and its mixer. They come between the stages and the output and contain no
    // parts.
    record.divider.present = true;
    // This flag selects the subtitle: true gives "Built after the circuit diagram", as in the
    // first test, and false gives the wording for an inspired circuit.
    record.origin = false;
    const auto d = describe (record, record);
    EXPECT_EQ (sections (d),
               "in[Input] stage0[Input]:e0 control[Control circuit (LFO)] send[Delay line: input filter] "
               "mixer[Mixer] detector[Octave divider: detector] voice[Octave divider: voices] out[Output]");
    EXPECT_EQ (d.findSection ("control")->subtitle, "3 parts, computed as a circuit; not editable yet");
    EXPECT_EQ (d.subtitle, "Inspired by a known circuit");
}

TEST (PedalDescription, Designators)
{
    // A designator is the first word of a label if it consists of a few capital letters followed
    // by digits and nothing else. "R1a" fails on its ending, "9V" on its start, "Rb" and "Drive"
    // have no digits, "q1" is lower case and the five letters of "ABCDE1" are too many.
    for (const auto& [label, designator] :
         { std::pair { "Q1 2N3904", "Q1" }, std::pair { "IC12", "IC12" }, std::pair { "VR3 x", "VR3" },
           std::pair { "Rb", "" }, std::pair { "9V", "" }, std::pair { "R1a", "" }, std::pair { "Drive", "" },
           std::pair { "ABCDE1", "" }, std::pair { "q1", "" } })
        EXPECT_EQ (designatorFrom (label), designator) << label;
}
} // namespace
