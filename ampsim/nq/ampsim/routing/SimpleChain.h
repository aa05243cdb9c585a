#pragma once

#include "nq/plugins/graph/GraphDocument.h"

#include <optional>

namespace nq::ampsim::routing
{
/** The rig in its simple form: stomp kinds before the amp and cab, post kinds after, in signal order. */
struct SimpleChain
{
    juce::StringArray stomps;
    juce::StringArray post;
};

/** Replaces the document with input, stomps, amp, cab, post, output in one line; kinds the document
    refuses are left out and their neighbours joined. Clears the undo history. */
void buildSimpleChain (plugins::graph::GraphDocument& document, const juce::StringArray& stomps,
                       const juce::StringArray& post);

/** The simple form of the graph, present only when it is exactly one line of first devices. */
std::optional<SimpleChain> asSimpleChain (const plugins::graph::GraphDocument& document);

/** Lays the graph out in columns along the signal flow; moves nodes only (undoable). */
void arrange (plugins::graph::GraphDocument& document);
} // namespace nq::ampsim::routing
