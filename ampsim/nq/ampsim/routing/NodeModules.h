#pragma once

#include "nq/ampsim/ModuleInfo.h"

#include "nq/plugins/graph/GraphDocument.h"

namespace nq::ampsim::routing
{
using plugins::graph::GraphDocument;

/** The node type that stands for a module: "input", "amp", "cab", "output", "mix"/"pan", or "fx:" + kind. */
juce::String nodeTypeFor (const ModuleInfo& info);
/** The module kind a node type asks for; "" for a split. */
juce::String moduleKindFor (const juce::String& type);
/** The module id a node stands for: its kind, plus the copy number from its "instance"; "" for a split. */
juce::String moduleIdFor (const GraphDocument& document, const juce::String& nodeId);

/** The module id of a kind's copy: the kind for the first, then the copy number counted from 1. */
juce::String moduleIdOf (const juce::String& kind, double instance);
} // namespace nq::ampsim::routing
