/*
 * Builds node documents from amp models and checks the chain, the parameters and the way back
 * through the compiler. A small handmade model covers the rules for choosing and ordering nodes,
 * and the bundled models then go through the full circle of model, document and compiled model.
 * Values are compared after limiting them to the catalogue's range, because a document cannot hold
 * more than that. Building from a model with channels leaves nothing to undo, whereas building the
 * empty amplifier is an undoable step.
 */
#include "BuilderTestSupport.h"

#include "nq/ampsim/pedals/CircuitBuilders.h"

#include <gtest/gtest.h>

namespace ampcircuitfrommodeltest
{
using namespace nq::ampsim;
using test::BuilderDocument;

// A bypassHz of 0 means bypassed without a frequency of its own; fields not set here keep the
// model's defaults.
AmpModel::Stage stage (double cathodeOhms, bool bypassed, double bypassHz = 0.0)
{
    AmpModel::Stage s;
    s.design.cathodeResistorOhms = cathodeOhms;
    s.design.cathodeBypassed = bypassed;
    s.design.cathodeBypassHz = bypassHz;
    return s;
}

// The lead channel sits on the borders of the rules: 10000 ohms unbypassed becomes a cold clipper,
// 9999 ohms stays a triode, and the 300 Hz bypass needs the third bypass choice. The plain clean
// channel differs in name, so the tests can tell which one was picked.
AmpModel twoChannelModel()
{
    AmpModel model;
    model.name = "Bench";
    AmpModel::Channel clean;
    clean.name = "Clean";
    clean.stages = { stage (1500, true), stage (1500, true) };
    AmpModel::Channel lead;
    lead.name = "Lead";
    lead.stages = { stage (1500, true), stage (10000, false), stage (9999, false), stage (820, true, 300) };
    // A network that differs from the default turns into a divider node in front of this stage.
    lead.stages[1].network = { 470000, 0, 470000, 0 };
    lead.stages[3].design.followerHeadroomVolts = 60;
    lead.gainAfterStage = 0;
    lead.toneStackAfterStage = -1;
    lead.hasToneStack = true;
    model.channels = { clean, lead };
    return model;
}

TEST (AmpCircuitFromModel, EmptyAmplifierIsAnInputWiredToTheOutput)
{
    BuilderDocument amp;
    // This node must be gone afterwards: building the empty amplifier replaces the content and
    // does not add to it.
    amp.document.addNode ("triode", {});
    circuit::buildEmpty (amp.document);
    EXPECT_EQ (amp.document.getName(), "My amp");
    const auto nodes = amp.document.getNodes();
    ASSERT_EQ (nodes.size(), 2u);
    EXPECT_EQ (nodes[0].type, "input");
    EXPECT_EQ (nodes[0].position, juce::Point<float> (60, 30));
    EXPECT_EQ (nodes[1].type, "output");
    EXPECT_EQ (nodes[1].position, juce::Point<float> (60, 150));
    EXPECT_EQ (amp.document.getEdges(),
               (std::vector<nq::plugins::graph::Edge> { { nodes[0].id, "out", nodes[1].id, "in" } }));
    EXPECT_TRUE (amp.undo.canUndo());

    // A model without channels gives the same, and reads nothing outside the channel list.
    BuilderDocument none;
    // Index 3 lies outside the empty channel list, so the builder has to notice that before
    // picking a channel.
    circuit::buildFromModel (none.document, AmpModel(), 3);
    EXPECT_EQ (none.chainTypes().joinIntoString (" "), "input output");
    EXPECT_EQ (none.document.getName(), "My amp");
}

TEST (AmpCircuitFromModel, ChannelBecomesAChainInItsOrder)
{
    const auto model = twoChannelModel();
    BuilderDocument amp;
    // An index past the end is limited to the last channel, so 7 gives "Lead"; further down, -1
    // gives "Clean".
    circuit::buildFromModel (amp.document, model, 7);
    EXPECT_EQ (amp.document.getName(), "Bench Lead");
    EXPECT_FALSE (amp.undo.canUndo());
    // The divider of the second stage is placed before the gain control, although the control
    // follows the first stage. The positions used below follow from this list: 5 is the 9999 ohm
    // stage, 6 the 820 ohm stage, 8 the tone stack and 11 the power stage.
    EXPECT_EQ (
        amp.chainTypes().joinIntoString (" "),
        "input triode divider gain-pot cold-clipper triode triode cathode-follower tone-stack master phase-inverter "
        "power-amp output-transformer output");
    const auto nodes = circuit::chain (amp.document);
    // The nodes form one column, 120 units apart: the last of the fourteen, k = 13, sits at y = 30
    // + 1560 = 1590.
    for (size_t k = 0; k < nodes.size(); ++k)
        EXPECT_EQ (nodes[k].position, juce::Point<float> (60.0f, 30.0f + 120.0f * (float)k));
    auto& d = amp.document;
    EXPECT_EQ (d.getParameter (nodes[5].id, "cathodeBypass"), 0.0); // 9999 ohms unbypassed stays a triode
    EXPECT_EQ (d.getParameter (nodes[6].id, "cathodeBypass"), 2.0);
    EXPECT_EQ (d.getParameter (nodes[6].id, "cathodeBypassHz"), 300.0);
    EXPECT_EQ (d.getParameter (nodes[1].id, "cathodeBypass"), 1.0);
    // The model has no bypass frequency for this stage, so the parameter shows 100 and choice 1
    // keeps it out of the compiled result.
    EXPECT_EQ (d.getParameter (nodes[1].id, "cathodeBypassHz"), 100.0);
    EXPECT_EQ (d.getParameter (nodes[8].id, "preset"), 0.0);
    EXPECT_EQ (d.getParameter (nodes[11].id, "supplyVolts"), model.powerAmp.supplyVolts);
    EXPECT_EQ (d.getParameter (nodes[11].id, "count"), 2.0); // no tube named: catalogue default
    EXPECT_EQ (d.getParameter (nodes[11].id, "feedbackDb"), 0.0);

    circuit::buildFromModel (amp.document, model, -1);
    EXPECT_EQ (amp.document.getName(), "Bench Clean");
}

TEST (AmpCircuitFromModel, SingleEndedModelKeepsItsInverterAndSaysSo)
{
    auto model = twoChannelModel();
    model.powerAmp.tubeModel = true;
    model.powerAmp.powerStage.topology = 1;
    model.powerAmp.powerStage.tubesPerSide = 1;
    // The tube is recognised by its parameters, so the third entry of the list has to come back as
    // choice 2. One tube per side in a single-ended stage comes back as count 0, which is one
    // tube.
    model.powerAmp.powerStage.tube = AmpModel::powerTubes()[2].parameters;
    BuilderDocument amp;
    circuit::buildFromModel (amp.document, model, 0);
    const auto power = circuit::nodeForSection (amp.document, "pa");
    EXPECT_EQ (amp.document.getParameter (power, "tube"), 2.0);
    EXPECT_EQ (amp.document.getParameter (power, "count"), 0.0);
    // The stage is written in class AB, so the class finding follows.
    EXPECT_EQ (test::messagesOf (circuit::validate (amp.document)),
               juce::StringArray ({ "A single-ended stage has no phase inverter: remove it.",
                                    "A single-ended stage can only run in class A." }));
}

/** A field as the catalogue can hold it. */
double held (const char* type, const char* parameter, double value)
{
    // The lookups are used without a check, so the type and the parameter must exist in the
    // catalogue. A value below the range becomes the minimum, one above it the maximum.
    const auto* spec = circuit::catalog().find (type)->findParameter (parameter);
    return value < spec->minimum ? spec->minimum : std::min (spec->maximum, value);
}

TEST (AmpCircuitFromModel, EveryBuiltInChannelCompilesBackToItsStages)
{
    for (const auto& model : AmpModel::loadBundled())
        for (int c = 0; c < (int)model.channels.size(); ++c)
        {
            // A fresh document for each channel keeps one channel's nodes from hiding a fault in
            // the next.
            BuilderDocument amp;
            circuit::buildFromModel (amp.document, model, c);
            const auto context = model.id + " channel " + juce::String (c);
            EXPECT_TRUE (circuit::validate (amp.document).empty())
                << context << ": " << test::messagesOf (circuit::validate (amp.document)).joinIntoString ("; ");
            const auto compiled = circuit::compile (amp.document);
            ASSERT_TRUE (compiled.has_value()) << context;
            ASSERT_EQ (compiled->channels.size(), 1u);
            const auto& original = model.channels[(size_t)c].stages;
            const auto& built = compiled->channels[0].stages;
            ASSERT_EQ (built.size(), original.size()) << context;
            for (size_t s = 0; s < built.size(); ++s)
            {
                const auto& o = original[s].design;
                const auto& b = built[s].design;
                // Repeats the builder's choice of node, because the limits are looked up per type.
                // An unbypassed stage of 10000 ohms or more is held to the cold clipper's range,
                // any other to the triode's.
                const auto type = o.cathodeBypassed || o.cathodeResistorOhms < 10000.0 ? "triode" : "cold-clipper";
                EXPECT_EQ (built[s].tube.pentode, original[s].tube.pentode) << context << " stage " << s;
                if (!original[s].tube.pentode)
                {
                    // The exact tube may change to one from the catalogue, so only the side of 30
                    // on which its gain factor falls has to match.
                    EXPECT_EQ (built[s].tube.mu < 30, original[s].tube.mu < 30) << context << " stage " << s;
                }
                EXPECT_DOUBLE_EQ (b.supplyVolts, held (type, "supplyVolts", o.supplyVolts)) << context;
                EXPECT_DOUBLE_EQ (b.plateResistorOhms, held (type, "plateResistorOhms", o.plateResistorOhms))
                    << context;
                EXPECT_DOUBLE_EQ (b.cathodeResistorOhms, held (type, "cathodeResistorOhms", o.cathodeResistorOhms))
                    << context;
                EXPECT_EQ (b.cathodeBypassed, o.cathodeBypassed) << context;
                EXPECT_DOUBLE_EQ (b.couplingHz, held (type, "couplingHz", o.couplingHz)) << context;
                // Zero means there is no follower, hence no node whose range could raise the value
                // to a minimum.
                EXPECT_DOUBLE_EQ (b.followerHeadroomVolts,
                                  o.followerHeadroomVolts > 0
                                      ? held ("cathode-follower", "headroomVolts", o.followerHeadroomVolts)
                                      : 0.0)
                    << context;
            }
        }
}
} // namespace ampcircuitfrommodeltest
