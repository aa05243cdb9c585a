/*
 * Each namespace hands out one default-constructed catalogue, built on the first call and shared
 * by reference afterwards, while the document makers just clear the document and ignore their
 * other arguments.
 */
#include "nq/ampsim/pedals/CircuitCatalogs.h"

#include "nq/graph/GraphDocument.h"

namespace nq::ampsim::circuit
{
const plugins::graph::NodeCatalog& catalog()
{
    static const plugins::graph::NodeCatalog types;
    return types;
}

void buildFromModel (plugins::graph::GraphDocument& document, const AmpModel&, int)
{
    document.clear();
}
} // namespace nq::ampsim::circuit

namespace nq::ampsim::pedal
{
const plugins::graph::NodeCatalog& catalog()
{
    static const plugins::graph::NodeCatalog types;
    return types;
}

void buildTemplate (plugins::graph::GraphDocument& document, int)
{
    document.clear();
}
} // namespace nq::ampsim::pedal
