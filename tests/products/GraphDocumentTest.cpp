/*
 * Tests GraphDocument together with the NodeCatalog that limits it, and traceChain, which walks
 * its edges. The document goes on reading the catalogue it was given, so a limit set later still
 * applies. Edits are checked through return values, lookups by id and undo, with
 * beginNewTransaction marking the steps. loadJson is tested as all or nothing: a refused text
 * yields an error and leaves the old content, while an accepted one replaces the content, sets the
 * id counter and clears the undo history.
 */
#include "nq/plugins/graph/GraphDocument.h"

#include <gtest/gtest.h>

using namespace nq::plugins::graph;

namespace
{
/** A small catalogue: a source, a two-input joiner with a ranged parameter, a sink and a type allowed once. */
NodeCatalog testCatalog()
{
    // The last number of a type is the most nodes of it that a document may hold: -1 means no
    // limit and 0 none at all. A parameter ends with its minimum, maximum and default, so mode in
    // joiner runs from 0 to 3 and starts at 2.
    NodeCatalog catalog;
    NodeType source { "source", "Source", "Ends", "", "", { { "out", "Out", false } }, {}, -1 };
    NodeType joiner { "joiner",
                      "Joiner",
                      "Middle",
                      "",
                      "",
                      { { "in", "In", true }, { "b", "B", true }, { "out", "Out", false } },
                      { { "gain", "Gain", "dB", 0.0, 1.0, 0.5 }, { "mode", "Mode", "", 0.0, 3.0, 2.0 } },
                      -1 };
    NodeType sink { "sink", "Sink", "Ends", "", "", { { "in", "In", true } }, {}, -1 };
    // Shares the ports in and out and the parameter mode with joiner, but lacks b and gain and
    // gives mode another range and default. The replacement test depends on this overlap.
    NodeType single { "single",
                      "Single",
                      "Middle",
                      "",
                      "",
                      { { "in", "In", true }, { "out", "Out", false } },
                      { { "mode", "Mode", "", 0.0, 5.0, 4.0 } },
                      1 };
    NodeType never { "never", "Never", "Middle", "", "", {}, {}, 0 };
    for (auto* type : { &source, &joiner, &sink, &single, &never })
        catalog.add (*type);
    return catalog;
}

// The document is built with the catalogue and the undo manager and goes on using both, so it is
// declared after them and destroyed first.
struct Documents : ::testing::Test
{
    NodeCatalog catalog = testCatalog();
    juce::UndoManager undo;
    GraphDocument document { "nq.test", catalog, &undo };
};
} // namespace

TEST_F (Documents, ANewDocumentIsEmptyWithAFreshId)
{
    GraphDocument other ("nq.test", catalog, nullptr);
    EXPECT_EQ ((int)document.getState()["version"], 1);
    EXPECT_EQ ((int)document.getState()["nextId"], 1);
    EXPECT_EQ (document.getName(), "Untitled");
    EXPECT_EQ (document.nodes().getNumChildren(), 0);
    EXPECT_EQ (document.edges().getNumChildren(), 0);
    // 36 characters is the length of a UUID written with its four dashes.
    EXPECT_EQ (document.getId().length(), 36);
    EXPECT_NE (document.getId(), other.getId());
    // Five types share two categories, and each category is listed once.
    EXPECT_EQ (catalog.getCategories().joinIntoString (","), "Ends,Middle");
}

TEST_F (Documents, IdsCountUpAndUndoTakesTheCounterBack)
{
    EXPECT_EQ (document.addNode ("source", { 1.0f, 2.0f }), "n1");
    // UndoManager groups edits until a new transaction begins, so this keeps n1 out of the undo
    // below.
    undo.beginNewTransaction();
    EXPECT_EQ (document.addNode ("joiner", {}), "n2");
    undo.undo();
    // The counter is part of the undoable state: it went back from 3 to 2 together with the node,
    // so the id n2 is given out again.
    EXPECT_EQ (document.addNode ("joiner", {}), "n2");
    const auto node = document.findNode ("n1");
    ASSERT_TRUE (node.has_value());
    EXPECT_EQ (node->name, "Source");
    EXPECT_EQ (node->position, juce::Point<float> (1.0f, 2.0f));
    EXPECT_EQ (document.getParameter ("n2", "mode"), 2.0);
}

TEST_F (Documents, MaximumCountsAreKept)
{
    // An empty id means refusal, both for a type with a maximum of 0 and for an unknown one.
    EXPECT_EQ (document.addNode ("never", {}), "");
    EXPECT_EQ (document.addNode ("unknown", {}), "");
    EXPECT_NE (document.addNode ("single", {}), "");
    EXPECT_EQ (document.addNode ("single", {}), "");
    const auto joiner = document.addNode ("joiner", {});
    // Changing a node's type counts like adding one: a second single would break its maximum of 1.
    EXPECT_FALSE (document.replaceNode (joiner, "single"));
    EXPECT_EQ (document.countNodesOfType ("single"), 1);
}

TEST_F (Documents, ConnectRefusesWrongEdgesAndReplacesAFedInput)
{
    const auto a = document.addNode ("source", {}), b = document.addNode ("source", {}),
               j = document.addNode ("joiner", {}), s = document.addNode ("sink", {});
    // In order, these start at an input, end at an output, join a node to itself, and name an
    // unknown output, an unknown node and an unknown input.
    const Edge refused[] = { { j, "in", s, "in" },      { a, "out", j, "out" },    { j, "out", j, "in" },
                             { a, "nothing", j, "in" }, { a, "out", "n99", "in" }, { a, "out", j, "c" } };
    for (auto& edge : refused)
        EXPECT_FALSE (document.connect (edge)) << edge.fromPort << " " << edge.toPort;
    EXPECT_TRUE (document.getEdges().empty());

    EXPECT_TRUE (document.connect ({ a, "out", j, "in" }));
    // Puts the replacement in a step of its own. An input holds one edge, so the edge from b
    // pushes out the one from a, and a single undo brings that one back.
    undo.beginNewTransaction();
    EXPECT_TRUE (document.connect ({ b, "out", j, "in" }));
    EXPECT_EQ (document.getEdges(), (std::vector<Edge> { { b, "out", j, "in" } }));
    undo.undo(); // replacing was one step
    EXPECT_EQ (document.getEdges(), (std::vector<Edge> { { a, "out", j, "in" } }));

    // This edge is already there after the undo. connect still reports success but adds no
    // duplicate, which the count of 2 below proves.
    EXPECT_TRUE (document.connect ({ a, "out", j, "in" }));
    EXPECT_TRUE (document.connect ({ a, "out", j, "b" })); // one output feeds several inputs
    EXPECT_EQ (document.getEdges().size(), 2u);
    document.disconnect ({ a, "out", j, "b" });
    EXPECT_EQ (document.getEdges().size(), 1u);
}

TEST_F (Documents, ParametersAreClampedAndDefaulted)
{
    const auto j = document.addNode ("joiner", {});
    const struct
    {
        double value, stored;
    } cases[] = { { 5.0, 1.0 }, { -3.0, 0.0 }, { 0.25, 0.25 } };
    // gain runs from 0 to 1, so 5 is stored as 1 and -3 as 0, while 0.25 is kept.
    for (auto& c : cases)
    {
        document.setParameter (j, "gain", c.value);
        EXPECT_EQ (document.getParameter (j, "gain"), c.stored);
    }
    document.setParameter (j, "free", 42.0); // not in the type: stored as given
    EXPECT_EQ (document.getParameter (j, "free"), 42.0);
    // A parameter of an unknown node reads as 0, and writing to such a node just has to return.
    EXPECT_EQ (document.getParameter ("n99", "gain"), 0.0);
    document.setParameter ("n99", "gain", 1.0);
}

TEST_F (Documents, ReplaceKeepsWhatTheNewTypeCanTake)
{
    const auto a = document.addNode ("source", {}), j = document.addNode ("joiner", {}),
               s = document.addNode ("sink", {});
    document.connect ({ a, "out", j, "b" });
    document.connect ({ a, "out", j, "in" });
    document.connect ({ j, "out", s, "in" });
    document.setParameter (j, "mode", 3.0);
    document.renameNode (j, "Mine");
    // single has in and out but no b, so the edge into b goes and the other two stay. mode was set
    // to 3, which differs from both defaults, 2 and 4, so finding 3 afterwards shows that the
    // value was carried over. gain has no place in single and is dropped, which leaves one
    // parameter. The name Mine gives way to the new type's title.
    ASSERT_TRUE (document.replaceNode (j, "single"));
    EXPECT_EQ (document.getEdges(), (std::vector<Edge> { { a, "out", j, "in" }, { j, "out", s, "in" } }));
    EXPECT_EQ (document.getParameter (j, "mode"), 3.0);
    EXPECT_EQ (document.findNode (j)->name, "Single");
    EXPECT_EQ (document.findNodeTree (j).getChildWithName ("Parameters").getNumProperties(), 1);
    // The node is a single by now, and replacing it by the same type is refused.
    EXPECT_FALSE (document.replaceNode (j, "single"));
    EXPECT_FALSE (document.replaceNode ("n99", "joiner"));
}

TEST_F (Documents, RemovingANodeTakesItsEdges)
{
    const auto a = document.addNode ("source", {}), j = document.addNode ("joiner", {}),
               s = document.addNode ("sink", {});
    document.connect ({ a, "out", j, "in" });
    document.connect ({ j, "out", s, "in" });
    // The edges on both sides go with the node, so none is left pointing at a missing id.
    document.removeNode (j);
    EXPECT_TRUE (document.getEdges().empty());
    EXPECT_FALSE (document.findNode (j).has_value());
    EXPECT_EQ (document.getNodes().size(), 2u);
}

TEST_F (Documents, JsonRoundTripKeepsEverything)
{
    // Both coordinates of the source are exact in binary, so they can be compared for equality. A
    // third is not, and the check below allows for digits lost in the text.
    const auto a = document.addNode ("source", { 0.125f, -7.5f }), j = document.addNode ("joiner", { 3.0f, 4.0f });
    document.connect ({ a, "out", j, "b" });
    document.setParameter (j, "gain", 1.0 / 3.0);
    document.setName ("Ein Name");

    GraphDocument copy ("nq.test", catalog, nullptr);
    ASSERT_TRUE (copy.loadJson (document.toJson()));
    EXPECT_EQ (copy.getId(), document.getId());
    EXPECT_EQ (copy.getName(), "Ein Name");
    // n1 and n2 are taken, so the next number is 3.
    EXPECT_EQ ((int)copy.getState()["nextId"], 3);
    EXPECT_EQ (copy.getEdges(), document.getEdges());
    ASSERT_EQ (copy.getNodes().size(), 2u);
    EXPECT_EQ (copy.findNode (a)->position, juce::Point<float> (0.125f, -7.5f));
    EXPECT_NEAR (copy.getParameter (j, "gain"), 1.0 / 3.0, 1e-14);
    const auto parameters = copy.findNodeTree (j).getChildWithName ("Parameters");
    // gain was written again after the node was made, yet it keeps its place before mode.
    EXPECT_EQ (parameters.getPropertyName (0).toString(), "gain");
    EXPECT_EQ (parameters.getPropertyName (1).toString(), "mode");
}

TEST_F (Documents, LoadingRefusesOtherFilesAndLeavesTheDocumentAlone)
{
    const auto kept = document.addNode ("source", {});
    // An array and a text cut off in the middle get the same message. A higher version is refused,
    // while a missing one is no error, as the texts loaded in the tests below show. 1.0e2221
    // overflows a double to infinity and has to count as newer, not turn into a small integer.
    const struct
    {
        const char* json;
        const char* message;
    } cases[] = {
        { "[1, 2]", "The file is not a valid circuit (no JSON object)" },
        { "{\"schema\": \"nq.te", "The file is not a valid circuit (no JSON object)" },
        { R"({"schema": "nq.pedal-circuit"})", "The file is a nq.pedal-circuit, expected nq.test" },
        { R"({"schema": "nq.test", "version": 2})",
          "The circuit was saved by a newer version of the program; please update" },
        // Found by fuzzing: beyond any integer, read once as the smallest one.
        { R"({"schema": "nq.test", "version": 1.0e2221})",
          "The circuit was saved by a newer version of the program; please update" },
    };
    for (auto& c : cases)
    {
        const auto result = document.loadJson (c.json);
        // error() may be read only when there is no value, so this check has to end the test if it
        // fails.
        ASSERT_FALSE (result.has_value()) << c.json;
        EXPECT_EQ (result.error().message, c.message) << c.json;
        EXPECT_EQ (result.error().code, nq::core::ErrorCode::invalidRequest);
        EXPECT_TRUE (document.findNode (kept).has_value());
    }
}

TEST_F (Documents, ADocumentBeyondTheCatalogueCountsIsRefusedBeforeItIsBuilt)
{
    const auto kept = document.addNode ("source", {});
    // Writes nodes n1, n2 and so on with the given types, then repeats one edge from n1 to n2 as
    // often as asked. The connection limit counts entries in the list, so identical edges are
    // enough to reach it.
    const auto nodes = [] (std::initializer_list<const char*> types, int edges = 0)
    {
        juce::String json = R"({"schema":"nq.test","nodes":[)";
        int n = 0;
        for (auto* type : types)
        {
            json << (n > 0 ? "," : "") << R"({"id":"n)" << (n + 1) << R"(","type":")" << type << R"("})";
            ++n;
        }
        json << R"(],"edges":[)";
        for (int i = 0; i < edges; ++i)
            json << (i > 0 ? "," : "") << R"({"from":"n1","fromPort":"out","to":"n2","toPort":"in"})";
        return json + "]}";
    };

    // Types with a maximum keep it whatever the others do.
    const struct
    {
        juce::String json;
        bool taken;
    } cases[] = {
        { nodes ({ "single", "joiner", "single" }), false },
        { nodes ({ "never" }), false },
        { nodes ({ "single", "joiner", "joiner", "joiner" }, 50), true }, // joiners and edges are unlimited here
    };
    for (auto& c : cases)
    {
        const auto result = document.loadJson (c.json);
        EXPECT_EQ (result.has_value(), c.taken) << c.json;
        if (!c.taken && !result.has_value())
        {
            EXPECT_EQ (result.error().code, nq::core::ErrorCode::unsupportedContent);
            EXPECT_EQ (result.error().message, "The file holds more nodes than allowed");
            EXPECT_TRUE (document.findNode (kept).has_value());
        }
    }

    // When every type has a maximum, they bound the whole document: its nodes and the edges into their inputs.
    NodeCatalog bounded;
    // The maxima add up to 2 + 1 = 3 nodes, and one joiner with two inputs allows 2 edges. The
    // ghosts have no known type but still count, so four nodes are refused. Three edges are
    // refused as well, while three nodes with two edges just fit.
    bounded.add ({ "source", "Source", "Ends", "", "", { { "out", "Out", false } }, {}, 2 });
    bounded.add ({ "joiner",
                   "Joiner",
                   "Middle",
                   "",
                   "",
                   { { "in", "In", true }, { "b", "B", true }, { "out", "Out", false } },
                   {},
                   1 });
    GraphDocument small ("nq.test", bounded, nullptr);
    const auto smallKept = small.addNode ("source", {});
    const struct
    {
        juce::String json;
        const char* refusal; // empty when taken
    } totals[] = {
        { nodes ({ "source", "joiner", "ghost", "ghost" }), "The file holds more nodes than allowed" },
        { nodes ({ "source", "joiner" }, 3), "The file holds more connections than allowed" },
        { nodes ({ "source", "joiner", "source" }, 2), "" },
    };
    for (auto& c : totals)
    {
        const auto result = small.loadJson (c.json);
        EXPECT_EQ (result.has_value(), juce::String (c.refusal).isEmpty()) << c.json;
        if (!result.has_value())
        {
            EXPECT_EQ (result.error().message, c.refusal) << c.json;
            EXPECT_EQ (result.error().code, nq::core::ErrorCode::unsupportedContent);
            EXPECT_TRUE (small.findNode (smallKept).has_value());
        }
    }
}

TEST_F (Documents, TheCataloguesTotalIsCountedInTheTextBeforeTheParserRuns)
{
    // Set after the document was made, and still in force there. The edge limit follows from it: 3
    // nodes times the 2 inputs of joiner, the most a type has here, makes 6, so a seventh edge is
    // refused.
    catalog.setMaxNodes (3);
    const auto kept = document.addNode ("source", {});
    const auto withNodes = [] (const juce::String& nodes, const juce::String& rest = R"("edges":[])")
    { return R"({"schema":"nq.test","nodes":[)" + nodes + "]," + rest + "}"; };
    // The count must skip over strings, even with an escaped quote inside, and must not take the
    // nested nodes list with its eight numbers for the real one. The text keeps a node n1, the
    // same id as kept, so the lookup in the later cases still succeeds once this text has replaced
    // the document.
    const juce::String tricky =
        R"({"id":"n1","type":"source","name":"a,b]\"[{,"},{"id":"n2","type":"joiner","name":"}},,"},)"
        R"({"id":"n3","type":"sink","parameters":{"nodes":[1,2,3,4,5,6,7,8]}})";
    const auto edge = juce::String (R"({"from":"n1","fromPort":"out","to":"n2","toPort":"in"})");
    // nope is not JSON. Getting the message about the count, and not the one about an invalid
    // file, shows that the limit is applied first.
    const struct
    {
        const char* what;
        juce::String json;
        const char* refusal; // empty when taken
    } cases[] = {
        { "three nodes whose names hold brackets, commas and quotes", withNodes (tricky), "" },
        { "four nodes, then text the parser would refuse", withNodes ("{},{},{},{}", R"("edges":[],"x":nope)"),
          "The file holds more nodes than allowed" },
        { "six edges into three nodes of at most two inputs",
          withNodes (tricky, R"("edges":[)" +
                                 juce::StringArray { edge, edge, edge, edge, edge, edge }.joinIntoString (",") + "]"),
          "" },
        { "seven edges",
          withNodes (tricky, R"("edges":[)" +
                                 juce::StringArray { edge, edge, edge, edge, edge, edge, edge }.joinIntoString (",") +
                                 R"(],"x":nope)"),
          "The file holds more connections than allowed" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = document.loadJson (c.json);
        EXPECT_EQ (result.has_value(), juce::String (c.refusal).isEmpty());
        if (!result.has_value())
        {
            EXPECT_EQ (result.error().message, c.refusal);
            EXPECT_EQ (result.error().code, nq::core::ErrorCode::unsupportedContent);
            EXPECT_TRUE (document.findNode (kept).has_value());
        }
    }

    // The editor stops at the total too.
    document.clear();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (document.addNode ("joiner", {}).isNotEmpty());
    // joiner has no maximum of its own, so this refusal comes from the total alone.
    EXPECT_TRUE (document.addNode ("joiner", {}).isEmpty());
    EXPECT_EQ (document.getNodes().size(), 3u);
}

TEST_F (Documents, HostileJsonIsRefusedOrMadeFinite)
{
    // Deep nesting would recurse in the parser; a huge text is not one of ours.
    juce::String deep = R"({"schema":"nq.test","nodes":)";
    deep << juce::String::repeatedString ("[", 100000) << juce::String::repeatedString ("]", 100000) << "}";
    EXPECT_FALSE (document.loadJson (deep).has_value());
    juce::String huge = R"({"schema":"nq.test","name":")";
    huge << juce::String::repeatedString ("x", 17 * 1024 * 1024) << "\"}";
    EXPECT_FALSE (document.loadJson (huge).has_value());

    // Entries that are not objects and an edge without its other fields do not stop the load.
    // 1e999 overflows to infinity and becomes 0 as a position, as does text. For gain, clamping
    // minus infinity would give 0, so the 0.5 below tells the default from a clamped value. Unlike
    // addNode, loading accepts the unknown type ghost and keeps its parameters.
    ASSERT_TRUE (document.loadJson (R"({"schema":"nq.test","nodes":[
        {"id":"n1","type":"joiner","x":1e999,"y":"text","parameters":{"gain":-1e999,"mode":1}}, 7, "x",
        {"id":"n2","type":"ghost","parameters":{"a":2}}],"edges":[5,{"from":"n1"}]})"));
    const auto node = document.findNode ("n1");
    ASSERT_TRUE (node.has_value());
    EXPECT_EQ (node->position, juce::Point<float> (0.0f, 0.0f));
    EXPECT_EQ (document.getParameter ("n1", "gain"), 0.5); // the non-finite value gave way to the default
    EXPECT_EQ (document.getParameter ("n1", "mode"), 1.0);
    EXPECT_EQ (document.getParameter ("n2", "a"), 2.0);
    EXPECT_EQ (document.getParameter ("n2", "b"), 0.0);
}

TEST_F (Documents, LoadingSetsTheCounterAndClearsTheHistory)
{
    document.addNode ("source", {});
    ASSERT_TRUE (undo.canUndo());
    // The counter becomes the larger of the file's nextId and one more than the highest number in
    // use: 4 against 7 + 1 gives 8, while 20 stays 20. An infinite nextId is dropped, and an id
    // such as weird holds no number, which leaves 1.
    const struct
    {
        const char* json;
        int nextId;
    } cases[] = {
        { R"({"schema":"nq.test","nextId":4,"nodes":[{"id":"n3","type":"source"},{"id":"n7","type":"joiner"}]})", 8 },
        { R"({"schema":"nq.test","nextId":20,"nodes":[{"id":"n3","type":"source"},{"id":"n7","type":"joiner"}]})", 20 },
        // Found by fuzzing: no count at all; the ids already used decide.
        { R"({"schema":"nq.test","nextId":1e999,"nodes":[{"id":"n3","type":"source"},{"id":"n7","type":"joiner"}]})",
          8 },
        { R"({"schema":"nq.test","nodes":[{"id":"weird","type":"source"}]})", 1 },
    };
    for (auto& c : cases)
    {
        ASSERT_TRUE (document.loadJson (c.json));
        EXPECT_EQ ((int)document.getState()["nextId"], c.nextId) << c.json;
        // Steps recorded before a load belong to content that has been replaced, so none may
        // remain.
        EXPECT_FALSE (undo.canUndo());
    }
    EXPECT_EQ (document.getId().length(), 36); // the file gave no id
    EXPECT_EQ (document.getParameter ("n7", "mode"), 0.0); // not loaded in the last case
    ASSERT_TRUE (document.loadJson (R"({"schema":"nq.test","id":"abc","nodes":[{"id":"n1","type":"joiner"}]})"));
    EXPECT_EQ (document.getId(), "abc");
    EXPECT_EQ (document.getParameter ("n1", "mode"), 2.0); // added at its default
}

TEST_F (Documents, TraceFollowsTheFirstEdge)
{
    // Without a source node there is nowhere to start, and the trace is empty.
    EXPECT_TRUE (traceChain (document, "source", "sink").nodes.empty());
    const auto a = document.addNode ("source", {}), j = document.addNode ("joiner", {}),
               k = document.addNode ("joiner", {}), s = document.addNode ("sink", {});
    // The order of these calls matters. The edge to s comes before the one to k, so the walk goes
    // a, j, s and completes with 3 nodes; the second edge out of j just sets branched.
    document.connect ({ a, "out", j, "in" });
    document.connect ({ j, "out", s, "in" });
    document.connect ({ j, "out", k, "in" });
    auto trace = traceChain (document, "source", "sink");
    EXPECT_TRUE (trace.complete && trace.branched && !trace.looped);
    ASSERT_EQ (trace.nodes.size(), 3u);
    EXPECT_EQ (trace.nodes.back().id, s);

    // With the edge to s gone, the first way out of j leads to k, and k then leads back to j. The
    // walk goes a, j, k and meets j again, so it has to stop there without having reached a sink.
    document.disconnect ({ j, "out", s, "in" });
    document.connect ({ k, "out", j, "b" });
    trace = traceChain (document, "source", "sink");
    EXPECT_TRUE (trace.looped);
    EXPECT_FALSE (trace.complete);
}
