#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace nq::plugins::graph
{
/** One port of a node type. */
struct PortSpec
{
    juce::String id; // used in edges ("in", "out", ...)
    juce::String name; // display label, translated when the catalogue is built
    bool input = false; // true for an input port
};

/** One parameter of a node type. */
struct ParameterSpec
{
    juce::String id; // key of the value in a node's "Parameters"
    juce::String name; // translated display label
    juce::String unit; // appended to formatted values; "" for unitless values
    double minimum = 0.0;
    double maximum = 1.0;
    double defaultValue = 0.0;
    bool logarithmic = false; // the inspector skews its slider around the geometric middle
    juce::StringArray choices; // choice names (value = 0-based index); empty for a number
    bool expert = false; // shown only in the inspector's expert mode
    juce::String shortLabel; // label in the node's summary line; empty keeps it out of the summary
};

/** One kind of node a domain offers. */
struct NodeType
{
    juce::String id; // stored in each node's "type"
    juce::String name; // translated; also the name a new node gets
    juce::String category; // palette heading
    juce::String description; // one sentence; the palette tooltip
    juce::String icon; // asset id of the node icon, may be empty
    std::vector<PortSpec> ports; // drawing order
    std::vector<ParameterSpec> parameters; // order of a new node's values
    std::int32_t maxCount = -1; // most nodes of this type in one document; negative is unlimited

    /** The first port with this id, or none. */
    const PortSpec* findPort (const juce::String& portId) const;
    /** The first parameter with this id, or none. */
    const ParameterSpec* findParameter (const juce::String& parameterId) const;
};

/** The node types one domain offers, in the order they were added. Documents and views refer to a
    catalogue and must not outlive it. */
class NodeCatalog
{
public:
    /** Appends a type; a repeated id is not checked. */
    void add (NodeType type);
    /** The first type with this id, or none. */
    const NodeType* find (const juce::String& typeId) const;
    const std::vector<NodeType>& getTypes() const noexcept { return types; }
    /** The distinct categories in order of first appearance. */
    juce::StringArray getCategories() const;
    /** The most nodes of all types together in one document; negative is unlimited. */
    void setMaxNodes (std::int32_t most) noexcept { maxNodes = most; }
    std::int32_t getMaxNodes() const noexcept { return maxNodes; }

private:
    std::vector<NodeType> types;
    std::int32_t maxNodes = -1;
};
} // namespace nq::plugins::graph
