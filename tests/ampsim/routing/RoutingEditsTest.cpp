/*
 * Applies the routing edits to a complete rig and checks the cables, node positions and device
 * parameters that result. Each test starts from the default chain of input, gate, overdrive,
 * delay, reverb, amp, cab and output. Nodes are looked up through the module they stand for, and
 * snapshots of the document as JSON show whether a refused or undone edit left anything behind.
 * The edits report 0 for success and another number for each kind of refusal.
 */
#include "RigTestSupport.h"

#include "nq/ampsim/chain/RoutingEdits.h"
#include "nq/ampsim/routing/SimpleChain.h"

#include <gtest/gtest.h>

using namespace nq::ampsim;
using namespace nq::ampsim::test;
using nq::plugins::graph::Edge;

namespace
{
// GoogleTest constructs a new fixture for each test, so no edit carries over. The host must stay
// the first member, because the two references after it are taken from it during initialisation.
struct Edits : ::testing::Test
{
    RigHost host;
    RigChain& rig = host.rig();
    nq::plugins::graph::GraphDocument& document = rig.getRoutingDocument();

    // Gives an empty string when no node stands for the module, which tests use to show that
    // nothing was added.
    juce::String nodeOf (const char* moduleId) { return rig.nodeForModule (moduleId); }
    // The node must exist, as the result of findNode is dereferenced directly.
    juce::Point<float> at (const juce::String& nodeId) { return document.findNode (nodeId)->position; }
    bool has (const Edge& edge)
    {
        // Kept in a local so that begin and end belong to the same list. An edge matches only if
        // both nodes and both ports are equal.
        const auto edges = document.getEdges();
        return std::find (edges.begin(), edges.end(), edge) != edges.end();
    }
};
} // namespace

TEST_F (Edits, ASecondAmpRunsInParallelAndOneUndoTakesItBack)
{
    const auto before = document.toJson();
    const auto amp = nodeOf ("amp"), cab = nodeOf ("cab"), reverb = nodeOf ("reverb"), output = nodeOf ("output");
    // Starts with a wrong value to prove that the call overwrites it, with the new id on success
    // and with an empty string on refusal.
    juce::String newAmp = "stale";
    ASSERT_EQ (routingedits::addSecondAmp (rig, newAmp), 0);
    ASSERT_EQ (newAmp, nodeOf ("amp2"));
    const auto newCab = nodeOf ("cab2"), mix = nodeOf ("mix");
    ASSERT_TRUE (newCab.isNotEmpty() && mix.isNotEmpty());
    juce::String splitNode;
    // A split stands for no module, so nodeOf cannot find it; it is searched by type, and this
    // graph has just one.
    for (auto& node : document.getNodes())
        if (node.type == "split")
            splitNode = node.id;

    EXPECT_EQ (document.findNode (newAmp)->name, "Amp B");
    // The new branch lies 110 below the old one. Split and mixer sit halfway between them at 55,
    // the split 150 left of the amp and the mixer 150 right of the cab.
    EXPECT_EQ (at (newAmp), at (amp) + juce::Point<float> (0.0f, 110.0f));
    EXPECT_EQ (at (newCab), at (cab) + juce::Point<float> (0.0f, 110.0f));
    EXPECT_EQ (at (splitNode), at (amp) + juce::Point<float> (-150.0f, 55.0f));
    EXPECT_EQ (at (mix), at (cab) + juce::Point<float> (150.0f, 55.0f));
    for (auto& edge : std::vector<Edge> { { reverb, "out", splitNode, "in" },
                                          { splitNode, "a", amp, "in" },
                                          { splitNode, "b", newAmp, "in" },
                                          { newAmp, "out", newCab, "in" },
                                          { cab, "out", mix, "a" },
                                          { newCab, "out", mix, "b" },
                                          { mix, "out", output, "in" } })
        EXPECT_TRUE (has (edge)) << edge.from << edge.fromPort << ">" << edge.to << edge.toPort;
    // The default chain has 7 cables. Two are cut, reverb to amp and cab to output, and the seven
    // above are added: 7 - 2 + 7 = 12.
    EXPECT_EQ (document.getEdges().size(), 12u);
    EXPECT_TRUE (rig.getRoutingIssues().empty());
    EXPECT_EQ (rig.getCabsFor (*rig.findModule ("amp2")), (std::vector<Module*> { rig.findModule ("cab2") }));

    const auto afterFirst = document.toJson();
    juce::String again = "stale";
    // With a second amp already placed the call returns 1, clears the id and leaves the document
    // exactly as it was.
    EXPECT_EQ (routingedits::addSecondAmp (rig, again), 1);
    EXPECT_TRUE (again.isEmpty());
    EXPECT_EQ (document.toJson(), afterFirst);

    // One undo must remove the nodes, names and cables together, so the whole edit has to be a
    // single transaction.
    rig.undoRouting();
    EXPECT_TRUE (rig.isSimpleChain());
    EXPECT_EQ (document.toJson(), before);
}

TEST_F (Edits, ASecondAmpNeedsAnAmp)
{
    document.removeNode (nodeOf ("amp"));
    juce::String newAmp = "stale";
    // A missing first amp has its own code, 2, apart from the 1 for a second amp that already
    // exists.
    EXPECT_EQ (routingedits::addSecondAmp (rig, newAmp), 2);
    EXPECT_TRUE (newAmp.isEmpty());
    EXPECT_EQ (nodeOf ("amp2"), "");
}

TEST_F (Edits, ASecondAmpWithoutACabJoinsTheAmpsThemselves)
{
    // Detaching first joins the amp to the output. Removing the cab straight away would leave no
    // path there for the new mixer to go into.
    routingedits::detach (document, nodeOf ("cab"));
    document.removeNode (nodeOf ("cab"));
    juce::String newAmp;
    ASSERT_EQ (routingedits::addSecondAmp (rig, newAmp), 0);
    const auto mix = nodeOf ("mix");
    EXPECT_TRUE (has ({ nodeOf ("amp"), "out", mix, "a" }));
    EXPECT_TRUE (has ({ newAmp, "out", mix, "b" }));
    EXPECT_TRUE (has ({ mix, "out", nodeOf ("output"), "in" }));
    // With no cab present, the mixer's place is measured from the amp.
    EXPECT_EQ (at (mix), at (nodeOf ("amp")) + juce::Point<float> (150.0f, 55.0f));
}

TEST_F (Edits, AddingANodeTakesTheLowestFreeCopy)
{
    // The default chain already holds copy 0 of the delay, so the new node gets instance 1 and the
    // name with "B".
    const auto delay2 = rig.addRoutingNode ("fx:delay", { 5.0f, 6.0f });
    EXPECT_EQ (document.findNode (delay2)->name, "Delay B");
    EXPECT_EQ (document.getParameter (delay2, "instance"), 1.0);
    EXPECT_EQ (rig.addRoutingNode ("fx:delay", {}), ""); // both copies placed

    const auto amp2 = rig.addRoutingNode ("amp", {});
    EXPECT_EQ (document.getParameter (amp2, "instance"), 1.0);
    const auto nodes = document.getNodes().size();
    EXPECT_EQ (rig.addRoutingNode ("amp", {}), "");
    EXPECT_EQ (document.getNodes().size(), nodes);
    // Frees copy 0 while copy 1 stays in use. The next amp must fill the gap at 0 and get the
    // plain name back.
    document.removeNode (nodeOf ("amp"));
    const auto again = rig.addRoutingNode ("amp", {});
    EXPECT_EQ (document.getParameter (again, "instance"), 0.0);
    EXPECT_EQ (document.findNode (again)->name, "Amp");

    // A split needs no free device, while a type that the catalogue does not know gives an empty
    // id.
    EXPECT_NE (rig.addRoutingNode ("split", {}), "");
    EXPECT_EQ (rig.addRoutingNode ("fx:nothing", {}), "");
}

TEST_F (Edits, DuplicatingCopiesValuesAndBypass)
{
    // Values away from the untouched 0.5 seen at reverb2, so that the copy can be told from a
    // device left alone.
    host.tree().getParameter ("delay.level")->setValueNotifyingHost (0.75f);
    host.tree().getParameter ("delay.bypass")->setValueNotifyingHost (1.0f);
    const auto delay = nodeOf ("delay");
    const auto copy = rig.duplicateRoutingNode (delay);
    ASSERT_EQ (copy, nodeOf ("delay2"));
    EXPECT_EQ (at (copy), at (delay) + juce::Point<float> (0.0f, 130.0f));
    EXPECT_EQ (host.tree().getParameter ("delay2.level")->getValue(), 0.75f);
    EXPECT_EQ (host.tree().getParameter ("delay2.bypass")->getValue(), 1.0f);
    EXPECT_EQ (host.tree().getParameter ("reverb2.level")->getValue(), 0.5f); // others untouched

    // Changes the source after the copy: a refused duplicate must not pass the new 0.1 on, so
    // delay2 keeps 0.75.
    host.tree().getParameter ("delay.level")->setValueNotifyingHost (0.1f);
    EXPECT_EQ (rig.duplicateRoutingNode (delay), ""); // no copy free
    EXPECT_EQ (host.tree().getParameter ("delay2.level")->getValue(), 0.75f);
    EXPECT_EQ (rig.duplicateRoutingNode ("n999"), "");
}

TEST_F (Edits, DetachClosesThePathOnlyForOneInAndOneOut)
{
    const auto gate = nodeOf ("gate"), input = nodeOf ("input"), overdrive = nodeOf ("overdrive");
    // The gate has one cable in and one out, so its neighbours are joined. The node itself stays
    // in the document, unconnected.
    routingedits::detach (document, gate);
    EXPECT_TRUE (has ({ input, "out", overdrive, "in" }));
    EXPECT_TRUE (document.findNode (gate).has_value());

    const auto split = rig.addRoutingNode ("split", {});
    routingedits::insertOnEdge (document, split, { input, "out", overdrive, "in" });
    // The split now has two outputs in use, and no single cable could replace it. Detaching
    // therefore just cuts its cables and leaves a gap between input and overdrive.
    document.connect ({ split, "b", gate, "in" });
    routingedits::detach (document, split);
    for (auto& edge : document.getEdges())
        EXPECT_TRUE (edge.from != split && edge.to != split);
    EXPECT_FALSE (has ({ input, "out", overdrive, "in" }));
}

TEST_F (Edits, InsertOnEdgeUsesTheFirstInputAndOutput)
{
    const auto input = nodeOf ("input"), gate = nodeOf ("gate"), overdrive = nodeOf ("overdrive");
    const auto split = rig.addRoutingNode ("split", {});
    ASSERT_TRUE (routingedits::insertOnEdge (document, split, { input, "out", gate, "in" }));
    EXPECT_TRUE (has ({ input, "out", split, "in" }));
    EXPECT_TRUE (has ({ split, "a", gate, "in" }));
    // The node lands at the midpoint of its two neighbours, moved down by 24.
    EXPECT_EQ (at (split), (at (input) + at (gate)) * 0.5f + juce::Point<float> (0.0f, 24.0f));

    const auto mix = rig.addRoutingNode ("mix", {});
    ASSERT_TRUE (routingedits::insertOnEdge (document, mix, { gate, "out", overdrive, "in" }));
    EXPECT_TRUE (has ({ gate, "out", mix, "a" }));
    EXPECT_TRUE (has ({ mix, "out", overdrive, "in" }));

    EXPECT_FALSE (routingedits::insertOnEdge (document, "n999", { gate, "out", overdrive, "in" }));
    // The output node has no output port to continue the path from, so the call fails, and the
    // cable it was aimed at must survive.
    EXPECT_FALSE (routingedits::insertOnEdge (document, nodeOf ("output"), { input, "out", split, "in" }));
    EXPECT_TRUE (has ({ input, "out", split, "in" }));
}

TEST_F (Edits, WrapParallelAddsADryPath)
{
    const auto delay = nodeOf ("delay"), overdrive = nodeOf ("overdrive"), reverb = nodeOf ("reverb");
    ASSERT_EQ (routingedits::wrapParallel (rig, delay), 0);
    juce::String split;
    for (auto& node : document.getNodes())
        if (node.type == "split")
            split = node.id;
    const auto mix = nodeOf ("mix");
    // The delay goes to input "a" of the mixer, and the split's "b" runs straight to input "b" as
    // the dry path.
    for (auto& edge : std::vector<Edge> { { overdrive, "out", split, "in" },
                                          { split, "a", delay, "in" },
                                          { split, "b", mix, "b" },
                                          { delay, "out", mix, "a" },
                                          { mix, "out", reverb, "in" } })
        EXPECT_TRUE (has (edge)) << edge.from << edge.fromPort << ">" << edge.to << edge.toPort;
    EXPECT_EQ (at (split), at (delay) + juce::Point<float> (-150.0f, 40.0f));
    EXPECT_TRUE (rig.getRoutingIssues().empty());
    rig.undoRouting();
    EXPECT_TRUE (rig.isSimpleChain());
}

TEST_F (Edits, WrapParallelRefusesAndLeavesTheGraphAsItWas)
{
    const auto output = nodeOf ("output"), cab = nodeOf ("cab");
    // Without a cable behind the cab there is no path to close after the mixer, so the call must
    // refuse before changing anything.
    document.disconnect ({ cab, "out", output, "in" });
    auto before = document.toJson();
    EXPECT_EQ (routingedits::wrapParallel (rig, cab), 1); // no output connection
    EXPECT_EQ (document.toJson(), before);

    // No split free: nothing is added, and the edit before stays.
    document.connect ({ cab, "out", output, "in" });
    for (int i = 0; i < 4; ++i)
        rig.addRoutingNode ("split", {});
    // Puts the rename into a transaction of its own, with none opened after it. If wrapParallel
    // took its work back without starting its own transaction, the name "Kept" would be lost as
    // well.
    rig.getRoutingUndo().beginNewTransaction();
    document.renameNode (cab, "Kept");
    before = document.toJson();
    EXPECT_EQ (routingedits::wrapParallel (rig, cab), 1);
    EXPECT_EQ (document.toJson(), before);
    EXPECT_EQ (document.findNode (cab)->name, "Kept");
}

TEST_F (Edits, WrapParallelInsideALoopIsTakenBack)
{
    // Two effects feeding each other, apart from the main chain. The wah has a cable on both
    // sides, so it passes the condition that made the cab fail above.
    const auto wah = rig.addRoutingNode ("fx:wah", {}), fuzz = rig.addRoutingNode ("fx:fuzz", {});
    document.connect ({ wah, "out", fuzz, "in" });
    document.connect ({ fuzz, "out", wah, "in" });
    ASSERT_TRUE (rig.hasRoutingCycle());
    const auto before = document.toJson();
    // Code 2 stands for an edit that was tried and taken back; the equal JSON shows that neither
    // split nor mixer remains.
    EXPECT_EQ (routingedits::wrapParallel (rig, wah), 2);
    EXPECT_EQ (document.toJson(), before);
}

TEST_F (Edits, ResetGivesTheDefaultChainWithoutHistory)
{
    juce::String newAmp;
    ASSERT_EQ (routingedits::addSecondAmp (rig, newAmp), 0);
    rig.resetRoutingToSimpleChain();
    EXPECT_TRUE (rig.isSimpleChain());
    EXPECT_EQ (rig.getStomps().joinIntoString (","), "gate,overdrive,delay,reverb");
    // The reset also clears the undo history, so the second amp cannot be brought back by undoing.
    EXPECT_FALSE (rig.getRoutingUndo().canUndo());
    // The host's stored list of stomps must follow the reset and match what the rig reports.
    EXPECT_EQ (host.property ("stomps"), "gate,overdrive,delay,reverb");
}
