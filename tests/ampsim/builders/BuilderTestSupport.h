#pragma once

#include "nq/ampsim/builders/AmpCircuit.h"
#include "nq/ampsim/builders/PedalCircuit.h"

#include <map>
#include <memory>
#include <ostream>

namespace juce
{
inline void PrintTo (const StringArray& array, std::ostream* os) { *os << "[" << array.joinIntoString (" | ") << "]"; }
inline void PrintTo (const String& text, std::ostream* os) { *os << '"' << text << '"'; }
} // namespace juce

namespace nq::ampsim::test
{
/** The catalogue's types without maximum counts, for documents as a foreign writer may make them. */
inline const plugins::graph::NodeCatalog& unboundedCatalogOf (const plugins::graph::NodeCatalog& catalog)
{
    static std::map<const plugins::graph::NodeCatalog*, std::unique_ptr<plugins::graph::NodeCatalog>> copies;
    auto& copy = copies[&catalog];
    if (copy == nullptr)
    {
        copy = std::make_unique<plugins::graph::NodeCatalog>();
        for (auto type : catalog.getTypes())
        {
            type.maxCount = -1;
            copy->add (type);
        }
    }
    return *copy;
}

/** A builder document with its own undo manager. */
struct BuilderDocument
{
    explicit BuilderDocument (bool amp = true, bool unbounded = false)
        : document (amp ? "nq.amp-circuit" : "nq.pedal-circuit", catalogFor (amp, unbounded), &undo)
    {
    }

    static const plugins::graph::NodeCatalog& catalogFor (bool amp, bool unbounded)
    {
        const auto& catalog = amp ? circuit::catalog() : pedal::catalog();
        return unbounded ? unboundedCatalogOf (catalog) : catalog;
    }

    /** Adds the types in order, one below the other, each fed by the one before; returns the ids. */
    juce::StringArray chainOf (const juce::StringArray& types)
    {
        juce::StringArray ids;
        for (const auto& type : types)
        {
            const auto id = document.addNode (type, { 60.0f, 30.0f + 120.0f * (float)ids.size() });
            if (!ids.isEmpty())
                document.connect ({ ids[ids.size() - 1], "out", id, "in" });
            ids.add (id);
        }
        return ids;
    }

    juce::StringArray chainTypes() const
    {
        juce::StringArray types;
        for (const auto& node : circuit::chain (document))
            types.add (node.type);
        return types;
    }

    juce::UndoManager undo;
    plugins::graph::GraphDocument document;
};

inline juce::StringArray messagesOf (const std::vector<plugins::graph::Issue>& issues)
{
    juce::StringArray messages;
    for (const auto& issue : issues)
        messages.add (issue.message);
    return messages;
}

/** "node id: message" per issue, so a table can check both. */
inline juce::StringArray issueLines (const std::vector<plugins::graph::Issue>& issues)
{
    juce::StringArray lines;
    for (const auto& issue : issues)
        lines.add (issue.nodeId + ": " + issue.message);
    return lines;
}
} // namespace nq::ampsim::test
