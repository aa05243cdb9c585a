/*
 * Builds the set of node types that the routing graph can use from the module descriptions passed
 * in. One instance parameter and two ports are prepared first and shared by the types; the loop
 * then derives category, ports and count limit from each module's kind. Split is added by hand at
 * the end. The port ids must stay equal to the literals the planner in RoutingCompiler.cpp looks
 * up ("in", "a", "b", "out"), or its edge searches find nothing.
 */
#include "nq/ampsim/routing/RoutingCatalog.h"

#include "nq/ampsim/routing/RoutingCompiler.h"

namespace nq::ampsim::routing
{
using plugins::graph::NodeType;
using plugins::graph::ParameterSpec;
using plugins::graph::PortSpec;

plugins::graph::NodeCatalog makeCatalog (const std::vector<const ModuleInfo*>& infos)
{
    // The values 0 to 3 tell up to four nodes of one type apart; the compiler joins this number
    // with the module kind to form the id of the device.
    ParameterSpec instance;
    instance.id = "instance";
    instance.name = juce::translate ("Instance");
    instance.minimum = 0.0;
    instance.maximum = 3.0;
    instance.defaultValue = 0.0;
    instance.expert = true;
    const PortSpec in { "in", juce::translate ("In"), true };
    const PortSpec out { "out", juce::translate ("Out"), false };

    plugins::graph::NodeCatalog catalog;
    for (const auto* info : infos)
    {
        NodeType type;
        type.id = nodeTypeFor (*info);
        type.name = info->name;
        type.description = info->description;
        type.parameters = { instance };
        switch (info->type)
        {
            case ModuleInfo::Type::input:
                type.category = juce::translate ("Routing");
                type.ports = { out };
                type.maxCount = 1;
                break;
            case ModuleInfo::Type::effect:
            case ModuleInfo::Type::postEffect:
                type.category = juce::translate ("Effects");
                type.ports = { in, out };
                type.maxCount = 2;
                break;
            case ModuleInfo::Type::amp:
            case ModuleInfo::Type::cab:
                type.category = juce::translate ("Amp and cab");
                type.ports = { in, out };
                type.maxCount = 2;
                break;
            case ModuleInfo::Type::output:
                type.category = juce::translate ("Routing");
                type.ports = { in };
                type.maxCount = 1;
                break;
            case ModuleInfo::Type::routing:
                type.category = juce::translate ("Routing");
                // Told apart by id because mix has two inputs, while the other routing types have
                // one.
                if (type.id == "mix")
                {
                    type.ports = { { "a", "A", true }, { "b", "B", true }, out };
                    type.maxCount = 3;
                }
                else
                {
                    type.ports = { in, out };
                    type.maxCount = 4;
                }
                break;
            // Such a type is still added below, but with no category and no ports.
            default: type.maxCount = -1; break;
        }
        catalog.add (std::move (type));
    }

    // No module stands behind a split: bindDevices skips it and planning emits at most a bus copy,
    // so it gets no instance parameter.
    NodeType split;
    split.id = "split";
    split.name = juce::translate ("Split");
    split.category = juce::translate ("Routing");
    split.description = juce::translate ("Sends one signal into two paths");
    split.ports = { in, { "a", "A", false }, { "b", "B", false } };
    split.maxCount = 4;
    catalog.add (std::move (split));
    return catalog;
}
} // namespace nq::ampsim::routing
