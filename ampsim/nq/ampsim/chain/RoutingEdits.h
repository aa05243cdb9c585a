#pragma once

#include "nq/ampsim/chain/RigChain.h"

namespace nq::ampsim::routingedits
{
/** Puts a second amplifier (and cabinet) in parallel to the first behind a split and into a mixer, as
    one undo step. 0 done (the new node id written), 1 there are two amplifiers already, 2 no amplifier,
    a node could not be added, or the result loops (taken back, id cleared). */
int addSecondAmp (RigChain& chain, juce::String& newAmpNodeId);

/** Takes every edge off the node; with exactly one in and one out, closes the path behind it. */
void detach (plugins::graph::GraphDocument& document, const juce::String& nodeId);

/** Puts the node into the edge through its type's first input and first output port. */
bool insertOnEdge (plugins::graph::GraphDocument& document, const juce::String& nodeId,
                   const plugins::graph::Edge& edge);

/** Runs the node in parallel with a dry path, as one undo step. 0 done, 1 refused (not exactly one
    edge in and one out, or no split or mixer free), 2 the result loops (taken back). */
int wrapParallel (RigChain& chain, const juce::String& nodeId);
} // namespace nq::ampsim::routingedits
