// Which module a routing node stands for, and which node type a module gets.
#include "nq/ampsim/routing/NodeModules.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim::routing
{
juce::String moduleIdOf (const juce::String& kind, double instance)
{
    if (kind.isEmpty())
        return {};
    // Truncated towards zero; a NaN or anything below 1 is the first copy.
    const auto n = std::isfinite (instance) ? static_cast<long long> (std::max (-1.0, std::min (instance, 1.0e9))) : 0;
    return n <= 0 ? kind : kind + juce::String (n + 1);
}

juce::String nodeTypeFor (const ModuleInfo& info)
{
    // Copies of one kind share a node type, and the node's "instance" tells them apart.
    const auto key = info.kind.isNotEmpty() ? info.kind : info.id;
    switch (info.type)
    {
        case ModuleInfo::Type::input: return "input";
        case ModuleInfo::Type::amp: return "amp";
        case ModuleInfo::Type::cab: return "cab";
        case ModuleInfo::Type::output: return "output";
        case ModuleInfo::Type::routing: return key;
        case ModuleInfo::Type::effect:
        case ModuleInfo::Type::postEffect:
        default: return "fx:" + key;
    }
}

// Undoes the prefix from `nodeTypeFor`: "fx:delay" becomes "delay", while "amp" is its own kind.
juce::String moduleKindFor (const juce::String& type)
{
    if (type == "split")
        return {};
    if (type.startsWith ("fx:"))
        return type.fromFirstOccurrenceOf ("fx:", false, false);
    return type;
}

juce::String moduleIdFor (const GraphDocument& document, const juce::String& nodeId)
{
    // An unknown node gives the same empty id as a split.
    const auto node = document.findNode (nodeId);
    if (!node)
        return {};
    return moduleIdOf (moduleKindFor (node->type), document.getParameter (nodeId, "instance"));
}
} // namespace nq::ampsim::routing
