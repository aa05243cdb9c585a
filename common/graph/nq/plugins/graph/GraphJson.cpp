/*
 * Writes the document as JSON text and reads it back. Reading goes through parseDocument, which
 * counts the top-level arrays in the raw text, parses under limits, then checks schema, version
 * and the count of each type. checkJson stops there, while loadJson goes on to build a separate
 * tree and copies it into the document in one step. All refusals therefore happen before the
 * document is touched.
 */
#include "nq/plugins/graph/GraphDocument.h"

#include "nq/files/GuardedParse.h"
#include "nq/plugins/i18n/Format.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace nq::plugins::graph
{
namespace
{
// Documents are a few hundred nodes at most; anything far larger is not one of ours.
constexpr std::int64_t maxJsonBytes = 16 * 1024 * 1024;

// A JSON number such as 1e999 reads as infinity, which would make a coordinate no node could be
// drawn at.
double finiteOrZero (const juce::var& value)
{
    const auto number = static_cast<double> (value);
    return std::isfinite (number) ? number : 0.0;
}

/** The elements of the arrays under "nodes" and "edges" of a JSON object, counted in its text without
    parsing it. Text that is not such an object counts what it can; the parser judges it later. */
struct ArrayLengths
{
    std::int64_t nodes = 0, edges = 0;
};

// One pass that tracks only strings and nesting. For {"nodes":[{},{}],"edges":[]} the first brace
// gives depth 1 and the bracket after "nodes" depth 2; each inner brace then counts one node, and
// the closing bracket ends the counting. The result is 2 nodes and 0 edges. A repeated key adds to
// the same total.
ArrayLengths countTopLevelArrays (std::string_view text) noexcept
{
    ArrayLengths lengths;
    std::int64_t* counting = nullptr; // the array being counted, at depth 2
    int depth = 0;
    bool expectingValue = false; // at depth 2 of a counted array, after '[' or ','
    std::string_view lastString; // the last string at depth 1: a key when ':' follows
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '"')
        {
            const auto start = ++i;
            // An escape skips two characters, so an escaped quote doesn't end the string. That can
            // carry i past the end of cut-off text, hence the std::min below. Brackets and commas
            // inside strings are passed over here and never change the depth.
            while (i < text.size() && text[i] != '"')
                i += text[i] == '\\' ? 2 : 1;
            if (depth == 1)
                lastString = text.substr (start, std::min (i, text.size()) - start);
            if (counting != nullptr && depth == 2 && expectingValue)
            {
                ++*counting;
                expectingValue = false;
            }
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        // An element counts at its first character, not at its comma. An empty array therefore
        // gives 0, and nested content doesn't count because it lies deeper than 2.
        if (counting != nullptr && depth == 2 && expectingValue && c != ']')
        {
            ++*counting;
            expectingValue = false;
        }
        if (c == '{' || c == '[')
        {
            ++depth;
            if (depth == 2 && c == '[')
            {
                counting = lastString == "nodes" ? &lengths.nodes : lastString == "edges" ? &lengths.edges : nullptr;
                expectingValue = counting != nullptr;
            }
        }
        else if (c == '}' || c == ']')
        {
            if (depth == 2)
                counting = nullptr;
            --depth;
        }
        else if (c == ',' && depth == 2 && counting != nullptr)
            expectingValue = true;
        else if (c == ',' && depth == 1)
            lastString = {};
    }
    return lengths;
}

/** The number after an id's first character ("n12" gives 12); anything else counts 0. */
juce::int64 idNumber (const juce::String& id)
{
    const auto digits = id.substring (1);
    // The first character isn't checked. Fifteen digits stay below 2^53, so the counter derived
    // from such an id survives the trip through a double when the file is read again.
    if (digits.isEmpty() || !digits.containsOnly ("0123456789") || digits.length() > 15)
        return 0;
    return digits.getLargeIntValue();
}
} // namespace

juce::String GraphDocument::toJson() const
{
    auto* root = new juce::DynamicObject();
    // The var takes shared ownership of the object at once, so it is freed on every way out; the
    // nodes, parameters and edges below follow the same pattern.
    juce::var rootVar (root);
    root->setProperty ("schema", schema);
    root->setProperty ("version", 1);
    root->setProperty ("id", getId());
    root->setProperty ("name", getName());
    // Saved so that the number of a deleted node isn't handed out again after loading.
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
    return juce::JSON::toString (rootVar, false, 15);
}

// Shares parseDocument with loadJson, so both reach the same verdict on a text.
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
    // The framework's parser recurses per level: bound size and nesting before it runs, and a
    // document far beyond what the catalogue allows is refused before it builds a single node.
    const auto utf8 = json.toStdString();
    if (auto totals = checkTotals (utf8); !totals)
        return std::unexpected (totals.error());
    const auto read = files::parseGuardedJson (utf8, { maxJsonBytes, "Graph" });
    // An array counts as an object to the framework's var; only a real JSON object will do.
    if (!read || read->isArray() || read->getDynamicObject() == nullptr)
        return noObject();
    const auto& parsed = *read;

    const auto foundSchema = parsed["schema"].toString();
    if (foundSchema != schema)
        return core::fail (core::ErrorCode::invalidRequest,
                           i18n::format (juce::translate ("The file is a {found}, expected {expected}"),
                                         { { "found", foundSchema }, { "expected", schema } })
                               .toStdString());
    // Read as a double: a version beyond any integer ("1e999" reads as infinity) is no int64.
    if (!(static_cast<double> (parsed["version"]) <= 1.0))
        return core::fail (
            core::ErrorCode::invalidRequest,
            juce::translate ("The circuit was saved by a newer version of the program; please update").toStdString());
    if (auto counted = checkCounts (parsed); !counted)
        return std::unexpected (counted.error());
    return parsed;
}

namespace
{
core::Result<void> tooMany (const char* text)
{
    return core::fail (core::ErrorCode::unsupportedContent, juce::translate (text).toStdString());
}

bool isBounded (const NodeType& t) { return t.maxCount >= 0; }
} // namespace

// Take type A with maximum 1 and no inputs, and type B with maximum 3 and two inputs. Together
// they allow 1 + 3 = 4 nodes and 0 + 3 * 2 = 6 edges. If the catalogue also allows only 2 nodes,
// the limits drop to 2 nodes and min (6, 2 * 2) = 4 edges.
std::pair<std::int64_t, std::int64_t> GraphDocument::totalLimits() const
{
    const auto& types = catalog.getTypes();
    std::int64_t nodeLimit = -1, edgeLimit = -1;
    // A single unbounded type makes the sum meaningless, so both limits then stay at -1. The test
    // for an empty list is needed because all_of is true for no elements, which would turn "no
    // types" into a limit of 0.
    if (!types.empty() && std::all_of (types.begin(), types.end(), isBounded))
    {
        nodeLimit = edgeLimit = 0;
        for (const auto& type : types)
        {
            nodeLimit += type.maxCount;
            // The cast makes the product at least 64 bits wide, so a large maximum doesn't
            // overflow a narrower integer.
            edgeLimit += (std::int64_t)type.maxCount * std::count_if (type.ports.begin(), type.ports.end(),
                                                                      [] (const PortSpec& p) { return p.input; });
        }
    }
    if (const std::int64_t most = catalog.getMaxNodes(); most >= 0)
    {
        // The -1 must not reach std::min, where it would win over any real limit.
        nodeLimit = nodeLimit < 0 ? most : std::min (nodeLimit, most);
        // At most one edge feeds each input port; no type has more than a handful.
        std::int64_t inputs = 0;
        for (const auto& type : types)
            inputs = std::max<std::int64_t> (inputs, std::count_if (type.ports.begin(), type.ports.end(),
                                                                    [] (const PortSpec& p) { return p.input; }));
        edgeLimit = edgeLimit < 0 ? most * inputs : std::min (edgeLimit, most * inputs);
    }
    return { nodeLimit, edgeLimit };
}

core::Result<void> GraphDocument::checkTotals (std::string_view json) const
{
    const auto [nodeLimit, edgeLimit] = totalLimits();
    // Without limits the scan of the whole text is skipped.
    if (nodeLimit < 0 && edgeLimit < 0)
        return {};
    const auto counted = countTopLevelArrays (json);
    if (nodeLimit >= 0 && counted.nodes > nodeLimit)
        return tooMany ("The file holds more nodes than allowed");
    if (edgeLimit >= 0 && counted.edges > edgeLimit)
        return tooMany ("The file holds more connections than allowed");
    return {};
}

core::Result<void> GraphDocument::checkCounts (const juce::var& parsed) const
{
    // The totals were counted in the text; here each type against its own maximum.
    const auto& types = catalog.getTypes();
    const auto* nodeArray = parsed["nodes"].getArray();
    // If "nodes" isn't an array there is nothing to count, and loadJson likewise builds no nodes
    // from it.
    if (nodeArray == nullptr || std::none_of (types.begin(), types.end(), isBounded))
        return {};
    std::map<juce::String, int> perType;
    for (const auto& element : *nodeArray)
    {
        const auto typeId = element["type"].toString();
        const auto* type = catalog.find (typeId);
        // The count rises only for bounded types, as the conditions before it stop the evaluation
        // otherwise. With a maximum of 2 the third node makes it 3 and fails. Nodes of unknown
        // types pass and are kept by loadJson.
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

    // Built apart from the document and without undo, so listeners see only the finished content
    // copied in at the end.
    juce::ValueTree fresh ("Graph");
    fresh.setProperty ("schema", schema, nullptr);
    fresh.setProperty ("version", 1, nullptr);
    const auto fileId = parsed["id"].toString();
    fresh.setProperty ("id", fileId.isNotEmpty() ? fileId : juce::Uuid().toDashedString(), nullptr);
    fresh.setProperty ("name", parsed["name"].toString(), nullptr);
    // Placeholder until all node ids have been read.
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
            if (auto* object = element["parameters"].getDynamicObject())
                for (const auto& property : object->getProperties())
                    if (const auto number = static_cast<double> (property.value); std::isfinite (number))
                        parameters.setProperty (property.name, number, nullptr);
            // Fills in parameters the file doesn't mention. A node of an unknown type keeps just
            // the values it came with.
            if (const auto* type = catalog.find (element["type"].toString()))
                for (auto& spec : type->parameters)
                    if (!parameters.hasProperty (spec.id))
                        parameters.setProperty (spec.id, spec.defaultValue, nullptr);
            node.appendChild (parameters, nullptr);
            nodeList.appendChild (node, nullptr);
        }

    juce::ValueTree edgeList ("Edges");
    // Edges are stored as written, without the checks of connect, so code that reads them must
    // cope with an end that names no node, as traceChain does.
    if (const auto* array = parsed["edges"].getArray())
        for (const auto& element : *array)
        {
            juce::ValueTree edge ("Edge");
            for (const char* key : { "from", "fromPort", "to", "toPort" })
                edge.setProperty (key, element[key].toString(), nullptr);
            edgeList.appendChild (edge, nullptr);
        }

    // A count beyond what a double holds exactly (or not finite) is no count: the ids already used decide.
    const auto storedNumber = static_cast<double> (parsed["nextId"]);
    // The range is tested before the cast, because converting a double that doesn't fit into an
    // integer is undefined behaviour.
    const auto storedNext =
        std::isfinite (storedNumber) && std::abs (storedNumber) < 0x1p53 ? static_cast<juce::int64> (storedNumber) : 0;
    // With n4 as the highest id, a stored 6 is kept and a stored 2 becomes 5, so the next id never
    // collides with a counted one. A negative or missing count loses to largestId + 1, which is at
    // least 1.
    fresh.setProperty ("nextId", std::max<juce::int64> (largestId + 1, storedNext), nullptr);
    fresh.appendChild (nodeList, nullptr);
    fresh.appendChild (edgeList, nullptr);

    // Copies into the existing tree instead of replacing the handle, so listeners added through
    // getState keep working. Node and edge trees fetched earlier no longer belong to the document.
    tree.copyPropertiesAndChildrenFrom (fresh, nullptr);
    // Older steps refer to the replaced children and can't be applied to the loaded ones.
    if (undoManager != nullptr)
        undoManager->clearUndoHistory();
    return {};
}
} // namespace nq::plugins::graph
