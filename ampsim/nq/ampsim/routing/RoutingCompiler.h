#pragma once

#include "nq/ampsim/ModuleInfo.h"
#include "nq/ampsim/routing/RoutingPlan.h"

#include "nq/graph/GraphDocument.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace nq::ampsim::routing
{
using plugins::graph::Edge;
using plugins::graph::GraphDocument;
using plugins::graph::Issue;

/** What the caller lends compile: the module pool's lookups. */
struct ModuleAccess
{
    std::function<Module*(const juce::String& moduleId)> findModule; // none when the pool has no such id
    std::function<std::atomic<float>*(const Module&)> bypassFor; // none for modules without a bypass
    std::function<bool (const Module&)> isStereo; // stereo flag set or type postEffect
};

/** The outcome of one compile: a plan only when no issue was raised. */
struct CompileResult
{
    std::unique_ptr<RoutingPlan> plan;
    std::vector<Issue> issues; // in the order raised
    std::vector<std::pair<Module*, Module*>> cabinetAmps; // (cabinet, the amp before it on its path or none)
    juce::StringArray idleNodes; // nodes no path to the output reaches, in document order
    bool hasCycle = false;
};

/** How many channels an edge carries (0 unknown, 1 mono, 2 stereo) and whether it is folded to mono. */
struct EdgeDescription
{
    int channels = 0;
    bool foldsToMono = false;
};

/** The node type that stands for a module: "input", "amp", "cab", "output", "mix"/"pan", or "fx:" + kind. */
juce::String nodeTypeFor (const ModuleInfo& info);
/** The module kind a node type asks for; "" for a split. */
juce::String moduleKindFor (const juce::String& type);
/** The module id a node stands for: its kind, plus the copy number from its "instance"; "" for a split. */
juce::String moduleIdFor (const GraphDocument& document, const juce::String& nodeId);

/** Turns the routing graph into a flat plan over the main bus and eight scratch buses, reporting every
    problem as an issue. Reads the document only; message thread. */
CompileResult compile (const GraphDocument& document, const ModuleAccess& access);

/** The channels an edge carries, for colouring and marking cables; message thread. */
EdgeDescription describeEdge (const GraphDocument& document, const ModuleAccess& access, const Edge& edge);
} // namespace nq::ampsim::routing
