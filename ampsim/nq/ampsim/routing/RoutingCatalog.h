#pragma once

#include "nq/ampsim/ModuleInfo.h"

#include "nq/plugins/graph/NodeCatalog.h"

#include <vector>

namespace nq::ampsim::routing
{
/** The routing graph's node types: one per device kind, from the first device of each kind in pool
    order, then "split". */
plugins::graph::NodeCatalog makeCatalog (const std::vector<const ModuleInfo*>& infos);
} // namespace nq::ampsim::routing
