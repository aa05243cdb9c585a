/*
 * Builds small routing graphs, compiles them and compares the plan and the issues, both turned
 * into text, with expected strings. A Graph owns test devices, a loosened catalogue and a
 * document, and gives the compiler access to the devices through callbacks. The table of cases
 * feeds one parameterised test, which builds, compiles, compares and then runs the case's own
 * check if it has one. The tests after it cover a very long line of nodes, the mapping between
 * nodes and device ids, and the description of single cables.
 */
#include "RigTestSupport.h"

#include "nq/ampsim/routing/RoutingCompiler.h"

#include <gtest/gtest.h>

using namespace nq::ampsim;
using namespace nq::ampsim::test;
using namespace nq::ampsim::routing;
using nq::plugins::graph::GraphDocument;
using nq::plugins::graph::NodeCatalog;

namespace
{
/** The rig's catalogue without its count limits, so that graphs beyond what the editor allows can be built. */
NodeCatalog unlimited (const NodeCatalog& catalog)
{
    NodeCatalog open;
    for (auto type : catalog.getTypes())
    {
        // Without the count limit a graph can hold, for example, nine mixers or forty splits, so
        // the compiler's own limits are what a test meets.
        type.maxCount = -1;
        for (auto& parameter : type.parameters)
        {
            // The range is wide enough for the instance values used below, such as -1.0, 1.7 and
            // 5, to lie inside it.
            parameter.minimum = -5.0;
            parameter.maximum = 20.0;
        }
        open.add (std::move (type));
    }
    return open;
}

/** Test devices of the pool plus extra mixers, a catalogue over them and one graph. */
struct Graph
{
    // Members initialise in the order of declaration, and this order matters: catalogOf reads the
    // modules, and the document's constructor is given the catalogue.
    std::vector<std::unique_ptr<Module>> modules;
    NodeCatalog catalog;
    GraphDocument document;
    ModuleAccess access;

    // The findModule callback captures this, so a Graph has to stay where it was constructed; a
    // moved one would still search the old object's modules.
    Graph() : modules (pool()), catalog (catalogOf (modules)), document ("brasko-routing", catalog, nullptr)
    {
        access.findModule = [this] (const juce::String& id) -> Module*
        {
            for (auto& m : modules)
                if (m->getInfo().id == id)
                    return m.get();
            // A null result is how the compiler learns that a device is missing, as with instance
            // 5 of the amp below.
            return nullptr;
        };
        access.bypassFor = [] (const Module&) { return nq::plugins::PlainValue(); };
        access.isStereo = [] (const Module& m) { return m.getInfo().isStereoCapable(); };
    }

    // Adds mixers with index 3 to 11, because nestedSplits takes a separate mixer for each split
    // and goes up to copy 8 when k is 9.
    static std::vector<std::unique_ptr<Module>> pool()
    {
        auto modules = buildModulePool (makeTestModule);
        for (int i = 3; i < 12; ++i)
            modules.push_back (makeTestModule ("mix", i));
        return modules;
    }

    // Static because it runs in the constructor's initialiser list. Only copy 0 of each device
    // enters the catalogue: a type stands for all copies, and the node's instance parameter picks
    // one of them.
    static NodeCatalog catalogOf (const std::vector<std::unique_ptr<Module>>& modules)
    {
        std::vector<const ModuleInfo*> infos;
        for (auto& m : modules)
            if (m->getInfo().index == 0)
                infos.push_back (&m->getInfo());
        return unlimited (makeCatalog (infos));
    }

    /** A node of the type standing for copy `instance`, named label. */
    juce::String node (const juce::String& type, const juce::String& label, double instance = 0.0)
    {
        const auto id = document.addNode (type, {});
        document.renameNode (id, label);
        // Zero is not written, so these nodes also test that a node without an explicit instance
        // stands for the first copy.
        if (instance != 0.0)
            document.setParameter (id, "instance", instance);
        return id;
    }

    // Ports go by name: a split has the outputs "a" and "b", a mixer has the inputs "a" and "b",
    // and the other nodes use "in" and "out".
    void wire (const juce::String& from, const juce::String& fromPort, const juce::String& to,
               const juce::String& toPort)
    {
        document.connect ({ from, fromPort, to, toPort });
    }

    // Joins neighbours from "out" to "in", so a split may only come last and a mixer only first.
    // Other positions need wire with the port named.
    void line (std::initializer_list<juce::String> ids)
    {
        // Pointing into the list is fine here, since its elements outlive the call.
        const juce::String* previous = nullptr;
        for (auto& id : ids)
        {
            if (previous != nullptr)
                wire (*previous, "out", id, "in");
            previous = &id;
        }
    }

    // The id must belong to a device in the pool, because the lookup result is dereferenced
    // directly. Latencies set through this reference must be in place before compile runs.
    TestModule& device (const juce::String& id) { return dynamic_cast<TestModule&> (*access.findModule (id)); }
};

juce::String idOf (const Module* module) { return module != nullptr ? module->getInfo().id : juce::String ("none"); }

/** A plan as text: one step per entry. */
juce::String describePlan (const RoutingPlan& plan)
{
    // Only the first stepCount entries of steps belong to the plan, so the loop stops there and
    // not at the end of the container.
    juce::StringArray steps;
    for (int i = 0; i < plan.stepCount; ++i)
    {
        const auto& s = plan.steps[(size_t)i];
        // Writes a bus and its channel count as "bus/channels": "1/2" is bus 1 carrying two
        // channels.
        const auto at = [] (int bus, int channels) { return juce::String (bus) + "/" + juce::String (channels); };
        // A new StepKind needs a case here, since a kind without one would leave no trace in the
        // text and the comparison would miss it.
        switch (s.kind)
        {
            case StepKind::inputFold: steps.add ("inputFold " + at (s.bus, s.channels)); break;
            case StepKind::process: steps.add ("process " + idOf (s.module) + " " + at (s.bus, s.channels)); break;
            case StepKind::monoFold: steps.add ("monoFold " + at (s.bus, s.channels)); break;
            case StepKind::copyLeftToRight: steps.add ("copyLR " + juce::String (s.bus)); break;
            case StepKind::copyBus:
                // "copy 0>1/2" reads as bus 0 copied to bus 1 with two channels.
                steps.add ("copy " + juce::String (s.bus) + ">" + juce::String (s.bus2) + "/" +
                           juce::String (s.channels));
                break;
            case StepKind::mix:
                // "mix mix 0/2 1/1>0" reads as the device mix joining stereo bus 0 and mono bus 1
                // into bus 0.
                steps.add ("mix " + idOf (s.module) + " " + at (s.bus, s.channels) + " " + at (s.bus2, s.channels2) +
                           ">" + juce::String (s.outBus));
                break;
            case StepKind::pan: steps.add ("pan " + idOf (s.module) + " " + at (s.bus, s.channels)); break;
            case StepKind::delay:
                steps.add ("delay " + at (s.bus, s.channels) + " line" + juce::String (s.delayLine) + " " +
                           juce::String (s.delaySamples));
                break;
        }
    }
    return steps.joinIntoString ("; ");
}

// Shows node names instead of ids, so that expectations do not depend on how the document numbers
// its nodes. An issue whose id matches no node is shown as "graph". No issues give an empty
// string.
juce::String describeIssues (const Graph& graph, const CompileResult& result)
{
    juce::StringArray list;
    for (auto& issue : result.issues)
    {
        const auto node = graph.document.findNode (issue.nodeId);
        list.add ((node ? node->name : juce::String ("graph")) + ": " + issue.message);
    }
    return list.joinIntoString (" | ");
}

// Each id must exist in the document, since the result of findNode is dereferenced unchecked.
juce::String namesOf (const Graph& graph, const juce::StringArray& ids)
{
    juce::StringArray names;
    for (auto& id : ids)
        names.add (graph.document.findNode (id)->name);
    return names.joinIntoString (" ");
}

/** k splits in a row, each opening a path that a mixer closes again; a device of latency on each side path. */
void nestedSplits (Graph& g, int k, int sideLatency)
{
    // One device per split, so k may be at most 9 when sideLatency is above zero.
    static const char* sideKinds[] = { "chorus", "phaser", "delay", "reverb", "eq", "gate", "wah", "fuzz", "muff" };
    const auto input = g.node ("input", "in"), output = g.node ("output", "out");
    std::vector<juce::String> splits, mixers;
    for (int i = 0; i < k; ++i)
    {
        splits.push_back (g.node ("split", "s" + juce::String (i + 1)));
        // Each mixer gets its own copy, because two nodes on the same device would be refused
        // before the limits under test matter.
        mixers.push_back (g.node ("mix", "m" + juce::String (i + 1), i));
    }
    g.wire (input, "out", splits[0], "in");
    // The splits run inwards through port "a" and the mixers back outwards: s1 feeds s2, and m2
    // feeds m1. All k side paths are therefore open at once at the innermost split. With no
    // latency, eight are accepted and the ninth is refused at s9.
    for (int i = 0; i + 1 < k; ++i)
    {
        g.wire (splits[(size_t)i], "a", splits[(size_t)i + 1], "in");
        g.wire (mixers[(size_t)i + 1], "out", mixers[(size_t)i], "a");
    }
    g.wire (splits[(size_t)k - 1], "a", mixers[(size_t)k - 1], "a");
    for (int i = 0; i < k; ++i)
    {
        if (sideLatency > 0)
        {
            const auto side = g.node ("fx:" + juce::String (sideKinds[i]), sideKinds[i]);
            // Outer side paths get more latency, so that every mixer has something to align. With
            // k = 6 and 10 samples, s6's side has 10 against 0 on the direct path; m6 then yields
            // 10, which meets 20 at m5, and so on up to 50 against 60 at m1. Equal latencies would
            // need a delay at m6 only.
            g.device (sideKinds[i]).latency = sideLatency * (k - i);
            g.wire (splits[(size_t)i], "b", side, "in");
            g.wire (side, "out", mixers[(size_t)i], "b");
        }
        else
            g.wire (splits[(size_t)i], "b", mixers[(size_t)i], "b");
    }
    g.wire (mixers[0], "out", output, "in");
}

// One row of the table. The build function gets a fresh Graph and must do all its wiring and
// latency settings there, as compile follows at once.
struct CompileCase
{
    const char* name;
    std::function<void (Graph&)> build;
    const char* issues; // as describeIssues gives them
    const char* steps; // "-" when no plan may result, null when only the check looks at the plan
    // Runs after the comparisons. It may use the plan only where steps is not "-", because a
    // refused graph has none.
    std::function<void (Graph&, const CompileResult&)> check = {};
};

const CompileCase compileCases[] = {
    { "EmptyDocument", [] (Graph&) {}, "graph: The routing needs an input and an output", "-",
      [] (Graph&, const CompileResult& r)
      {
          // With no nodes at all there is nothing to call idle and no loop, just the one issue for
          // the whole graph.
          EXPECT_TRUE (r.idleNodes.isEmpty());
          EXPECT_FALSE (r.hasCycle);
      } },
    { "InputToOutput",
      [] (Graph& g)
      {
          // The plan's latency is the sum along the path: 3 + 11 = 14. The input device works in
          // mono, so copyLR fills the second channel before the stereo output.
          g.device ("input").latency = 3;
          g.device ("output").latency = 11;
          g.line ({ g.node ("input", "in"), g.node ("output", "out") });
      },
      "", "inputFold 0/2; process input 0/1; copyLR 0; process output 0/2",
      [] (Graph&, const CompileResult& r)
      {
          EXPECT_EQ (r.plan->moduleCount, 2);
          EXPECT_EQ (r.plan->latencySamples, 14);
      } },
    { "SplitAmpCabBesideAStereoEffect",
      [] (Graph& g)
      {
          // Path "a" takes 5 + 7 = 12 samples and the chorus none, so bus 1 is delayed by 12
          // before the mixer. The chorus stays mono because mono reaches it, while the cab turns
          // its bus into stereo.
          g.device ("input").latency = 3;
          g.device ("amp").latency = 5;
          g.device ("cab").latency = 7;
          g.device ("output").latency = 11;
          const auto in = g.node ("input", "in"), split = g.node ("split", "split"), amp = g.node ("amp", "amp"),
                     cab = g.node ("cab", "cab"), fx = g.node ("fx:chorus", "chorus"), mix = g.node ("mix", "mix"),
                     out = g.node ("output", "out");
          g.wire (in, "out", split, "in");
          g.wire (split, "a", amp, "in");
          g.line ({ amp, cab });
          g.wire (cab, "out", mix, "a");
          g.wire (split, "b", fx, "in");
          g.wire (fx, "out", mix, "b");
          g.wire (mix, "out", out, "in");
      },
      "",
      "inputFold 0/2; process input 0/1; copy 0>1/1; process amp 0/1; process cab 0/2; process chorus 1/1; "
      "delay 1/1 line0 12; mix mix 0/2 1/1>0; process output 0/2",
      [] (Graph& g, const CompileResult& r)
      {
          EXPECT_EQ (idsOf ({ r.plan->modules.begin(), r.plan->modules.begin() + r.plan->moduleCount }),
                     "input amp cab chorus mix output");
          // The size is asserted first because the next lines index the list. The pair holds the
          // cab first and then the amp that feeds it.
          ASSERT_EQ (r.cabinetAmps.size(), 1u);
          EXPECT_EQ (r.cabinetAmps[0].first, &g.device ("cab"));
          EXPECT_EQ (r.cabinetAmps[0].second, &g.device ("amp"));
          // Only the longer path counts: 3 + 12 + 11 = 26. The 12 samples of alignment delay run
          // beside the amp and cab and add nothing.
          EXPECT_EQ (r.plan->latencySamples, 3 + 5 + 7 + 11);
      } },
    { "ScratchBusesReturnAtTheMixer",
      [] (Graph& g)
      {
          // The first mixer frees bus 1, so the second split takes bus 1 again and not bus 2. The
          // first copy is mono and the second stereo, because the mixer's result has two channels.
          const auto in = g.node ("input", "in"), s1 = g.node ("split", "s1"), m1 = g.node ("mix", "m1"),
                     s2 = g.node ("split", "s2"), m2 = g.node ("mix", "m2", 1), out = g.node ("output", "out");
          g.wire (in, "out", s1, "in");
          g.wire (s1, "a", m1, "a");
          g.wire (s1, "b", m1, "b");
          g.wire (m1, "out", s2, "in");
          g.wire (s2, "a", m2, "a");
          g.wire (s2, "b", m2, "b");
          g.wire (m2, "out", out, "in");
      },
      "",
      "inputFold 0/2; process input 0/1; copy 0>1/1; mix mix 0/1 1/1>0; copy "
      "0>1/2; mix mix2 0/2 1/2>0; process output 0/2" },
    { "OneUsedBranchTakesNoBus",
      [] (Graph& g)
      {
          // The gate leads nowhere, so it is idle and gets no step. With just one branch in use
          // the split needs no copy, and the amp carries on in bus 0.
          const auto in = g.node ("input", "in"), split = g.node ("split", "split"), amp = g.node ("amp", "amp"),
                     idle = g.node ("fx:gate", "gate"), out = g.node ("output", "out");
          g.wire (in, "out", split, "in");
          g.wire (split, "b", amp, "in");
          g.wire (split, "a", idle, "in");
          g.wire (amp, "out", out, "in");
      },
      "", "inputFold 0/2; process input 0/1; process amp 0/1; copyLR 0; process output 0/2",
      [] (Graph& g, const CompileResult& r) { EXPECT_EQ (namesOf (g, r.idleNodes), "gate"); } },
    { "ThreeEdgesFromOnePort",
      [] (Graph& g)
      {
          // All three cables are reported, the first included, which is why the same message is
          // expected three times.
          const auto in = g.node ("input", "in"), a = g.node ("amp", "amp"), c = g.node ("cab", "cab"),
                     out = g.node ("output", "out");
          g.wire (in, "out", a, "in");
          g.wire (in, "out", c, "in");
          g.wire (in, "out", out, "in");
      },
      "in: An output feeds one input only; use a split to branch | in: An output feeds one input only; use a split "
      "to branch | in: An output feeds one input only; use a split to branch",
      "-" },
    { "LoopAmongIdleNodes",
      [] (Graph& g)
      {
          // The path from input to output is fine by itself; the loop beside it still prevents a
          // plan.
          g.line ({ g.node ("input", "in"), g.node ("output", "out") });
          const auto a = g.node ("fx:gate", "gate"), b = g.node ("fx:wah", "wah");
          g.wire (a, "out", b, "in");
          g.wire (b, "out", a, "in");
      },
      "gate: Feedback loops are not possible: this connection closes a circle", "-",
      [] (Graph& g, const CompileResult& r)
      {
          // The nodes of the loop count as idle too, since neither leads to the output.
          EXPECT_TRUE (r.hasCycle);
          EXPECT_EQ (namesOf (g, r.idleNodes), "gate wah");
      } },
    { "LoopsUpstreamAreReportedOnce",
      [] (Graph& g)
      {
          // Two loops: one through mix, split, gate and wah on the way to the output, and one of
          // fuzz and muff apart from it. A single issue is expected for both.
          const auto in = g.node ("input", "in"), mix = g.node ("mix", "mix"), split = g.node ("split", "split"),
                     a = g.node ("fx:gate", "gate"), b = g.node ("fx:wah", "wah"), out = g.node ("output", "out");
          g.wire (in, "out", mix, "a");
          g.wire (mix, "out", split, "in");
          g.wire (split, "a", a, "in");
          g.wire (a, "out", b, "in");
          g.wire (b, "out", mix, "b");
          g.wire (split, "b", out, "in");
          const auto c = g.node ("fx:fuzz", "fuzz"), d = g.node ("fx:muff", "muff");
          g.wire (c, "out", d, "in");
          g.wire (d, "out", c, "in");
      },
      "gate: Feedback loops are not possible: this connection closes a circle", "-",
      [] (Graph&, const CompileResult& r) { EXPECT_TRUE (r.hasCycle); } },
    { "AlignmentOf8191Samples",
      [] (Graph& g)
      {
          // The undelayed branch has to wait for the amp, so the delay equals the amp's latency.
          // 8191 is the largest that is accepted; the next case adds one sample and is refused at
          // the mixer, where the paths meet.
          g.device ("amp").latency = 8191;
          const auto in = g.node ("input", "in"), split = g.node ("split", "split"), amp = g.node ("amp", "amp"),
                     mix = g.node ("mix", "mix"), out = g.node ("output", "out");
          g.wire (in, "out", split, "in");
          g.wire (split, "a", amp, "in");
          g.wire (amp, "out", mix, "a");
          g.wire (split, "b", mix, "b");
          g.wire (mix, "out", out, "in");
      },
      "",
      "inputFold 0/2; process input 0/1; copy 0>1/1; process amp 0/1; delay 1/1 line0 8191; mix mix 0/1 1/1>0; "
      "process output 0/2" },
    { "AlignmentOf8192SamplesIsRefused",
      [] (Graph& g)
      {
          g.device ("amp").latency = 8192;
          const auto in = g.node ("input", "in"), split = g.node ("split", "split"), amp = g.node ("amp", "amp"),
                     mix = g.node ("mix", "mix"), out = g.node ("output", "out");
          g.wire (in, "out", split, "in");
          g.wire (split, "a", amp, "in");
          g.wire (amp, "out", mix, "a");
          g.wire (split, "b", mix, "b");
          g.wire (mix, "out", out, "in");
      },
      "mix: The paths differ too much in latency to be aligned", "-" },
    { "SixAlignments", [] (Graph& g) { nestedSplits (g, 6, 10); }, "", nullptr,
      [] (Graph&, const CompileResult& r)
      {
          // Each of the six mixers needs one delay, and six are still accepted. With seven splits,
          // in the next case, the refusal falls on m1, the outermost mixer.
          int delays = 0;
          for (int i = 0; i < r.plan->stepCount; ++i)
              delays += r.plan->steps[(size_t)i].kind == StepKind::delay ? 1 : 0;
          EXPECT_EQ (delays, 6);
      } },
    { "SeventhAlignmentIsRefused", [] (Graph& g) { nestedSplits (g, 7, 10); },
      "m1: The paths differ too much in latency to be aligned", "-" },
    { "EightParallelPaths", [] (Graph& g) { nestedSplits (g, 8, 0); }, "", nullptr },
    { "NinthPathIsRefused", [] (Graph& g) { nestedSplits (g, 9, 0); }, "s9: Too many parallel paths", "-" },
    { "InstanceIsTruncated",
      [] (Graph& g)
      {
          // Instances are whole copies counted from zero: 1.7 becomes 1, which is amp2, and -1.0
          // ends up at the first gate.
          g.line ({ g.node ("input", "in"), g.node ("amp", "amp", 1.7), g.node ("fx:gate", "gate", -1.0),
                    g.node ("output", "out") });
      },
      "", "inputFold 0/2; process input 0/1; process amp2 0/1; process gate 0/1; copyLR 0; process output 0/2" },
    { "UnavailableDeviceWinsOverSharedDevice",
      [] (Graph& g)
      {
          // Both nodes ask for the same copy, which the pool lacks. Each gets the message about
          // the missing device, and the one about sharing stays out.
          g.line ({ g.node ("input", "in"), g.node ("amp", "first", 5), g.node ("amp", "second", 5),
                    g.node ("output", "out") });
      },
      "first: This device is not available | second: This device is not available", "-" },
    { "SharedDevice",
      [] (Graph& g) {
          // Both nodes stand for copy 0 of the amp. The first keeps it and only the second is
          // reported.
          g.line (
              { g.node ("input", "in"), g.node ("amp", "first"), g.node ("amp", "second"), g.node ("output", "out") });
      },
      "second: Two nodes use the same device", "-" },
    { "NodeWithoutInput",
      [] (Graph& g)
      {
          // The input is left unwired on purpose. The issue belongs to the split, where the path
          // up from the output breaks off, and not to the output, which has a cable.
          g.node ("input", "in");
          const auto split = g.node ("split", "split"), out = g.node ("output", "out");
          g.wire (split, "a", out, "in");
      },
      "split: The input of this node is not connected", "-" },
    { "NoPathFromTheInput",
      [] (Graph& g)
      {
          // A stored cable from a node that no longer exists: every node looks connected.
          ASSERT_TRUE (g.document.loadJson (R"({"schema":"brasko-routing","nodes":[
              {"id":"n1","type":"input","name":"in"},{"id":"n2","type":"output","name":"out"}],
              "edges":[{"from":"n9","fromPort":"out","to":"n2","toPort":"in"}]})"));
      },
      "out: No path leads from the input to the output", "-" },
    { "UnconnectedOutput",
      [] (Graph& g)
      {
          g.node ("input", "in");
          g.node ("output", "out");
      },
      "out: The input of this node is not connected", "-" },
    { "EmptyMixer",
      [] (Graph& g)
      {
          // A mixer with neither input connected has a message of its own, different from that of
          // other unconnected nodes.
          g.node ("input", "in");
          g.line ({ g.node ("mix", "mix"), g.node ("output", "out") });
      },
      "mix: Nothing is connected to this mixer", "-" },
    { "TooManyNodes",
      [] (Graph& g)
      {
          // Input, 40 splits and output make 42 nodes in one row, all on the path, so none can be
          // left out as idle.
          std::vector<juce::String> ids { g.node ("input", "in") };
          for (int i = 0; i < 40; ++i)
              ids.push_back (g.node ("split", "s"));
          ids.push_back (g.node ("output", "out"));
          for (size_t i = 1; i < ids.size(); ++i)
              g.wire (ids[i - 1], i == 1 ? "out" : "a", ids[i], "in");
      },
      "graph: The routing has too many nodes", "-" },
    { "StereoPathIntoTheAmpIsFolded",
      [] (Graph& g)
      {
          // The pan makes the signal stereo and the delay keeps it so. The amp takes mono, hence
          // the monoFold before it and the copyLR before the stereo output.
          g.line ({ g.node ("input", "in"), g.node ("pan", "pan"), g.node ("fx:delay", "delay"), g.node ("amp", "amp"),
                    g.node ("output", "out") });
      },
      "",
      "inputFold 0/2; process input 0/1; pan pan 0/1; process delay 0/2; "
      "monoFold 0/2; process amp 0/1; copyLR 0; process output 0/2" },
};

class RoutingCompile : public ::testing::TestWithParam<CompileCase>
{
};

TEST_P (RoutingCompile, GivesItsIssuesAndSteps)
{
    const auto& c = GetParam();
    Graph graph;
    c.build (graph);
    const auto result = compile (graph.document, graph.access);
    EXPECT_EQ (describeIssues (graph, result), juce::String (c.issues));
    if (c.steps != nullptr && juce::String (c.steps) == "-")
    {
        // A graph with issues yields no plan at all, not a partial one.
        EXPECT_EQ (result.plan, nullptr);
    }
    else
    {
        // An assertion and not an expectation: the lines below and the case's check dereference
        // the plan.
        ASSERT_NE (result.plan, nullptr);
        if (c.steps != nullptr)
        {
            EXPECT_EQ (describePlan (*result.plan), juce::String (c.steps));
        }
        EXPECT_FALSE (result.plan->fadeIn);
    }
    if (c.check != nullptr)
        c.check (graph, result);
}

// The case names become test names, so they must be unique and made of letters and digits. The
// prefix Graphs also keeps this suite apart from the plain RoutingCompile tests below, which use
// another fixture.
INSTANTIATE_TEST_SUITE_P (Graphs, RoutingCompile, ::testing::ValuesIn (compileCases),
                          [] (const auto& test) { return std::string (test.param.name); });
} // namespace

// A walk that called itself for each node would go ten thousand levels deep here and could exhaust
// the stack.
TEST (RoutingCompile, ALineOfTenThousandNodesCompilesWithoutRecursion)
{
    Graph graph;
    // Built as one std::string: appending to a juce::String copies it each time.
    std::string json = R"({"schema":"brasko-routing","version":1,"nextId":1,"nodes":[{"id":"n0","type":"input"})";
    constexpr int count = 10000;
    // Node n0 is the input, n1 to n9999 are splits and n10000 is the output: 10001 nodes joined by
    // 10000 cables.
    for (int i = 1; i < count; ++i)
        json += ",{\"id\":\"n" + std::to_string (i) + "\",\"type\":\"split\"}";
    json += ",{\"id\":\"n" + std::to_string (count) + "\",\"type\":\"output\"}],\"edges\":[";
    json += R"({"from":"n0","fromPort":"out","to":"n1","toPort":"in"})";
    for (int i = 1; i < count; ++i)
        json += ",{\"from\":\"n" + std::to_string (i) + "\",\"fromPort\":\"a\",\"to\":\"n" + std::to_string (i + 1) +
                "\",\"toPort\":\"in\"}";
    json += "]}";
    ASSERT_TRUE (graph.document.loadJson (juce::String (json)));

    const auto result = compile (graph.document, graph.access);
    // The size alone is at fault, so exactly one issue is expected; the assertion also guards the
    // index in the next line.
    ASSERT_EQ (result.issues.size(), 1u);
    EXPECT_EQ (result.issues[0].message, "The routing has too many nodes");
    EXPECT_TRUE (result.idleNodes.isEmpty()); // every node was visited on the way up from the output
    EXPECT_FALSE (result.hasCycle);
}

// Instances count from 0 while ids count from 1 and leave the 1 out: instance 0 of the amp is
// "amp" and instance 1 is "amp2".
TEST (RoutingCompile, ModuleIdsFollowTypeAndInstance)
{
    Graph graph;
    const auto amp = graph.node ("amp", "amp", 1.0), delay = graph.node ("fx:delay", "delay", 1.0),
               split = graph.node ("split", "split");
    EXPECT_EQ (moduleIdFor (graph.document, amp), "amp2");
    EXPECT_EQ (moduleIdFor (graph.document, delay), "delay2");
    // A split has no device behind it, so it gives an empty id, just as an unknown node does.
    EXPECT_EQ (moduleIdFor (graph.document, split), "");
    EXPECT_EQ (moduleIdFor (graph.document, "missing"), "");
    // Only the "fx:" prefix is removed; a hyphen in the rest stays, and a type without the prefix
    // comes back unchanged.
    EXPECT_EQ (moduleKindFor ("fx:vintage-delay"), "vintage-delay");
    EXPECT_EQ (moduleKindFor ("mix"), "mix");

    // All rows use a device of kind "gate", so the type alone decides. Both effect types give
    // "fx:" plus the kind, routing gives the bare kind, and the other named types ignore the kind.
    // The cast value 17 is expected to act like an effect.
    const struct
    {
        ModuleInfo::Type type;
        const char* expected;
    } types[] = { { ModuleInfo::Type::input, "input" },
                  { ModuleInfo::Type::effect, "fx:gate" },
                  { ModuleInfo::Type::amp, "amp" },
                  { ModuleInfo::Type::cab, "cab" },
                  { ModuleInfo::Type::postEffect, "fx:gate" },
                  { ModuleInfo::Type::output, "output" },
                  { ModuleInfo::Type::routing, "gate" },
                  { (ModuleInfo::Type)17, "fx:gate" } };
    for (auto& t : types)
    {
        auto info = ModuleInfo::forCopy ("gate", 0, "Gate", "", t.type);
        EXPECT_EQ (nodeTypeFor (info), t.expected);
    }
}

TEST (RoutingCompile, EdgesDescribeTheirChannels)
{
    // The graph has no output node and would not compile, yet its cables can be described, as an
    // editor needs while a graph is being built.
    Graph graph;
    const auto in = graph.node ("input", "in"), pan = graph.node ("pan", "pan"),
               chorus = graph.node ("fx:chorus", "chorus"), cab = graph.node ("cab", "cab"),
               amp = graph.node ("amp", "amp"), lonely = graph.node ("fx:delay", "delay");
    graph.line ({ in, pan, chorus, cab, amp });
    // Channels are what the source delivers, and folds tells whether the target reduces them to
    // mono. The cables from the delay and from "missing" are not in the document; describeEdge
    // must cope with them and report 0 channels.
    const struct
    {
        Edge edge;
        int channels;
        bool folds;
    } cases[] = {
        { { in, "out", pan, "in" }, 1, false },
        { { cab, "out", amp, "in" }, 2, true },
        { { chorus, "out", cab, "in" }, 2, true }, // the chorus carries what the pan gives it
        { { pan, "out", chorus, "in" }, 2, false },
        { { lonely, "out", amp, "in" }, 0, false }, // nothing reaches the delay
        { { "missing", "out", amp, "in" }, 0, false },
    };
    for (auto& c : cases)
    {
        const auto description = describeEdge (graph.document, graph.access, c.edge);
        EXPECT_EQ (description.channels, c.channels) << c.edge.from;
        EXPECT_EQ (description.foldsToMono, c.folds) << c.edge.from;
    }
}
