/*
 * Converts a graph document between its live ValueTree and JSON text. Loading and checking share
 * parseDocument, which tests size, nesting, schema, version and node counts before anything is
 * built. loadJson then assembles a complete separate tree and copies it into the live one as its
 * last step, so a refused file leaves the document untouched.
 */
#include "nq/graph/GraphDocument.h"

#include "nq/core/GuardedRead.h"
#include "nq/plugins/i18n/Format.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace nq::plugins::graph
{
namespace
{
// Documents are a few hundred nodes at most; anything far larger is not one of ours.
constexpr int maxJsonBytes = 16 * 1024 * 1024;

// Keeps infinities and NaN out of the node positions. A missing coordinate is a void var, which
// converts to 0 as well.
double finiteOrZero (const juce::var& value)
{
    const auto number = static_cast<double> (value);
    return std::isfinite (number) ? number : 0.0;
}

/** The number after an id's first character ("n12" gives 12); anything else counts 0. */
juce::int64 idNumber (const juce::String& id)
{
    const auto digits = id.substring (1);
    // Fifteen digits stay far below the int64 limit, so the "+ 1" in loadJson cannot overflow. "n"
    // and "n1x" both give 0 and so do not influence the next id.
    if (digits.isEmpty() || !digits.containsOnly ("0123456789") || digits.length() > 15)
        return 0;
    return digits.getLargeIntValue();
}
} // namespace

juce::String GraphDocument::toJson() const
{
    auto* root = new juce::DynamicObject();
    // The var takes a reference to the counted object at once, so it is released on every way out.
    // The nested objects below are wrapped in the same way.
    juce::var rootVar (root);
    root->setProperty ("schema", schema);
    // parseDocument refuses anything above this number; a new format version has to be raised in
    // both places and in loadJson.
    root->setProperty ("version", 1);
    root->setProperty ("id", getId());
    root->setProperty ("name", getName());
    root->setProperty ("nextId", tree["nextId"]);

    juce::Array<juce::var> nodeArray;
    for (const auto& node : nodes())
    {
        auto* object = new juce::DynamicObject();
        juce::var objectVar (object);
        for (const char* key : { "id", "type", "name", "x", "y" })
            object->setProperty (key, node[key]);
        auto* parameters = new juce::DynamicObject();
        juce::var parametersVar (parameters);
        const auto parameterTree = node.getChildWithName ("Parameters");
        for (int i = 0; i < parameterTree.getNumProperties(); ++i)
        {
            const auto name = parameterTree.getPropertyName (i);
            parameters->setProperty (name, parameterTree[name]);
        }
        object->setProperty ("parameters", parametersVar);
        nodeArray.add (objectVar);
    }
    root->setProperty ("nodes", nodeArray);

    juce::Array<juce::var> edgeArray;
    for (const auto& edge : edges())
    {
        auto* object = new juce::DynamicObject();
        juce::var objectVar (object);
        for (const char* key : { "from", "fromPort", "to", "toPort" })
            object->setProperty (key, edge[key]);
        edgeArray.add (objectVar);
    }
    root->setProperty ("edges", edgeArray);
    // The false asks for output over several lines, and 15 is the maximum number of decimal places
    // for doubles.
    return juce::JSON::toString (rootVar, false, 15);
}

// Goes through the same gate as loadJson and drops the parsed result, so a file accepted here is
// not refused there as long as the catalogue stays the same.
core::Result<void> GraphDocument::checkJson (const juce::String& json) const
{
    if (const auto parsed = parseDocument (json); !parsed)
        return std::unexpected (parsed.error());
    return {};
}

core::Result<juce::var> GraphDocument::parseDocument (const juce::String& json) const
{
    const auto noObject = []
    {
        return core::fail (core::ErrorCode::invalidRequest,
                           juce::translate ("The file is not a valid circuit (no JSON object)").toStdString());
    };
    // The framework's parser recurses per level: bound size and nesting before it runs.
    const auto utf8 = json.toStdString();
    // The limit counts UTF-8 bytes, not characters. A text that nests too deeply gets the same
    // message as one that is no JSON object.
    if (utf8.size() > (size_t)maxJsonBytes || !core::checkJsonNesting (utf8, core::maxStoredNesting, "Graph"))
        return noObject();

    juce::var parsed;
    // An array counts as an object to the framework's var; only a real JSON object will do.
    if (juce::JSON::parse (json, parsed).failed() || parsed.isArray() || parsed.getDynamicObject() == nullptr)
        return noObject();

    // The schema is tested before the version, since a version number means nothing in a file of
    // another kind.
    const auto foundSchema = parsed["schema"].toString();
    if (foundSchema != schema)
        return core::fail (core::ErrorCode::invalidRequest,
                           i18n::format (juce::translate ("The file is a {found}, expected {expected}"),
                                         { { "found", foundSchema }, { "expected", schema } })
                               .toStdString());
    // A missing version converts to 0 and is accepted.
    if (static_cast<juce::int64> (parsed["version"]) > 1)
        return core::fail (
            core::ErrorCode::invalidRequest,
            juce::translate ("The circuit was saved by a newer version of the program; please update").toStdString());
    if (auto counted = checkCounts (parsed); !counted)
        return std::unexpected (counted.error());
    return parsed;
}

// Holds the document to the catalogue's limits per node type, where a negative maxCount means no
// limit. The totals can only be bounded when every type is.
core::Result<void> GraphDocument::checkCounts (const juce::var& parsed) const
{
    const auto tooMany = [] (const char* text)
    {
        return core::fail (core::ErrorCode::unsupportedContent, juce::translate (text).toStdString());
    };
    // Totals first: a document far beyond them is refused without looking at its nodes one by one.
    const auto& types = catalog.getTypes();
    const auto bounded = [] (const NodeType& t)
    { return t.maxCount >= 0; };
    // all_of is true for an empty range, so without the first test an empty catalogue would give
    // limits of 0 and refuse any document that has nodes.
    const bool allBounded = !types.empty() && std::all_of (types.begin(), types.end(), bounded);
    const auto* nodeArray = parsed["nodes"].getArray();
    const auto* edgeArray = parsed["edges"].getArray();
    // A missing list, or a value that is not an array, counts as empty.
    const auto nodeCount = nodeArray != nullptr ? (size_t)nodeArray->size() : 0;
    const auto edgeCount = edgeArray != nullptr ? (size_t)edgeArray->size() : 0;
    if (allBounded)
    {
        size_t nodeLimit = 0, edgeLimit = 0;
        for (const auto& type : types)
        {
            nodeLimit += (size_t)type.maxCount;
            // Allows one connection per input port: a type with maxCount 3 and two inputs adds 3
            // to the node limit and 6 to the edge limit.
            edgeLimit += (size_t)type.maxCount * (size_t)std::count_if (type.ports.begin(), type.ports.end(), [] (const PortSpec& p)
                                                                        { return p.input; });
        }
        if (nodeCount > nodeLimit)
            return tooMany ("The file holds more nodes than allowed");
        if (edgeCount > edgeLimit)
            return tooMany ("The file holds more connections than allowed");
    }

    // With no bounded type, which includes an empty catalogue, there is nothing to count per type.
    if (nodeArray == nullptr || std::none_of (types.begin(), types.end(), bounded))
        return {};
    std::map<juce::String, int> perType;
    for (const auto& element : *nodeArray)
    {
        const auto typeId = element["type"].toString();
        const auto* type = catalog.find (typeId);
        // The count only goes up for known, bounded types; unknown ones are passed over here. With
        // maxCount 2, the third node of that type is the one that fails.
        if (type != nullptr && type->maxCount >= 0 && ++perType[typeId] > type->maxCount)
            return tooMany ("The file holds more nodes than allowed");
    }
    return {};
}

core::Result<void> GraphDocument::loadJson (const juce::String& json)
{
    const auto document = parseDocument (json);
    if (!document)
        return std::unexpected (document.error());
    const auto& parsed = *document;

    // Built apart from the live tree and without an undo manager, so neither listeners nor the
    // undo history see a half-loaded document.
    juce::ValueTree fresh ("Graph");
    fresh.setProperty ("schema", schema, nullptr);
    fresh.setProperty ("version", 1, nullptr);
    const auto fileId = parsed["id"].toString();
    // A file without an id gets a fresh one, so the loaded document can still be told apart from
    // others.
    fresh.setProperty ("id", fileId.isNotEmpty() ? fileId : juce::Uuid().toDashedString(), nullptr);
    fresh.setProperty ("name", parsed["name"].toString(), nullptr);
    fresh.setProperty ("nextId", 1, nullptr);

    juce::ValueTree nodeList ("Nodes");
    juce::int64 largestId = 0;
    if (const auto* array = parsed["nodes"].getArray())
        for (const auto& element : *array)
        {
            juce::ValueTree node ("Node");
            const auto id = element["id"].toString();
            node.setProperty ("id", id, nullptr);
            node.setProperty ("type", element["type"].toString(), nullptr);
            node.setProperty ("name", element["name"].toString(), nullptr);
            node.setProperty ("x", finiteOrZero (element["x"]), nullptr);
            node.setProperty ("y", finiteOrZero (element["y"]), nullptr);
            largestId = std::max (largestId, idNumber (id));

            juce::ValueTree parameters ("Parameters");
            // Values that are not finite are skipped here, which lets the defaults below take
            // their place.
            if (auto* object = element["parameters"].getDynamicObject())
                for (const auto& property : object->getProperties())
                    if (const auto number = static_cast<double> (property.value); std::isfinite (number))
                        parameters.setProperty (property.name, number, nullptr);
            // Runs after the file's own values so that it fills only the gaps. A node of unknown
            // type keeps what the file gave it and gets no defaults.
            if (const auto* type = catalog.find (element["type"].toString()))
                for (auto& spec : type->parameters)
                    if (!parameters.hasProperty (spec.id))
                        parameters.setProperty (spec.id, spec.defaultValue, nullptr);
            node.appendChild (parameters, nullptr);
            nodeList.appendChild (node, nullptr);
        }

    juce::ValueTree edgeList ("Edges");
    if (const auto* array = parsed["edges"].getArray())
        for (const auto& element : *array)
        {
            juce::ValueTree edge ("Edge");
            // The ends are copied as text without looking up the nodes they name.
            for (const char* key : { "from", "fromPort", "to", "toPort" })
                edge.setProperty (key, element[key].toString(), nullptr);
            edgeList.appendChild (edge, nullptr);
        }

    const auto storedNext = static_cast<juce::int64> (parsed["nextId"]);
    // With ids n3 and n12 and a stored nextId of 5 the result is 13, so a new node cannot collide
    // with a loaded one. A stored 20 wins instead, which keeps the numbers of deleted nodes from
    // being used again.
    fresh.setProperty ("nextId", std::max<juce::int64> (largestId + 1, storedNext), nullptr);
    fresh.appendChild (nodeList, nullptr);
    fresh.appendChild (edgeList, nullptr);

    // Replaces the content but keeps the tree object, so listeners registered on it stay attached.
    tree.copyPropertiesAndChildrenFrom (fresh, nullptr);
    // The copy is not recorded in the history, so earlier steps would refer to nodes that are no
    // longer in the tree.
    if (undoManager != nullptr)
        undoManager->clearUndoHistory();
    return {};
}
} // namespace nq::plugins::graph
