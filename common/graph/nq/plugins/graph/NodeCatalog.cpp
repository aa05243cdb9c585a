/*
 * Ids are looked up by linear scan, the first match wins, and a miss gives nullptr.
 */
#include "nq/plugins/graph/NodeCatalog.h"

namespace nq::plugins::graph
{
const PortSpec* NodeType::findPort (const juce::String& portId) const
{
    for (auto& port : ports)
        if (port.id == portId)
            return &port;
    return nullptr;
}

const ParameterSpec* NodeType::findParameter (const juce::String& parameterId) const
{
    for (auto& parameter : parameters)
        if (parameter.id == parameterId)
            return &parameter;
    return nullptr;
}

// Growing the vector can move every stored type, so a pointer from find or a reference into
// getTypes taken earlier must not be used after another add.
void NodeCatalog::add (NodeType type) { types.push_back (std::move (type)); }

const NodeType* NodeCatalog::find (const juce::String& typeId) const
{
    for (auto& type : types)
        if (type.id == typeId)
            return &type;
    return nullptr;
}

juce::StringArray NodeCatalog::getCategories() const
{
    juce::StringArray categories;
    for (auto& type : types)
        if (!categories.contains (type.category))
            categories.add (type.category);
    return categories;
}
} // namespace nq::plugins::graph
