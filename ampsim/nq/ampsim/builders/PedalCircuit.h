#pragma once

#include "nq/plugins/graph/GraphDocument.h"
#include "nq/plugins/graph/NodeCatalog.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    The Effect Builder: a pedal drawn as a chain of blocks in an "nq.pedal-circuit" document, its ten
    templates and its checks (compile is declared with the rig's builders in CircuitBuilders.h).
    The catalogue is built once, thread-safely, and read-only afterwards; everything else runs on
    the message thread.
*/
namespace nq::ampsim::pedal
{
using plugins::graph::GraphDocument;
using plugins::graph::Issue;

/** The sixteen block types in palette order. */
const plugins::graph::NodeCatalog& catalog();

/** The enclosure colour of an output node's colour choice, the index clamped to 0..7. */
juce::Colour enclosureColour (int index);

/** The node's labelled values, one "label value" line each; "" for none. */
juce::String describeNode (const GraphDocument& document, const juce::String& nodeId);

/** The ten template names, translated now. */
juce::StringArray templateNames();

/** Replaces the document with a template; indexes outside 0..8 build the last one (unnamed unless 9).
    The undo history ends empty. */
void buildTemplate (GraphDocument& document, int index);

/** Every finding, in a fixed order; empty when the pedal can play. Messages in the current language. */
std::vector<Issue> validate (const GraphDocument& document);
} // namespace nq::ampsim::pedal
