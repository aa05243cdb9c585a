#pragma once

#include "nq/plugins/graph/GraphDocument.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace nq::ampsim::builders
{
/**
    One node's values as the compilers read them: a known parameter clamped into its range as
    setParameter clamps (the minimum wins over crossed bounds) and its default in place of a number
    that is not finite, since a document read from a file holds its values as stored. Unknown
    parameters read as stored (0 when not finite). The node's tree is found once by the caller, so a
    large document is compiled without a search per value.
*/
class NodeValues
{
public:
    NodeValues (const plugins::graph::GraphDocument& document, const juce::ValueTree& nodeTree)
        : parameters (nodeTree.getChildWithName ("Parameters")),
          type (nodeTree.isValid() ? document.getCatalog().find (nodeTree["type"].toString()) : nullptr)
    {
    }

    double get (const juce::String& parameterId) const
    {
        const auto* spec = type != nullptr ? type->findParameter (parameterId) : nullptr;
        const double stored = parameters.hasProperty (parameterId) ? static_cast<double> (parameters[parameterId])
                              : spec != nullptr                    ? spec->defaultValue
                                                                   : 0.0;
        if (spec == nullptr)
            return std::isfinite (stored) ? stored : 0.0;
        const double value = std::isfinite (stored) ? stored : spec->defaultValue;
        return value < spec->minimum ? spec->minimum : std::min (spec->maximum, value);
    }

    /** A clamped choice rounded to its index. */
    int choice (const juce::String& parameterId) const { return static_cast<int> (std::lround (get (parameterId))); }

private:
    juce::ValueTree parameters;
    const plugins::graph::NodeType* type;
};

/** Every node's tree by id, the first of a repeated id as the document's own lookups find it. */
inline std::map<juce::String, juce::ValueTree> nodeTreesById (const plugins::graph::GraphDocument& document)
{
    std::map<juce::String, juce::ValueTree> trees;
    for (const auto& node : document.nodes())
        trees.emplace (node["id"].toString(), node);
    return trees;
}

/** One value of one node, for a single look (summaries); compilers use NodeValues. */
inline double clampedParameter (const plugins::graph::GraphDocument& document, const juce::String& nodeId,
                                const juce::String& parameterId)
{
    return NodeValues (document, document.findNodeTree (nodeId)).get (parameterId);
}

inline int clampedChoice (const plugins::graph::GraphDocument& document, const juce::String& nodeId,
                          const juce::String& parameterId)
{
    return NodeValues (document, document.findNodeTree (nodeId)).choice (parameterId);
}
} // namespace nq::ampsim::builders
