#pragma once

#include "nq/ampsim/amp/AmpModel.h"

#include "nq/graph/NodeCatalog.h"

namespace nq::plugins::graph
{
class GraphDocument;
}

// Kept apart from the compilers so that a program can link compilers of its own beside these.
namespace nq::ampsim::circuit
{
/** The Amp Builder's node types; it offers none yet. */
const plugins::graph::NodeCatalog& catalog();

/** Clears the document and fills it with the blocks of the model's channel (the last channel for
    a larger index, the first for a negative one). Without block types it stays empty. */
void buildFromModel (plugins::graph::GraphDocument& document, const AmpModel& model, int channel);
} // namespace nq::ampsim::circuit

namespace nq::ampsim::pedal
{
/** The Effect Builder's node types; it offers none yet. */
const plugins::graph::NodeCatalog& catalog();

/** Clears the document and fills it with the pedal template; without block types it stays empty. */
void buildTemplate (plugins::graph::GraphDocument& document, int templateIndex);
} // namespace nq::ampsim::pedal
