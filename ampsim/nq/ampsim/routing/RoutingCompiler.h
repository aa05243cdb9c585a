#pragma once

#include "nq/ampsim/routing/EdgeDescription.h"
#include "nq/ampsim/routing/ModuleAccess.h"
#include "nq/ampsim/routing/NodeModules.h"
#include "nq/ampsim/routing/RoutingPlan.h"

#include "nq/plugins/graph/GraphDocument.h"

#include <memory>
#include <utility>
#include <vector>

namespace nq::ampsim::routing
{
using plugins::graph::Edge;
using plugins::graph::GraphDocument;
using plugins::graph::Issue;

/** The outcome of one compile: a plan only when no issue was raised. */
struct CompileResult
{
    std::unique_ptr<RoutingPlan> plan;
    std::vector<Issue> issues; // in the order raised
    std::vector<std::pair<Module*, Module*>> cabinetAmps; // (cabinet, the amp before it on its path or none)
    juce::StringArray idleNodes; // nodes no path to the output reaches, in document order
    bool hasCycle = false;
};

/** Turns the routing graph into a flat plan over the main bus and eight scratch buses, reporting every
    problem as an issue. Reads the document only; message thread. */
CompileResult compile (const GraphDocument& document, const ModuleAccess& access);

} // namespace nq::ampsim::routing
