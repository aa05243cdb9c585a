#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace nq::ampsim::test
{
/** A stored routing: nodes "n1", "n2", ... of the given types, in a row from "out" to "in" of the next,
    followed by `extraEdges` more edges from the first node to the second. */
inline juce::String routingText (const std::vector<juce::String>& types, int extraEdges = 0)
{
    juce::Array<juce::var> nodes, edges;
    for (size_t i = 0; i < types.size(); ++i)
    {
        auto* node = new juce::DynamicObject();
        node->setProperty ("id", "n" + juce::String ((int)i + 1));
        node->setProperty ("type", types[i]);
        node->setProperty ("name", types[i]);
        node->setProperty ("x", 10.0 * (double)i);
        node->setProperty ("y", 0.0);
        node->setProperty ("parameters", juce::var (new juce::DynamicObject()));
        nodes.add (juce::var (node));
    }
    const auto edge = [&] (size_t from, size_t to)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("from", "n" + juce::String ((int)from + 1));
        object->setProperty ("fromPort", "out");
        object->setProperty ("to", "n" + juce::String ((int)to + 1));
        object->setProperty ("toPort", "in");
        edges.add (juce::var (object));
    };
    for (size_t i = 1; i < types.size(); ++i)
        edge (i - 1, i);
    for (int i = 0; i < extraEdges && types.size() > 1; ++i)
        edge (0, 1);

    auto* root = new juce::DynamicObject();
    root->setProperty ("schema", "brasko-routing");
    root->setProperty ("version", 1);
    root->setProperty ("id", "oversize");
    root->setProperty ("name", "Oversize");
    root->setProperty ("nextId", (int)types.size() + 1);
    root->setProperty ("nodes", nodes);
    root->setProperty ("edges", edges);
    return juce::JSON::toString (juce::var (root), true);
}

/** "input", `count` nodes of `middle` and "output". */
inline std::vector<juce::String> rowOf (const juce::String& middle, int count)
{
    std::vector<juce::String> types { "input" };
    types.insert (types.end(), (size_t)count, middle);
    types.push_back ("output");
    return types;
}
/** Stored routings larger than any the rig can hold, each beyond another of its counts. */
struct OversizedRouting
{
    const char* name;
    juce::String text;
};

inline std::vector<OversizedRouting> oversizedRoutings()
{
    std::vector<juce::String> everyKind;
    const char* kinds[] = { "fx:gate", "fx:delay", "amp", "cab", "mix", "pan", "split", "fx:reverb" };
    for (int i = 0; i < 600; ++i)
        everyKind.push_back (kinds[i % 8]);
    return {
        { "2000 effects in a row", routingText (rowOf ("fx:gate", 2000)) },
        { "20000 effects in a row", routingText (rowOf ("fx:gate", 20000)) },
        { "600 nodes of eight kinds", routingText (everyKind) },
        { "three amplifiers", routingText (rowOf ("amp", 3)) },
        { "a dense graph: a short chain with 3000 cables", routingText (rowOf ("fx:wah", 1), 3000) },
        { "100 nodes of an unknown kind", routingText (rowOf ("fx:unknown", 100)) },
    };
}
} // namespace nq::ampsim::test
