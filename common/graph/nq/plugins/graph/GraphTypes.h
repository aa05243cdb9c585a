#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace nq::plugins::graph
{
/** A value snapshot of one node. */
struct NodeInfo
{
    juce::String id;
    juce::String type;
    juce::String name;
    juce::Point<float> position; // board pixels
};

/** One connection: from an output port of `from` to an input port of `to`. */
struct Edge
{
    juce::String from;
    juce::String fromPort;
    juce::String to;
    juce::String toPort;

    bool operator== (const Edge&) const = default;
};

/** One finding of a domain validator; an empty node id concerns the whole graph. */
struct Issue
{
    juce::String nodeId;
    juce::String message; // translated
};

/** The walk of traceChain: the nodes in walking order and what the walk met. */
struct ChainTrace
{
    std::vector<NodeInfo> nodes;
    bool complete = false; // reached a node of the to-type
    bool branched = false; // some node had more than one outgoing edge
    bool looped = false; // the walk came back to a visited node
};
} // namespace nq::plugins::graph
