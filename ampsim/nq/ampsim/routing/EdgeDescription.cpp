// The channels a cable of the routing carries, for colouring and marking it.
#include "nq/ampsim/routing/EdgeDescription.h"

#include "nq/ampsim/routing/NodeModules.h"

#include <algorithm>

namespace nq::ampsim::routing
{
namespace
{
// Ends the walk when cables form a loop; the channel count then stays 0, unknown.
constexpr int maxEdgeDescriptionDepth = 40;

// Asked about both ends of a cable. `describeEdge` tests for a cab before asking about the source,
// since a cab takes mono but gives out two channels.
bool wantsMono (const GraphDocument& document, const ModuleAccess& access, const plugins::graph::NodeInfo& node)
{
    if (node.type == "amp" || node.type == "cab")
        return true;
    if (!node.type.startsWith ("fx:"))
        return false;
    // A module that cannot be found, or a missing lookup, counts as mono.
    auto* module = access.findModule != nullptr ? access.findModule (moduleIdFor (document, node.id)) : nullptr;
    return module == nullptr || access.isStereo == nullptr || !access.isStereo (*module);
}
} // namespace

// Walks upstream until a node settles the count. For a cable from a stereo effect fed by a cab,
// the first pass moves on to the cab and the second gives 2; if the cable ends at an amp, it is
// also marked as folded.
EdgeDescription describeEdge (const GraphDocument& document, const ModuleAccess& access, const Edge& edge)
{
    EdgeDescription description;
    const auto edges = document.getEdges();
    auto nodeId = edge.from;
    for (int depth = 0; depth < maxEdgeDescriptionDepth; ++depth)
    {
        const auto node = document.findNode (nodeId);
        if (!node)
            break;
        if (node->type == "input" || node->type == "amp")
            description.channels = 1;
        else if (node->type == "cab" || node->type == "mix" || node->type == "pan")
            description.channels = 2;
        else if (wantsMono (document, access, *node))
            description.channels = 1;
        else
        {
            // A stereo device carries whatever reaches it: follow the first cable into it.
            const auto into = std::find_if (edges.begin(), edges.end(), [&] (const Edge& e) { return e.to == nodeId; });
            if (into == edges.end())
                break;
            nodeId = into->from;
            continue;
        }
        break;
    }
    // A mono cable has nothing to fold.
    if (description.channels == 2)
        if (const auto target = document.findNode (edge.to))
            description.foldsToMono = wantsMono (document, access, *target);
    return description;
}
} // namespace nq::ampsim::routing
