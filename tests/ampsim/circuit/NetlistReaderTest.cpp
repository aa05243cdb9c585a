/*
 * Feeds JSON texts to readNetlist and checks what comes back: a netlist holding the fields the
 * text gave, or an error with a code and a message that names the problem. The first tests compare
 * parsed fields one by one; the later ones pass refused, mutated and extreme texts. Where a text
 * is accepted and the solver matters, the netlist goes on through NonlinearCircuit's prepare and
 * processSample, so the reader and the solver are checked as one path. The result has to be tested
 * for success before its value or its error is read, which is why ASSERT guards those places.
 */
#include "CircuitTestSupport.h"

#include "nq/dsp/circuit/NetlistReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

using namespace nq::test::circuit;

namespace
{
// A 1 kilohm and 1 microfarad low-pass that leaves out what a record may leave out: the probe, the
// input's "b" and the model lists. Its "part" key has no field checked here; the reader only has
// to accept it.
const std::string lowPass = R"({ "nodes": 3, "output": 2,
  "elements": [ { "kind": "input", "a": 1 },
                { "kind": "R", "a": 1, "b": 2, "value": 1000, "part": "R1" },
                { "kind": "C", "a": 2, "b": 0, "value": 1e-6 } ] })";

// Pastes the text between the list's brackets unchecked, so a caller can pass several elements
// joined by commas, or something that is not an object at all, such as 7. Four nodes allow the
// numbers 0 to 3.
std::string withElement (const std::string& element)
{
    return R"({ "nodes": 4, "output": 2, "elements": [ )" + element + " ] }";
}
} // namespace

TEST (CircuitNetlistReader, ReadsEveryKindByItsRecordName)
{
    struct Case
    {
        const char* name;
        std::int32_t kind;
    };
    // A kind added to the reader needs a row here by hand: nothing in the test notices a kind that
    // the table leaves out.
    const Case cases[] = { { "R", resistor },
                           { "C", capacitor },
                           { "L", inductor },
                           { "pot", potentiometer },
                           { "var", variableResistor },
                           { "input", inputSource },
                           { "supply", supply },
                           { "diode", diode },
                           { "bjt", bipolarTransistor },
                           { "jfet", fieldEffectTransistor },
                           { "opamp", operationalAmplifier },
                           { "photoresistor", photoresistor },
                           { "ota", transconductanceAmplifier } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The same keys go to each kind, enough for those that need "c" as well; a kind with fewer
        // terminals has to tolerate the rest. No model lists are given, so a diode or transistor
        // without its record must still pass the reader.
        const auto t = readNetlist (withElement (std::string (R"({ "kind": ")") + c.name +
                                                 R"(", "a": 1, "b": 2, "c": 3, "d": 1, "value": 2.5 })"));
        ASSERT_TRUE (t.has_value()) << t.error().message;
        ASSERT_EQ (t->elements.size(), 1u);
        EXPECT_EQ (t->elements[0].kind, c.kind);
        // The way back from the number to the name must agree with the table too, so a kind's two
        // directions cannot drift apart.
        EXPECT_EQ (kindName (c.kind), c.name);
    }
}

TEST (CircuitNetlistReader, FillsEveryFieldAndDefaultsTheOptionalOnes)
{
    // The pot's four terminals (1, 0, 2, 4) all differ, as do the node count, output and probe (5,
    // 3, 2), so two fields swapped in the reader show up. The taper is given once as a number and
    // once as a word, since both forms are accepted.
    const auto t = readNetlist (R"({ "nodes": 5, "output": 3, "probe": 2,
      "elements": [ { "kind": "pot", "a": 1, "b": 0, "c": 2, "d": 4, "value": 1e4, "control": 1, "taper": 2, "model": 0 },
                    { "kind": "var", "a": 1, "b": 2, "value": 500, "taper": "toggle" },
                    { "kind": "input", "a": 1 } ],
      "otas": [ { "biasIs": 5.9e-16, "biasEmission": 1.0, "limitToRails": false, "railHigh": 7.5,
                  "railLow": 0.6, "externalBias": true, "cellOhms": 0, "cellAmps": 1.4e-4 } ],
      "diodes": [ { "is": 2.52e-9, "emission": 1.752 } ],
      "transistors": [ { "pnp": true, "is": 1e-14, "betaF": 250, "betaR": 3, "emission": 1.1, "leakage": 1e-9 } ] })");
    ASSERT_TRUE (t.has_value()) << t.error().message;
    EXPECT_EQ (t->nodeCount, 5);
    EXPECT_EQ (t->outputNode, 3);
    EXPECT_EQ (t->probeNode, 2);
    ASSERT_EQ (t->elements.size(), 3u);
    const auto& pot = t->elements[0];
    EXPECT_EQ (pot.kind, potentiometer);
    EXPECT_EQ (pot.a, 1);
    EXPECT_EQ (pot.b, 0);
    EXPECT_EQ (pot.c, 2);
    EXPECT_EQ (pot.d, 4);
    EXPECT_EQ (pot.value, 1e4);
    EXPECT_EQ (pot.control, 1);
    EXPECT_EQ (pot.taper, reverseAudioTaper);
    EXPECT_EQ (t->elements[1].taper, toggleTaper);
    // This element gave only its kind and "a", so the values below are the defaults: the other
    // terminal at node 0, no control (-1), a linear taper and the first model.
    const auto& input = t->elements[2];
    EXPECT_EQ (input.b, 0);
    EXPECT_EQ (input.value, 0.0);
    EXPECT_EQ (input.control, -1);
    EXPECT_EQ (input.taper, linearTaper);
    EXPECT_EQ (input.model, 0);
    ASSERT_EQ (t->otas.size(), 1u);
    // Exact comparison is meant: the compiler and the reader must both round the same decimal text
    // to the same double, so a parser that is off in the last digit fails here.
    EXPECT_EQ (t->otas[0].biasIs, 5.9e-16);
    EXPECT_TRUE (t->otas[0].externalBias);
    EXPECT_EQ (t->otas[0].railLow, 0.6);
    EXPECT_EQ (t->otas[0].cellAmps, 1.4e-4);
    ASSERT_EQ (t->diodes.size(), 1u);
    EXPECT_EQ (t->diodes[0].emission, 1.752);
    ASSERT_EQ (t->transistors.size(), 1u);
    EXPECT_TRUE (t->transistors[0].pnp);
    EXPECT_EQ (t->transistors[0].betaF, 250.0);
    EXPECT_EQ (t->transistors[0].leakage, 1e-9);

    // Absent model lists must read as empty and an absent probe as -1. Preparing the circuit then
    // shows that the defaults are ones the solver accepts.
    const auto plain = readNetlist (lowPass);
    ASSERT_TRUE (plain.has_value());
    EXPECT_EQ (plain->probeNode, -1);
    EXPECT_TRUE (plain->otas.empty());
    NonlinearCircuit circuit;
    circuit.prepare (48000.0, *plain);
    EXPECT_TRUE (circuit.isValid());
}

// The cases go from the text as a whole, through the top-level fields and the elements' fields, to
// the model lists and the size limits. Each is refused with the same code, so only the message
// tells them apart; matching a piece of it leaves the rest of the wording free to change.
TEST (CircuitNetlistReader, RefusesBadTextWithCodeOne)
{
    struct Case
    {
        std::string text;
        const char* mentions; // a piece of the message that names the problem
    };
    // Several rows differ from a valid record in one respect, so that one check must catch them.
    // 3e9 is whole but past the int32 limit of 2147483647; 1e999 is well-formed but past the range
    // of a double. The hundred brackets are balanced, so only their depth is at fault. The last
    // row is 1048577 blanks, one more than 2^20, and must be refused for its length, not as the
    // empty text of the first row is.
    const Case cases[] = {
        { "", "JSON" },
        { "[1, 2]", "not a JSON object" },
        { "\"netlist\"", "not a JSON object" },
        { R"({ "nodes": 3, "output": 2, "elements": [ )", "JSON" },
        { R"({ "nodes": 3, "output": 2, "elements": [] } trailing)", "JSON" },
        { R"({ "nodes": 3, "output": 2, "elements": [ { "kind": "R", "a": 1, "b": 2, "value": NaN } ] })", "JSON" },
        { R"({ "nodes": 3, "output": 2, "elements": [ { "kind": "R", "a": 1, "b": 2, "value": 1e999 } ] })", "JSON" },
        { R"({ "output": 2, "elements": [] })", "\"nodes\" is missing" },
        { R"({ "nodes": 3, "elements": [] })", "\"output\" is missing" },
        { R"({ "nodes": 3, "output": 2 })", "\"elements\" is missing" },
        { withElement (R"({ "a": 1, "b": 2 })"), "\"kind\" is missing" },
        { withElement (R"({ "kind": "R", "b": 2, "value": 1 })"), "\"a\" is missing" },
        { withElement (R"({ "kind": "R", "a": 1, "value": 1 })"), "\"b\" is missing" },
        { withElement (R"({ "kind": "R", "a": 1, "b": 2 })"), "\"value\" is missing" },
        { withElement (R"({ "kind": "pot", "a": 1, "b": 2, "value": 1 })"), "\"c\" is missing" },
        { withElement (R"({ "kind": "resistor", "a": 1, "b": 2, "value": 1 })"), "unknown kind \"resistor\"" },
        { withElement (R"({ "kind": "r", "a": 1, "b": 2, "value": 1 })"), "unknown kind \"r\"" },
        { withElement (R"({ "kind": 0, "a": 1, "b": 2, "value": 1 })"), "\"kind\" must be" },
        { withElement (R"({ "kind": "R", "a": "1", "b": 2, "value": 1 })"), "\"a\" must be a whole number" },
        { withElement (R"({ "kind": "R", "a": 1.5, "b": 2, "value": 1 })"), "\"a\" must be a whole number" },
        { withElement (R"({ "kind": "R", "a": 3e9, "b": 2, "value": 1 })"), "\"a\" must be a whole number" },
        { withElement (R"({ "kind": "R", "a": 1, "b": 2, "value": "1k" })"), "\"value\" must be a number" },
        { withElement (R"({ "kind": "pot", "a": 1, "b": 2, "c": 3, "value": 1, "taper": 4 })"), "\"taper\"" },
        { withElement (R"({ "kind": "pot", "a": 1, "b": 2, "c": 3, "value": 1, "taper": "log" })"), "\"taper\"" },
        { withElement ("7"), "element 0 must be an object" },
        { R"({ "nodes": "3", "output": 2, "elements": [] })", "\"nodes\" must be a whole number" },
        { R"({ "nodes": 3, "output": 2, "elements": {} })", "\"elements\" must be a list" },
        { R"({ "nodes": 3, "output": 2, "elements": [], "otas": [ { "biasIs": 1 } ] })",
          "\"biasEmission\" is missing" },
        { R"({ "nodes": 3, "output": 2, "elements": [], "otas": [ { "biasIs": 1, "biasEmission": 1, "limitToRails": 0,
             "railHigh": 1, "railLow": 0, "externalBias": true, "cellOhms": 0, "cellAmps": 0 } ] })",
          "\"limitToRails\" must be true or false" },
        { R"({ "nodes": 3, "output": 2, "elements": [], "diodes": [ { "is": 1e-14 } ] })", "\"emission\" is missing" },
        { R"({ "nodes": 3, "output": 2, "elements": [], "transistors": [ { "pnp": false } ] })", "\"is\" is missing" },
        { std::string (100, '[') + std::string (100, ']'), "nested too deeply" },
        { std::string ((1 << 20) + 1, ' '), "longer than" },
    };
    for (const auto& c : cases)
    {
        // Cut to 120 characters so that a failure on the row of a million blanks does not print
        // them all.
        SCOPED_TRACE (c.text.substr (0, 120));
        const auto t = readNetlist (c.text);
        ASSERT_FALSE (t.has_value());
        EXPECT_EQ (t.error().code, nq::core::ErrorCode::invalidRequest);
        EXPECT_NE (t.error().message.find (c.mentions), std::string::npos) << t.error().message;
    }
}

TEST (CircuitNetlistReader, RefusesListsBeyondTheElementLimit)
{
    std::string elements;
    // The loop includes maxElements itself, so it writes one element more than the limit: 257 for
    // a limit of 256. The comma goes before each element but the first, because a trailing one
    // would be refused as bad JSON instead.
    for (int i = 0; i <= maxElements; ++i)
        elements += std::string (i == 0 ? "" : ",") + R"({ "kind": "R", "a": 1, "b": 0, "value": 1 })";
    const auto t = readNetlist (withElement (elements));
    ASSERT_FALSE (t.has_value());
    // The limit is written out here and not taken from maxElements, so the two have to change
    // together.
    EXPECT_NE (t.error().message.find ("more than 256"), std::string::npos);
}

TEST (CircuitNetlistReader, ReadsEscapedTextAndNumbersInEveryJsonForm)
{
    const auto t = readNetlist (R"( {"nodes":3,"output":2,"elements":[{"kind":"\u0052","a":1,"b":2,"value":-0.5E+3},)"
                                R"({"kind":"in\u0070ut","a":1,"part":"\ud83c\udfb8 \"lead\""}]} )");
    ASSERT_TRUE (t.has_value()) << t.error().message;
    EXPECT_EQ (t->elements[0].kind, resistor);
    EXPECT_EQ (t->elements[0].value, -500.0);
    EXPECT_EQ (t->elements[1].kind, inputSource);
}

// The seed is fixed and the draws are reduced with % instead of a library distribution, whose
// results may differ between implementations, so a failing round comes back the same on another
// platform.
TEST (CircuitNetlistReader, SurvivesSeededGarbage)
{
    // Mutations of a valid record: every result is either a netlist that
    // prepares (or is refused) without harm, or an error with code 1.
    std::mt19937 random (20261217u);
    // Valid as it stands, so that one to four small edits can still leave an acceptable text. It
    // has a diode and an externally biased OTA, each with its model record, so accepted mutations
    // can reach the nonlinear solve and setExternalBias.
    const std::string base = R"({ "nodes": 4, "output": 3, "probe": -1,
      "elements": [ { "kind": "input", "a": 1 }, { "kind": "R", "a": 1, "b": 2, "value": 4700 },
                    { "kind": "C", "a": 2, "b": 0, "value": 1e-8 }, { "kind": "diode", "a": 2, "b": 0 },
                    { "kind": "ota", "a": 2, "b": 3, "c": 3 }, { "kind": "C", "a": 3, "b": 0, "value": 1e-9 } ],
      "diodes": [ { "is": 2.52e-9, "emission": 1.752 } ],
      "otas": [ { "biasIs": 0, "biasEmission": 1, "limitToRails": false, "railHigh": 0, "railLow": 0,
                  "externalBias": true, "cellOhms": 0, "cellAmps": 0 } ] })";
    const std::string alphabet = "{}[]\":,0123456789-+.eE truefalsnul\\u";
    int accepted = 0;
    for (int round = 0; round < 3000; ++round)
    {
        std::string text = base;
        const int edits = 1 + static_cast<int> (random() % 4);
        // An earlier edit can empty the text, for instance a cut at position 0, and the % by its
        // size below would then divide by zero.
        for (int e = 0; e < edits && !text.empty(); ++e)
        {
            const auto at = random() % text.size();
            switch (random() % 4)
            {
                case 0: text[at] = alphabet[random() % alphabet.size()]; break;
                // Takes out one to eight characters; erase stops at the end of the text by itself,
                // so a position near the end needs no check.
                case 1: text.erase (at, 1 + random() % 8); break;
                case 2: text.insert (at, 1, alphabet[random() % alphabet.size()]); break;
                default: text.resize (at); break;
            }
        }
        const auto t = readNetlist (text);
        if (!t)
        {
            ASSERT_EQ (t.error().code, nq::core::ErrorCode::invalidRequest);
            ASSERT_FALSE (t.error().message.empty());
            continue;
        }
        ++accepted;
        NonlinearCircuit circuit;
        // isValid is deliberately not consulted: a circuit that prepare refused must also return
        // finite samples.
        circuit.prepare (48000.0, *t);
        // Called whatever the edits left, so it has to be harmless when the mutated netlist has no
        // OTA at index 0.
        circuit.setExternalBias (0, 1.0e-5);
        for (int i = 0; i < 32; ++i)
        {
            // A square wave: eight samples at -2, then eight at 2, twice over in the 32 samples.
            // The jumps of 4 push the solver harder than a smooth input would.
            const double x = (i & 8) ? 2.0 : -2.0;
            ASSERT_TRUE (std::isfinite (circuit.processSample ({ &x, 1 })));
        }
    }
    // Without this, a reader that refused everything would pass the test and no mutated circuit
    // would ever be played.
    EXPECT_GT (accepted, 0);
}

TEST (CircuitNetlistReader, HostileNetlistsAreRefusedClearlyOrPlayFinite)
{
    // Each case is refused by the reader with a message, refused by prepare with a fault, or plays
    // finite samples; nothing crashes or hangs.
    const auto with = [] (const std::string& elements, int nodes = 3, int output = 2)
    {
        // The input is already placed from node 1 to ground and followed by a comma, so the
        // elements passed in must not be empty or end in a comma.
        return R"({ "nodes": )" + std::to_string (nodes) + R"(, "output": )" + std::to_string (output) +
               R"(, "elements": [ { "kind": "input", "a": 1 }, )" + elements + " ] }";
    };
    // Ends in a comma and so must be followed by another element; it links the input to node 2,
    // where most cases attach theirs.
    const std::string divider = R"({ "kind": "R", "a": 1, "b": 2, "value": 1000 }, )";
    // The rows hold no expected outcome, so a case may move from refused to played without failing
    // here. 1e308 still fits a double, but multiplied by a sample rate of 48000 it overflows to
    // infinity; 1e-308 lies below the smallest normal double, about 2.2e-308. The later rows have
    // ordinary values but awkward wiring: nodes out of range, a node with no element on it, and
    // loops of supplies or inductors.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "NaN as a number", with (R"({ "kind": "R", "a": 1, "b": 2, "value": NaN })") },
        { "NaN as text", with (R"({ "kind": "R", "a": 1, "b": 2, "value": "NaN" })") },
        { "a number beyond double", with (R"({ "kind": "R", "a": 1, "b": 2, "value": 1e309 })") },
        { "a resistor of 1e308 ohms",
          with (R"({ "kind": "R", "a": 1, "b": 2, "value": 1e308 }, { "kind": "R", "a": 2, "b": 0, "value": 1000 })") },
        { "a resistor of 1e-308 ohms",
          with (
              R"({ "kind": "R", "a": 1, "b": 2, "value": 1e-308 }, { "kind": "R", "a": 2, "b": 0, "value": 1000 })") },
        { "a capacitor of 1e308 farads", with (divider + R"({ "kind": "C", "a": 2, "b": 0, "value": 1e308 })") },
        { "a capacitor of 1e-308 farads", with (divider + R"({ "kind": "C", "a": 2, "b": 0, "value": 1e-308 })") },
        { "an inductor of 1e308 henries", with (divider + R"({ "kind": "L", "a": 2, "b": 0, "value": 1e308 })") },
        { "an inductor of 1e-308 henries", with (divider + R"({ "kind": "L", "a": 2, "b": 0, "value": 1e-308 })") },
        { "a supply of 1e308 volts", with (divider + R"({ "kind": "supply", "a": 2, "b": 0, "value": 1e308 })") },
        { "a pot of 1e308 ohms", with (R"({ "kind": "pot", "a": 1, "b": 0, "c": 2, "value": 1e308 })") },
        { "a diode of saturation current 1e308",
          R"({ "nodes": 3, "output": 2, "elements": [ { "kind": "input", "a": 1 }, { "kind": "R", "a": 1, "b": 2, "value": 1000 },
              { "kind": "diode", "a": 2, "b": 0 } ], "diodes": [ { "is": 1e308, "emission": 1e-308 } ] })" },
        { "no node count", R"({ "output": 2, "elements": [ { "kind": "input", "a": 1 } ] })" },
        { "a node beyond the count", with (R"({ "kind": "R", "a": 1, "b": 7, "value": 1000 })") },
        { "a negative node", with (R"({ "kind": "R", "a": -1, "b": 2, "value": 1000 })") },
        { "the output beyond the count", with (divider + R"({ "kind": "R", "a": 2, "b": 0, "value": 1000 })", 3, 9) },
        { "2^31 - 1 nodes", with (divider + R"({ "kind": "R", "a": 2, "b": 0, "value": 1000 })", 2147483647) },
        { "a node that nothing ties down", with (divider + R"({ "kind": "C", "a": 2, "b": 0, "value": 1e-9 })", 4, 3) },
        { "an element from a node to itself",
          with (R"({ "kind": "R", "a": 1, "b": 1, "value": 1000 }, { "kind": "R", "a": 2, "b": 0, "value": 1000 })") },
        { "two supplies in a circle",
          with (
              divider +
              R"({ "kind": "supply", "a": 2, "b": 0, "value": 1 }, { "kind": "supply", "a": 0, "b": 2, "value": 1 })") },
        { "inductors in a circle",
          with (
              divider +
              R"({ "kind": "L", "a": 2, "b": 0, "value": 1e-3 }, { "kind": "L", "a": 0, "b": 2, "value": 1e-3 }, { "kind": "supply", "a": 2, "b": 0, "value": 1 })") },
        { "a follower of itself", with (divider + R"({ "kind": "supply", "a": 2, "b": 2, "value": 1 })") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto t = readNetlist (c.text);
        if (!t)
        {
            EXPECT_EQ (t.error().code, nq::core::ErrorCode::invalidRequest);
            // The prefix is part of what callers see, so a new message in the reader has to begin
            // with it as well.
            EXPECT_TRUE (t.error().message.starts_with ("Netlist")) << t.error().message;
            continue;
        }
        NonlinearCircuit circuit;
        circuit.prepare (48000.0, *t);
        if (!circuit.isValid())
        {
            // A refusal by prepare must say why: an invalid circuit whose fault is none would
            // leave the caller without a reason.
            EXPECT_NE (circuit.getFault(), TopologyFault::none);
            continue;
        }
        // A tenth of a second at 48 kHz. At 0.05 radians a sample the sine is about 382 Hz, some
        // 38 cycles, which gives a slowly growing value time to show.
        for (int i = 0; i < 4800; ++i)
        {
            const double x = 0.5 * std::sin (0.05 * i);
            const auto y = circuit.processSample ({ &x, 1 });
            ASSERT_TRUE (std::isfinite (y)) << "sample " << i;
            // Where the output is another node, as in the case with output 3, this also watches
            // the node behind the resistor, which could run away while the output stays finite.
            ASSERT_TRUE (std::isfinite (circuit.getNodeVoltage (2))) << "sample " << i;
        }
    }
}
