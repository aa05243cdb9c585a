/*
 * Implements the graph document as edits on one value tree, holding a list of nodes and a list of
 * edges that refer to nodes by id and port. Edits look a node up by id, check the request against
 * the catalogue where a type or port matters, then change the tree through the undo manager.
 * Readers such as getNodes and getEdges copy the tree into plain structs, so their results don't
 * follow later edits. traceChain works on such copies alone and follows one path through them.
 */
#include "nq/plugins/graph/GraphDocument.h"

#include <map>
#include <set>

namespace nq::plugins::graph
{
namespace
{
// The JSON code spells the same names as literals, so a name changed here must change there too,
// or loaded trees won't be found by nodes(), edges() and the lookups.
const juce::Identifier graphType ("Graph"), nodesType ("Nodes"), edgesType ("Edges"), nodeType ("Node"),
    parametersType ("Parameters"), edgeType ("Edge");
const juce::Identifier schemaKey ("schema"), versionKey ("version"), idKey ("id"), nameKey ("name"),
    nextIdKey ("nextId"), typeKey ("type"), xKey ("x"), yKey ("y"), fromKey ("from"), fromPortKey ("fromPort"),
    toKey ("to"), toPortKey ("toPort");

Edge edgeOf (const juce::ValueTree& child)
{
    return { child[fromKey].toString(), child[fromPortKey].toString(), child[toKey].toString(),
             child[toPortKey].toString() };
}
} // namespace

GraphDocument::GraphDocument (juce::String schemaName, const NodeCatalog& nodeCatalog, juce::UndoManager* undo)
    : schema (std::move (schemaName)), catalog (nodeCatalog), undoManager (undo)
{
    clear();
}

// Refills the same tree object rather than assigning a new one, so handles from getState and their
// listeners stay attached.
void GraphDocument::clear()
{
    tree.removeAllChildren (nullptr);
    tree.removeAllProperties (nullptr);
    tree.setProperty (schemaKey, schema, nullptr);
    tree.setProperty (versionKey, 1, nullptr);
    tree.setProperty (idKey, juce::Uuid().toDashedString(), nullptr);
    tree.setProperty (nameKey, juce::translate ("Untitled"), nullptr);
    tree.setProperty (nextIdKey, 1, nullptr);
    tree.appendChild (juce::ValueTree (nodesType), nullptr);
    tree.appendChild (juce::ValueTree (edgesType), nullptr);
    // The recorded steps act on the children just removed, so replaying them would no longer match
    // this tree.
    if (undoManager != nullptr)
        undoManager->clearUndoHistory();
}

juce::String GraphDocument::getId() const { return tree[idKey].toString(); }
juce::String GraphDocument::getName() const { return tree[nameKey].toString(); }
void GraphDocument::setName (const juce::String& name) { tree.setProperty (nameKey, name, undoManager); }
juce::ValueTree GraphDocument::nodes() const { return tree.getChildWithName (nodesType); }
juce::ValueTree GraphDocument::edges() const { return tree.getChildWithName (edgesType); }

juce::ValueTree GraphDocument::findNodeTree (const juce::String& nodeId) const
{
    return nodes().getChildWithProperty (idKey, nodeId);
}

juce::String GraphDocument::nextNodeId()
{
    // With the counter at 1 this hands out "n1" and stores 2. The advance is undoable like the
    // node itself, so undoing an add gives its number back along with removing the node.
    const auto next = static_cast<juce::int64> (tree[nextIdKey]);
    tree.setProperty (nextIdKey, next + 1, undoManager);
    return "n" + juce::String (next);
}

int GraphDocument::countNodesOfType (const juce::String& typeId) const
{
    int count = 0;
    for (const auto& child : nodes())
        if (child[typeKey].toString() == typeId)
            ++count;
    return count;
}

juce::String GraphDocument::addNode (const juce::String& typeId, juce::Point<float> position)
{
    const auto* type = catalog.find (typeId);
    // A negative maximum means unbounded, while 0 allows no node of the type at all. Both limits
    // are checked before an id is drawn, so a refused add leaves the counter and the undo history
    // untouched.
    if (type == nullptr || (type->maxCount >= 0 && countNodesOfType (typeId) >= type->maxCount))
        return {};
    if (catalog.getMaxNodes() >= 0 && nodes().getNumChildren() >= catalog.getMaxNodes())
        return {};

    const auto id = nextNodeId();
    // The node is filled while still detached and without undo. Only the final append is recorded,
    // so undo removes the complete node in one action and listeners on the document never see it
    // half built.
    juce::ValueTree node (nodeType);
    node.setProperty (idKey, id, nullptr);
    node.setProperty (typeKey, typeId, nullptr);
    node.setProperty (nameKey, type->name, nullptr);
    node.setProperty (xKey, (double)position.x, nullptr);
    node.setProperty (yKey, (double)position.y, nullptr);
    juce::ValueTree parameters (parametersType);
    for (auto& spec : type->parameters)
        parameters.setProperty (spec.id, spec.defaultValue, nullptr);
    node.appendChild (parameters, nullptr);
    nodes().appendChild (node, undoManager);
    return id;
}

void GraphDocument::removeNode (const juce::String& nodeId)
{
    auto edgeList = edges();
    // Runs backwards because each removal shifts the later children down. Edges go before the
    // node, so that undo, which replays in reverse, brings the node back before the edges that
    // name it.
    for (int i = edgeList.getNumChildren(); --i >= 0;)
    {
        auto child = edgeList.getChild (i);
        if (child[fromKey].toString() == nodeId || child[toKey].toString() == nodeId)
            edgeList.removeChild (i, undoManager);
    }
    if (auto node = findNodeTree (nodeId); node.isValid())
        nodes().removeChild (node, undoManager);
}

void GraphDocument::moveNode (const juce::String& nodeId, juce::Point<float> position)
{
    if (auto node = findNodeTree (nodeId); node.isValid())
    {
        node.setProperty (xKey, (double)position.x, undoManager);
        node.setProperty (yKey, (double)position.y, undoManager);
    }
}

void GraphDocument::renameNode (const juce::String& nodeId, const juce::String& name)
{
    if (auto node = findNodeTree (nodeId); node.isValid())
        node.setProperty (nameKey, name, undoManager);
}

bool GraphDocument::replaceNode (const juce::String& nodeId, const juce::String& newTypeId)
{
    auto node = findNodeTree (nodeId);
    const auto* type = catalog.find (newTypeId);
    // A node already of the new type is refused first, so the count below never includes the node
    // itself: with a maximum of 1 and one such node elsewhere, the change fails. The overall node
    // limit needs no check, as the number of nodes stays the same.
    if (!node.isValid() || type == nullptr || node[typeKey].toString() == newTypeId ||
        (type->maxCount >= 0 && countNodesOfType (newTypeId) >= type->maxCount))
        return false;

    auto edgeList = edges();
    for (int i = edgeList.getNumChildren(); --i >= 0;)
    {
        const auto edge = edgeOf (edgeList.getChild (i));
        // An edge survives when the new type has a port of the same id at this node's end. The
        // port at the other end isn't affected by the change.
        if ((edge.from == nodeId && type->findPort (edge.fromPort) == nullptr) ||
            (edge.to == nodeId && type->findPort (edge.toPort) == nullptr))
            edgeList.removeChild (i, undoManager);
    }

    // Values are carried over by parameter id before the old tree is detached. Parameters the new
    // type lacks are dropped and new ones start at their default.
    const auto oldParameters = node.getChildWithName (parametersType);
    juce::ValueTree parameters (parametersType);
    for (auto& spec : type->parameters)
        parameters.setProperty (
            spec.id, oldParameters.hasProperty (spec.id) ? oldParameters[spec.id] : juce::var (spec.defaultValue),
            nullptr);
    node.removeChild (oldParameters, undoManager);
    node.appendChild (parameters, undoManager);
    node.setProperty (typeKey, newTypeId, undoManager);
    // Overwrites a name given by renameNode with the new type's name; only undo brings it back.
    node.setProperty (nameKey, type->name, undoManager);
    return true;
}

void GraphDocument::setParameter (const juce::String& nodeId, const juce::String& parameterId, double value)
{
    auto node = findNodeTree (nodeId);
    if (!node.isValid())
        return;
    // For a range of 0 to 10, -3 becomes 0 and 12 becomes 10. The argument order of std::min
    // matters: a NaN fails both comparisons and ends as the maximum instead of being stored.
    // Without a known type or parameter the value is stored as given.
    if (const auto* type = catalog.find (node[typeKey].toString()))
        if (const auto* spec = type->findParameter (parameterId))
            value = value < spec->minimum ? spec->minimum : std::min (spec->maximum, value);

    auto parameters = node.getChildWithName (parametersType);
    // Setting a property on an invalid tree would store nothing, so a missing list is created
    // first, undoably.
    if (!parameters.isValid())
    {
        parameters = juce::ValueTree (parametersType);
        node.appendChild (parameters, undoManager);
    }
    parameters.setProperty (parameterId, value, undoManager);
}

double GraphDocument::getParameter (const juce::String& nodeId, const juce::String& parameterId) const
{
    const auto node = findNodeTree (nodeId);
    if (!node.isValid())
        return 0.0;
    const auto parameters = node.getChildWithName (parametersType);
    if (parameters.hasProperty (parameterId))
        return static_cast<double> (parameters[parameterId]);
    if (const auto* type = catalog.find (node[typeKey].toString()))
        if (const auto* spec = type->findParameter (parameterId))
            return spec->defaultValue;
    return 0.0;
}

std::optional<NodeInfo> GraphDocument::findNode (const juce::String& nodeId) const
{
    const auto node = findNodeTree (nodeId);
    if (!node.isValid())
        return std::nullopt;
    // Coordinates are stored as doubles and narrowed to float here.
    return NodeInfo { node[idKey].toString(),
                      node[typeKey].toString(),
                      node[nameKey].toString(),
                      { static_cast<float> (static_cast<double> (node[xKey])),
                        static_cast<float> (static_cast<double> (node[yKey])) } };
}

std::vector<NodeInfo> GraphDocument::getNodes() const
{
    std::vector<NodeInfo> list;
    // The list keeps the tree's child order, which decides what traceChain takes as the first node
    // of a type.
    const auto nodeList = nodes();
    list.reserve ((size_t)nodeList.getNumChildren());
    for (const auto& node : nodeList)
        list.push_back ({ node[idKey].toString(),
                          node[typeKey].toString(),
                          node[nameKey].toString(),
                          { static_cast<float> (static_cast<double> (node[xKey])),
                            static_cast<float> (static_cast<double> (node[yKey])) } });
    return list;
}

bool GraphDocument::connect (const Edge& edge)
{
    // Only a direct self-loop is refused. A cycle through several nodes is accepted here, and
    // traceChain reports it as looped.
    if (edge.from == edge.to)
        return false;
    const auto fromNode = findNodeTree (edge.from), toNode = findNodeTree (edge.to);
    if (!fromNode.isValid() || !toNode.isValid())
        return false;
    const auto* fromType = catalog.find (fromNode[typeKey].toString());
    const auto* toType = catalog.find (toNode[typeKey].toString());
    if (fromType == nullptr || toType == nullptr)
        return false;
    const auto* fromPort = fromType->findPort (edge.fromPort);
    const auto* toPort = toType->findPort (edge.toPort);
    // The edge must run from an output port to an input port; the reverse is refused rather than
    // turned round.
    if (fromPort == nullptr || fromPort->input || toPort == nullptr || !toPort->input)
        return false;

    auto edgeList = edges();
    for (int i = edgeList.getNumChildren(); --i >= 0;)
    {
        const auto existing = edgeOf (edgeList.getChild (i));
        if (existing == edge)
            return true;
        // An input takes one edge while an output may feed many. With a:out to c:in stored,
        // connecting b:out to c:in removes the old edge and appends the new one, both in the
        // caller's transaction.
        if (existing.to == edge.to && existing.toPort == edge.toPort)
            edgeList.removeChild (i, undoManager);
    }

    juce::ValueTree child (edgeType);
    child.setProperty (fromKey, edge.from, nullptr);
    child.setProperty (fromPortKey, edge.fromPort, nullptr);
    child.setProperty (toKey, edge.to, nullptr);
    child.setProperty (toPortKey, edge.toPort, nullptr);
    edgeList.appendChild (child, undoManager);
    return true;
}

void GraphDocument::disconnect (const Edge& edge)
{
    auto edgeList = edges();
    for (int i = edgeList.getNumChildren(); --i >= 0;)
        if (edgeOf (edgeList.getChild (i)) == edge)
            edgeList.removeChild (i, undoManager);
}

std::vector<Edge> GraphDocument::getEdges() const
{
    std::vector<Edge> list;
    const auto edgeList = edges();
    list.reserve ((size_t)edgeList.getNumChildren());
    for (const auto& child : edgeList)
        list.push_back (edgeOf (child));
    return list;
}

ChainTrace traceChain (const GraphDocument& document, const juce::String& fromType, const juce::String& toType)
{
    ChainTrace trace;
    // Both lists must stay alive and unchanged during the walk, since the maps below hold pointers
    // into them.
    const auto nodeList = document.getNodes();
    const auto edgeList = document.getEdges();
    // Indexed once, so that a document read from a file with many nodes is walked in n log n, not n².
    // The first node of an id and the first edge from a node are the ones a scan in order would find.
    std::map<juce::String, const NodeInfo*> byId;
    for (auto& node : nodeList)
        byId.emplace (node.id, &node);
    std::map<juce::String, std::pair<const Edge*, int>> outgoing;
    for (auto& edge : edgeList)
    {
        // try_emplace keeps the first edge of a node and the counter counts them all. Edges a to b
        // and a to c leave the entry at a to b with count 2.
        auto& entry = outgoing.try_emplace (edge.from, &edge, 0).first->second;
        ++entry.second;
    }

    const NodeInfo* current = nullptr;
    for (auto& node : nodeList)
        if (node.type == fromType)
        {
            current = &node;
            break;
        }

    std::set<juce::String> visited;
    while (current != nullptr)
    {
        // Each pass adds a new id or stops, so the walk ends after at most one pass per distinct
        // id. The repeated node isn't listed twice.
        if (!visited.insert (current->id).second)
        {
            trace.looped = true;
            break;
        }
        trace.nodes.push_back (*current);
        // Checked before the outgoing edges, so edges leaving the end node count neither as a
        // branch nor as a loop. If both types are equal, the first node alone is a complete chain.
        if (current->type == toType)
        {
            trace.complete = true;
            break;
        }
        const auto edges = outgoing.find (current->id);
        // A dead end stops the walk with the nodes found so far and without setting complete.
        if (edges == outgoing.end())
            break;
        if (edges->second.second > 1)
            trace.branched = true;
        const auto next = byId.find (edges->second.first->to);
        // An edge may name a node that doesn't exist; the walk then ends like at a dead end.
        current = next != byId.end() ? next->second : nullptr;
    }
    return trace;
}
} // namespace nq::plugins::graph
