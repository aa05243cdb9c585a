#pragma once

#include "nq/ampsim/routing/ModuleAccess.h"

#include "nq/plugins/graph/GraphDocument.h"

namespace nq::ampsim::routing
{
using plugins::graph::Edge;
using plugins::graph::GraphDocument;

/** How many channels an edge carries (0 unknown, 1 mono, 2 stereo) and whether it is folded to mono. */
struct EdgeDescription
{
    int channels = 0;
    bool foldsToMono = false;
};

/** The channels an edge carries, for colouring and marking cables; message thread. */
EdgeDescription describeEdge (const GraphDocument& document, const ModuleAccess& access, const Edge& edge);
} // namespace nq::ampsim::routing
