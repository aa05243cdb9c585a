/*
 * Checks how routing graphs are built, recognised and laid out. The module infos of a few test
 * devices go through makeCatalog, the resulting catalog limits what a GraphDocument can hold, and
 * buildSimpleChain, asSimpleChain and arrange then work on that document. Most expectations
 * compare one joined string, so the order of types or nodes counts as much as their presence. The
 * Layout fixture gives each test a new catalog, undo manager and document, while within a test the
 * document carries its state from one step to the next.
 */
#include "RigTestSupport.h"

#include "nq/ampsim/routing/SimpleChain.h"

#include <gtest/gtest.h>

using namespace nq::ampsim;
using namespace nq::ampsim::test;
using namespace nq::ampsim::routing;
using nq::plugins::graph::GraphDocument;
using nq::plugins::graph::NodeCatalog;

namespace
{
/** Infos of one device per kind, as the rig hands them to makeCatalog. */
struct Kinds
{
    // Owns the devices whose infos the pointers below refer to. Through unique_ptr each device
    // stays at its address while the vector grows, so pointers taken earlier in the loop are not
    // disturbed.
    std::vector<std::unique_ptr<Module>> modules;
    std::vector<const ModuleInfo*> infos;

    explicit Kinds (std::initializer_list<const char*> kinds)
    {
        for (auto* kind : kinds)
        {
            modules.push_back (makeTestModule (kind, 0));
            infos.push_back (&modules.back()->getInfo());
        }
    }
};

// Joins the ids in catalog order, so a comparison also fails when a type moves to another place.
juce::String typeIds (const NodeCatalog& catalog)
{
    juce::StringArray ids;
    for (auto& type : catalog.getTypes())
        ids.add (type.id);
    return ids.joinIntoString (" ");
}

/** Node types along the stored nodes with their positions, "type@x,y". */
juce::String layout (const GraphDocument& document)
{
    // Follows storage order, not position: a node added last is listed last even when arrange puts
    // it in the first column. Rounding keeps float positions out of the text.
    juce::StringArray placed;
    for (auto& node : document.getNodes())
        placed.add (node.type + "@" + juce::String (juce::roundToInt (node.position.x)) + "," +
                    juce::String (juce::roundToInt (node.position.y)));
    return placed.joinIntoString (" ");
}

// The order of the members matters: the catalog is made from kinds.infos, and the document is
// given the catalog and the address of undo, so each must be constructed before its user and
// destroyed after it.
struct Layout : ::testing::Test
{
    Kinds kinds { "input", "gate", "overdrive", "amp", "cab", "delay", "output", "mix", "pan" };
    NodeCatalog catalog = makeCatalog (kinds.infos);
    juce::UndoManager undo;
    GraphDocument document { "brasko-routing", catalog, &undo };
};
} // namespace

TEST (RoutingCatalog, HoldsOneTypePerKindThenSplit)
{
    // Without any infos the catalog still offers the split, which has no device behind it.
    EXPECT_EQ (typeIds (makeCatalog ({})), "split");

    Kinds kinds { "input", "gate", "amp", "cab", "output", "mix", "pan" };
    const auto catalog = makeCatalog (kinds.infos);
    EXPECT_EQ (typeIds (catalog), "input fx:gate amp cab output mix pan split");

    const struct
    {
        const char* type;
        const char* category;
        const char* ports; // id:direction
        int maxCount;
    } cases[] = {
        { "input", "Routing", "out:o", 1 },        { "fx:gate", "Effects", "in:i out:o", 2 },
        { "amp", "Amp and cab", "in:i out:o", 2 }, { "cab", "Amp and cab", "in:i out:o", 2 },
        { "output", "Routing", "in:i", 1 },        { "mix", "Routing", "a:i b:i out:o", 3 },
        { "pan", "Routing", "in:i out:o", 4 },     { "split", "Routing", "in:i a:o b:o", 4 },
    };
    for (auto& c : cases)
    {
        const auto* type = catalog.find (c.type);
        // An assertion rather than an expectation, because the lines below dereference the
        // pointer.
        ASSERT_NE (type, nullptr) << c.type;
        EXPECT_EQ (type->category, c.category);
        EXPECT_EQ (type->maxCount, c.maxCount);
        juce::StringArray ports;
        for (auto& port : type->ports)
            ports.add (port.id + ":" + (port.input ? "i" : "o"));
        EXPECT_EQ (ports.joinIntoString (" "), c.ports) << c.type;
        EXPECT_TRUE (type->icon.isEmpty());
    }
    const auto* gate = catalog.find ("fx:gate");
    EXPECT_EQ (gate->name, "Gate");
    ASSERT_EQ (gate->parameters.size(), 1u);
    EXPECT_EQ (gate->parameters[0].id, "instance");
    EXPECT_EQ (gate->parameters[0].minimum, 0.0);
    EXPECT_EQ (gate->parameters[0].maximum, 3.0);
    EXPECT_TRUE (gate->parameters[0].expert);
    EXPECT_EQ (catalog.find ("split")->description, "Sends one signal into two paths");
    EXPECT_TRUE (catalog.find ("split")->parameters.empty());
}

TEST_F (Layout, ASimpleChainIsBuiltInOneRowWithoutUndo)
{
    // The amp added here must be gone after the build, and canUndo must be false at the end
    // although this edit came first.
    undo.beginNewTransaction();
    document.addNode ("amp", {});
    buildSimpleChain (document, { "gate", "overdrive" }, { "delay" });
    // Columns are 166 apart starting at 40, so the seventh node stands at 40 + 6 * 166 = 1036.
    EXPECT_EQ (layout (document), "input@40,40 fx:gate@206,40 fx:overdrive@372,40 amp@538,40 cab@704,40 "
                                  "fx:delay@870,40 output@1036,40");
    const auto nodes = document.getNodes();
    // Seven nodes need six edges. Stopping here on a mismatch keeps the index i - 1 below within
    // the edges.
    ASSERT_EQ (document.getEdges().size(), nodes.size() - 1);
    for (size_t i = 1; i < nodes.size(); ++i)
        EXPECT_EQ (document.getEdges()[i - 1],
                   (nq::plugins::graph::Edge { nodes[i - 1].id, "out", nodes[i].id, "in" }));
    EXPECT_FALSE (undo.canUndo());

    // An effect without a type in the catalog is left out and leaves no gap: the output moves up
    // to 40 + 5 * 166 = 870.
    buildSimpleChain (document, { "gate", "unknown", "overdrive" }, {});
    EXPECT_EQ (layout (document), "input@40,40 fx:gate@206,40 fx:overdrive@372,40 amp@538,40 cab@704,40 output@870,40");
}

TEST_F (Layout, OnlyOneLineOfFirstDevicesIsASimpleChain)
{
    // "none" means no simple chain, whereas a lone "|" is a valid chain with no effects on either
    // side of the amp.
    const auto chainOf = [&]
    {
        const auto chain = asSimpleChain (document);
        return chain ? chain->stomps.joinIntoString (",") + "|" + chain->post.joinIntoString (",")
                     : juce::String ("none");
    };
    buildSimpleChain (document, { "gate", "overdrive" }, { "delay" });
    EXPECT_EQ (chainOf(), "gate,overdrive|delay");

    const auto nodes = document.getNodes();
    // Indices into input, gate, overdrive, amp, cab, delay, output. Setting instance to 1 breaks
    // the chain on the effects, amp and cab tried here, but not on the input or output.
    const struct
    {
        size_t node;
        bool breaks;
    } instances[] = { { 0, false }, { 1, true }, { 3, true }, { 4, true }, { 5, true }, { 6, false } };
    for (auto& c : instances)
    {
        // Built anew for each case, so that the instance set in the previous one cannot spoil this
        // one.
        buildSimpleChain (document, { "gate", "overdrive" }, { "delay" });
        document.setParameter (document.getNodes()[c.node].id, "instance", 1.0);
        EXPECT_EQ (chainOf() == "none", c.breaks) << nodes[c.node].type;
    }

    buildSimpleChain (document, { "gate", "overdrive" }, { "delay" });
    document.removeNode (document.getNodes()[4].id); // the cab
    EXPECT_EQ (chainOf(), "none");

    buildSimpleChain (document, {}, {});
    EXPECT_EQ (chainOf(), "|");

    // A split whose branches meet again at a mixer: one edge more than a line.
    buildSimpleChain (document, {}, {});
    // Here n[0] is the input and n[1] the amp. Adding two nodes, cutting one edge and making four
    // leaves 6 nodes with 6 edges, where a line would have 5.
    const auto n = document.getNodes();
    const auto split = document.addNode ("split", {}), mix = document.addNode ("mix", {});
    document.disconnect ({ n[0].id, "out", n[1].id, "in" });
    document.connect ({ n[0].id, "out", split, "in" });
    document.connect ({ split, "a", mix, "a" });
    document.connect ({ split, "b", mix, "b" });
    document.connect ({ mix, "out", n[1].id, "in" });
    EXPECT_EQ (chainOf(), "none");

    // Amp and cab in the wrong order.
    document.clear();
    const auto in = document.addNode ("input", {}), cab = document.addNode ("cab", {}),
               amp = document.addNode ("amp", {}), out = document.addNode ("output", {});
    // Four nodes with three edges do form a line, so the order alone has to rule this one out.
    document.connect ({ in, "out", cab, "in" });
    document.connect ({ cab, "out", amp, "in" });
    document.connect ({ amp, "out", out, "in" });
    EXPECT_EQ (chainOf(), "none");
}

TEST_F (Layout, ArrangePlacesColumnsAlongTheSignal)
{
    const auto in = document.addNode ("input", {}), split = document.addNode ("split", {}),
               amp = document.addNode ("amp", {}), fx = document.addNode ("fx:delay", {}),
               mix = document.addNode ("mix", {}), out = document.addNode ("output", {});
    document.connect ({ in, "out", split, "in" });
    document.connect ({ split, "a", amp, "in" });
    document.connect ({ amp, "out", mix, "a" });
    document.connect ({ split, "b", fx, "in" });
    document.connect ({ fx, "out", mix, "b" });
    document.connect ({ mix, "out", out, "in" });
    // Left unconnected and far away, to show that arrange also moves nodes off the signal path: it
    // ends in the first column, one row of 96 down, at 40,136.
    const auto idle = document.addNode ("fx:gate", { 999.0f, 999.0f });
    arrange (document);
    EXPECT_EQ (layout (document), "input@40,40 split@206,40 amp@372,40 fx:delay@372,136 mix@538,40 output@704,40 "
                                  "fx:gate@40,136");
    EXPECT_TRUE (document.findNode (idle).has_value());

    // A loop ends after the pass limit instead of running forever.
    document.connect ({ mix, "out", split, "in" });
    arrange (document);
    // Checks just that arrange returns and keeps the six nodes of the signal path and the idle
    // gate. Where a loop puts them is left open.
    EXPECT_EQ (document.getNodes().size(), 7u);
}
