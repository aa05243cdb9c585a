/*
 * Builds amp circuits as node documents and checks what validation and compilation make of them.
 * The validation tests compare complete finding lists, including their order, or look for single
 * messages where a circuit has several things wrong at once. The compile tests go from a chain of
 * node types, plus a few parameters, to the fields of the resulting model. circuit::compile
 * refuses a circuit that has findings, while circuit::compileDraft returns a model even for an
 * incomplete chain, so the small per-feature cases use the draft. Parameters are addressed by
 * position in the chain, which is turned into a node id just before it is set.
 */
#include "BuilderTestSupport.h"

#include "nq/ampsim/pedals/CircuitBuilders.h"

#include <gtest/gtest.h>

namespace ampcircuitcompiletest
{
using namespace nq::ampsim;
using test::BuilderDocument;

// The index refers to the id list built from the chain, so inserting a type into a chain shifts
// the later settings. Choice parameters take the index of the choice, not its meaning: "count" 0
// is one tube and 1 is two.
struct Setting
{
    int node; // index into the chain list
    const char* parameter;
    double value;
};

// The expected lines name nodes by index because ids exist only once the document is built. Loose
// nodes continue the count: with a chain of five, the first loose node is index 5.
struct ValidateCase
{
    const char* what;
    juce::StringArray chain;
    std::vector<Setting> settings;
    juce::StringArray loose; // nodes added after the chain, unconnected
    juce::StringArray expected; // "node index or -: message"
};

/** Adds a node the catalogue's maximum would refuse, as a file may hold it. */
void addThroughFile (nq::plugins::graph::GraphDocument& document, const juce::String& id, const juce::String& type)
{
    // The text form is the way past the editing limits: the node is added to the parsed JSON and
    // the whole document is loaded again from it.
    auto parsed = juce::JSON::parse (document.toJson());
    auto* node = new juce::DynamicObject();
    node->setProperty ("id", id);
    node->setProperty ("type", type);
    // The var takes shared ownership of the raw object. The array is the one inside the parsed
    // tree, so the addition shows up when that tree is written out below.
    parsed["nodes"].getArray()->add (juce::var (node));
    // A failed ASSERT leaves only this helper; the calling test goes on with the document as it
    // is.
    ASSERT_TRUE (document.loadJson (juce::JSON::toString (parsed)).has_value());
}

TEST (AmpCircuitValidate, ReportsEachFindingInOrder)
{
    // Here the inverter is index 2 and the power stage index 3. Chains without an inverter have
    // the power stage at index 2, hence the different node numbers in the settings below.
    const juce::StringArray valid { "input", "triode", "phase-inverter", "power-amp", "output" };
    // Choosing only the single-ended topology leaves the other power stage defaults in place, so
    // both the class and the tube count are reported; setting class 0 and count 0 or 1 clears
    // both. For a divider the finding repeats on the nodes behind it until a tube stage comes:
    // with the divider at index 2 and no triode after it, indices 3 to 7 are reported.
    const ValidateCase cases[] = {
        { "no inverter",
          { "input", "triode", "power-amp", "output" },
          {},
          {},
          { "2: A push-pull stage needs a phase inverter before it." } },
        { "single-ended defaults",
          { "input", "triode", "power-amp", "output" },
          { { 2, "topology", 1 } },
          {},
          { "2: A single-ended stage can only run in class A.", "2: Single-ended: one tube, or two in parallel." } },
        { "single-ended class A, one tube",
          { "input", "triode", "power-amp", "output" },
          { { 2, "topology", 1 }, { 2, "operatingClass", 0 }, { 2, "count", 0 } },
          {},
          {} },
        { "single-ended class A, two tubes",
          { "input", "triode", "power-amp", "output" },
          { { 2, "topology", 1 }, { 2, "operatingClass", 0 }, { 2, "count", 1 } },
          {},
          {} },
        { "single-ended behind an inverter",
          valid,
          { { 3, "topology", 1 }, { 3, "operatingClass", 0 }, { 3, "count", 0 } },
          {},
          { "3: A single-ended stage has no phase inverter: remove it." } },
        { "one push-pull tube", valid, { { 3, "count", 0 } }, {}, { "3: Push-pull needs an even number of tubes." } },
        { "class B with cathode bias",
          valid,
          { { 3, "operatingClass", 2 }, { 3, "bias", 1 } },
          {},
          { "3: Class B does not work with cathode bias." } },
        { "divider before the master",
          { "input", "triode", "divider", "master", "phase-inverter", "power-amp", "output-transformer", "output" },
          {},
          {},
          { "3: A voltage divider has to be followed by a tube stage.",
            "4: A voltage divider has to be followed by a tube stage.",
            "5: A voltage divider has to be followed by a tube stage.",
            "6: A voltage divider has to be followed by a tube stage.",
            "7: A voltage divider has to be followed by a tube stage." } },
        { "an unconnected node", valid, {}, { "triode" }, { "5: Not connected to the signal path." } },
        { "a chain that ends",
          { "input", "triode", "phase-inverter", "power-amp" },
          {},
          { "output" },
          { "3: The chain ends here: connect it on to the speaker output.", "4: Not connected to the signal path." } },
        { "wrong places",
          { "input", "phase-inverter", "triode", "cathode-follower", "power-amp", "output" },
          {},
          {},
          { "2: Wrong place: preamp, then master, phase inverter, power stage, transformer, output.",
            "3: Wrong place: preamp, then master, phase inverter, power stage, transformer, output." } },
        { "follower and gain control out of place",
          { "input", "cathode-follower", "gain-pot", "triode", "phase-inverter", "power-amp", "output" },
          {},
          {},
          { "1: A cathode follower has to sit directly behind a triode stage.", "2: Needs a tube stage before it." } },
        { "only a power stage",
          { "input", "phase-inverter", "power-amp", "output" },
          {},
          {},
          { "-: The preamp needs at least one tube stage." } },
    };
    for (const auto& c : cases)
    {
        BuilderDocument amp;
        // The ids come back in chain order and the loose ones are appended, which is what makes
        // the indices in the case table valid.
        auto ids = amp.chainOf (c.chain);
        for (const auto& type : c.loose)
            ids.add (amp.document.addNode (type, {}));
        // Settings come after the loose nodes, so that a setting could address one of those as
        // well.
        for (const auto& s : c.settings)
            amp.document.setParameter (ids[s.node], s.parameter, s.value);
        juce::StringArray expected;
        for (const auto& line : c.expected)
        {
            // "2: A push-pull stage..." splits into "2" and the rest, and becomes the id of the
            // third node, a colon and the message. A "-" becomes an empty id, so the line starts
            // with the colon, as findings about the whole amp do.
            const auto index = line.upToFirstOccurrenceOf (":", false, false);
            expected.add ((index == "-" ? juce::String() : ids[index.getIntValue()]) + ":" +
                          line.fromFirstOccurrenceOf (":", false, false));
        }
        // The lists are compared whole, so an extra finding or a changed order fails the case too.
        EXPECT_EQ (test::issueLines (circuit::validate (amp.document)), expected) << c.what;
    }
}

TEST (AmpCircuitValidate, DocumentWideFindings)
{
    // The empty amplifier has an input and an output but nothing between them, so what is missing
    // is reported for the document and not for a node.
    BuilderDocument empty;
    circuit::buildEmpty (empty.document);
    EXPECT_EQ (
        test::messagesOf (circuit::validate (empty.document)),
        juce::StringArray ({ "The amp needs exactly one power stage.", "The preamp needs at least one tube stage." }));
    // Of the two findings above, compile passes on the first one as its error message.
    const auto failed = circuit::compile (empty.document);
    ASSERT_FALSE (failed.has_value());
    EXPECT_EQ (failed.error().code, nq::core::ErrorCode::invalidRequest);
    EXPECT_EQ (failed.error().message, "The amp needs exactly one power stage.");

    // The editor never makes a second input; a foreign writer may.
    BuilderDocument twoInputs (true, true);
    twoInputs.chainOf ({ "input", "triode", "phase-inverter", "power-amp", "output" });
    // Both nodes are added without edges, so they are also reported as unconnected. The unknown
    // type is found before that, which is why n91 appears ahead of n90 in the expected list.
    addThroughFile (twoInputs.document, "n90", "input");
    addThroughFile (twoInputs.document, "n91", "flux-capacitor");
    const auto issues = circuit::validate (twoInputs.document);
    EXPECT_EQ (test::issueLines (issues),
               juce::StringArray (
                   { ": The amp needs exactly one input.", "n91: Unknown component (made with a newer version?).",
                     "n90: Not connected to the signal path.", "n91: Not connected to the signal path." }));

    BuilderDocument ring;
    // There is no output here, so the last triode would be an open end if the loop were not added.
    const auto ids = ring.chainOf ({ "input", "triode", "triode" });
    // A file may hold edges the editor never makes: a loop back into the first stage.
    auto parsed = juce::JSON::parse (ring.document.toJson());
    // The new edge runs from the second triode (index 2) back to the first (index 1), which
    // already has the input wired to it.
    auto* edge = new juce::DynamicObject();
    for (auto [key, value] : { std::pair { "from", ids[2] }, std::pair { "fromPort", juce::String ("out") },
                               std::pair { "to", ids[1] }, std::pair { "toPort", juce::String ("in") } })
        edge->setProperty (key, value);
    parsed["edges"].getArray()->add (juce::var (edge));
    ASSERT_TRUE (ring.document.loadJson (juce::JSON::toString (parsed)).has_value());
    // This circuit lacks a power stage as well, so single messages are looked for instead of
    // comparing the whole list.
    const auto ringIssues = test::messagesOf (circuit::validate (ring.document));
    EXPECT_TRUE (ringIssues.contains (
        "The signal path runs in a circle. Feedback is part of the power stage, not a connection."));
    // A path that returns to itself has no end, so the advice to connect the end must not appear
    // beside the circle finding.
    EXPECT_FALSE (ringIssues.contains ("The chain ends here: connect it on to the speaker output."));
}

TEST (AmpCircuitCompile, BuildsTheChannelAndPowerStageFromTheChain)
{
    BuilderDocument amp;
    auto& d = amp.document;
    // Only the two triodes become stages. The gain control and tone stack are kept as positions
    // relative to them, and node index 3 is therefore stage 1.
    const auto ids = amp.chainOf ({ "input", "triode", "gain-pot", "triode", "tone-stack", "phase-inverter",
                                    "power-amp", "output-transformer", "output" });
    d.setName ("Bench amp");
    d.setParameter (ids[0], "inputVolts", 2.0);
    // This choice compiles to a pentode, which the checks on stage 1 below rely on. Stage 0 keeps
    // the default tube and so has no screen resistor.
    d.setParameter (ids[3], "tube", 4);
    d.setParameter (ids[6], "resonanceMaxDb", 3.0);
    const auto compiled = circuit::compile (d);
    ASSERT_TRUE (compiled.has_value()) << compiled.error().message;
    const auto& model = *compiled;
    EXPECT_EQ (model.id, "custom");
    EXPECT_EQ (model.name, "Bench amp");
    EXPECT_EQ (model.description, "Built with the Amp Builder.");
    EXPECT_EQ (model.inputVolts, 2.0);
    ASSERT_EQ (model.channels.size(), 1u);
    const auto& channel = model.channels[0];
    EXPECT_EQ (channel.name, "Bench amp");
    ASSERT_EQ (channel.stages.size(), 2u);
    // Positions count stages from 0, so the control sits between the two triodes.
    EXPECT_EQ (channel.gainAfterStage, 0);
    EXPECT_TRUE (channel.hasToneStack);
    // -1 stands for a tone stack behind the last stage. One that sits between stages gets the
    // index of the stage before it, as in the next test.
    EXPECT_EQ (channel.toneStackAfterStage, -1);
    EXPECT_EQ (channel.toneStack, nq::dsp::filters::ToneStackComponents::british());
    EXPECT_EQ (channel.stages[0].design.screenResistorOhms, 0.0);
    EXPECT_TRUE (channel.stages[1].tube.pentode);
    EXPECT_EQ (channel.stages[1].design.screenResistorOhms, 1000000.0);

    const auto& stage = model.powerAmp.powerStage;
    EXPECT_TRUE (model.powerAmp.tubeModel);
    EXPECT_EQ (model.powerTube, "6L6GC");
    EXPECT_EQ (stage.tubesPerSide, 2);
    EXPECT_DOUBLE_EQ (stage.idleAmps, 0.035);
    EXPECT_DOUBLE_EQ (stage.plateLoadOhms, 1900.0);
    EXPECT_EQ (stage.tubes.size(), 4u); // typical matching draws a set
    EXPECT_EQ (model.powerAmp.driverGain, 25.0);
    // The chain has no master node, so the model gets a fixed setting and no master control.
    EXPECT_EQ (model.masterFixed, 0.5);
    EXPECT_FALSE (model.controls.master);
    EXPECT_TRUE (model.controls.presence);
    EXPECT_TRUE (model.controls.resonance);
}

TEST (AmpCircuitCompile, StagesPowerStagesAndToneStackPlaces)
{
    // Goes through compileDraft because several of these chains have no power stage or no phase
    // inverter and would be refused by compile. The document ends with the call; the model is
    // returned by value.
    const auto draft = [] (const juce::StringArray& chain, std::vector<Setting> settings)
    {
        BuilderDocument amp;
        const auto ids = amp.chainOf (chain);
        for (const auto& s : settings)
            amp.document.setParameter (ids[s.node], s.parameter, s.value);
        return circuit::compileDraft (amp.document);
    };
    EXPECT_EQ (draft ({ "input", "triode", "tone-stack", "triode", "output" }, {}).channels[0].toneStackAfterStage, 0);

    // The same 250 Hz is stored for all three choices, but only choice 2 hands it on. Choice 1 is
    // bypassed with a frequency of 0, and choice 0 has no bypass at all.
    const std::tuple<int, bool, double> bypasses[] = { { 2, true, 250.0 }, { 1, true, 0.0 }, { 0, false, 0.0 } };
    for (const auto& [choice, bypassed, hz] : bypasses)
    {
        const auto model = draft ({ "input", "triode", "output" },
                                  { { 1, "cathodeBypass", (double)choice }, { 1, "cathodeBypassHz", 250 } });
        EXPECT_EQ (model.channels[0].stages[0].design.cathodeBypassed, bypassed) << choice;
        EXPECT_EQ (model.channels[0].stages[0].design.cathodeBypassHz, hz) << choice;
    }

    // With one tube there is one per side, and matching 0 leaves the list of individual tubes
    // empty. No inverter precedes the stage, so the driver gain is 1.0, against 25.0 with the
    // default inverter above.
    const auto single =
        draft ({ "input", "triode", "power-amp", "output" },
               { { 2, "topology", 1 }, { 2, "count", 0 }, { 2, "operatingClass", 0 }, { 2, "matching", 0 } });
    EXPECT_EQ (single.powerAmp.powerStage.tubesPerSide, 1);
    EXPECT_DOUBLE_EQ (single.powerAmp.powerStage.plateLoadOhms, 2280.0);
    EXPECT_DOUBLE_EQ (single.powerAmp.powerStage.idleAmps, 0.07);
    EXPECT_EQ (single.powerAmp.driverGain, 1.0);
    EXPECT_TRUE (single.powerAmp.powerStage.tubes.empty());

    // At a bias setting of 40 the idle current comes out as exactly zero, not as a negative or
    // tiny value.
    const auto silicon = draft ({ "input", "power-amp", "output" }, { { 1, "rectifier", 1 }, { 1, "biasVolts", 40 } });
    EXPECT_DOUBLE_EQ (silicon.powerAmp.sagAmount, 0.075);
    EXPECT_EQ (silicon.powerAmp.powerStage.idleAmps, 0.0);

    const auto cathodyne = draft ({ "input", "phase-inverter", "power-amp", "output" }, { { 1, "kind", 1 } });
    EXPECT_EQ (cathodyne.powerAmp.driverGain, 0.95);

    // The divider belongs to the stage it feeds, so it lands in stage 1 while stage 0 keeps the
    // standard grid divider. The follower is not a stage of its own: it sets the headroom of the
    // triode before it.
    const auto divided = draft ({ "input", "triode", "divider", "cathode-follower", "triode", "output" }, {});
    EXPECT_EQ (divided.channels[0].stages[1].network.seriesOhms, 470000.0);
    EXPECT_EQ (divided.channels[0].stages[0].network, AmpModel::gridDivider());
    EXPECT_EQ (divided.channels[0].stages[0].design.followerHeadroomVolts, 40.0); // the last stage before it

    // Without an input there is no path to follow, so the lone triode is ignored. A draft still
    // has one channel, carrying the document's name, and the power amp stays at its defaults.
    BuilderDocument noInput;
    noInput.document.setName ("Loose");
    noInput.document.addNode ("triode", {});
    const auto bare = circuit::compileDraft (noInput.document);
    ASSERT_EQ (bare.channels.size(), 1u);
    EXPECT_TRUE (bare.channels[0].stages.empty());
    EXPECT_EQ (bare.channels[0].name, "Loose");
    EXPECT_FALSE (bare.powerAmp.tubeModel);
    EXPECT_EQ (bare.powerAmp, AmpModel().powerAmp);
}
} // namespace ampcircuitcompiletest
