#pragma once

#include "nq/plugins/graph/GraphTypes.h"
#include "nq/plugins/graph/NodeCatalog.h"

#include "nq/core/Error.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace nq::plugins::graph
{
/**
    One graph of nodes and edges over a catalogue. The "Graph" value tree is the only state; every
    edit except clear and loadJson goes through the undo manager when there is one, and the document
    never opens a transaction itself (callers name their own). Message thread only.
*/
class GraphDocument
{
public:
    /** The catalogue and undo manager must outlive the document; the undo manager may be null. */
    GraphDocument (juce::String schema, const NodeCatalog& catalog, juce::UndoManager* undoManager);

    /** Empties the document without undo: new id, "Untitled", counter 1, undo history cleared. */
    void clear();

    const juce::String& getSchema() const noexcept { return schema; }
    const NodeCatalog& getCatalog() const noexcept { return catalog; }
    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }
    juce::ValueTree getState() const noexcept { return tree; }
    juce::String getId() const;
    juce::String getName() const;
    void setName (const juce::String& name);
    juce::ValueTree nodes() const;
    juce::ValueTree edges() const;
    /** The "Node" tree with this id, or an invalid tree. */
    juce::ValueTree findNodeTree (const juce::String& nodeId) const;

    /** The document as JSON text (schema, version, id, name, nextId, nodes, edges). */
    juce::String toJson() const;
    /** Replaces the document from JSON text and clears the undo history; on failure nothing changes.
        A document beyond the catalogue's maximum counts (see checkJson) fails with unsupportedContent
        before anything is built; every other refusal fails with invalidRequest. */
    core::Result<void> loadJson (const juce::String& json);
    /** Whether loadJson would take the text, without changing the document. The counts that bound a
        document: at most a type's maxCount nodes of it, at most the catalogue's maxNodes nodes and,
        when every type has a maximum, no more nodes than all maxima together and no more edges than
        their input ports. The totals are counted in the text before it is parsed. */
    core::Result<void> checkJson (const juce::String& json) const;

    /** Hands out the next id ("n" + counter) and advances the counter, undoably. */
    juce::String nextNodeId();
    int countNodesOfType (const juce::String& typeId) const;
    /** The new node's id, or "" when the type is unknown or its or the catalogue's maximum count is reached. */
    juce::String addNode (const juce::String& typeId, juce::Point<float> position);
    /** Removes the node's edges, then the node. */
    void removeNode (const juce::String& nodeId);
    void moveNode (const juce::String& nodeId, juce::Point<float> position);
    void renameNode (const juce::String& nodeId, const juce::String& name);
    /** Turns a node into another type in place, keeping the edges and values the new type can take. */
    bool replaceNode (const juce::String& nodeId, const juce::String& newTypeId);
    /** Stores a value, clamped into the parameter's range when type and parameter are known. */
    void setParameter (const juce::String& nodeId, const juce::String& parameterId, double value);
    /** The stored value, else the type's default, else 0. */
    double getParameter (const juce::String& nodeId, const juce::String& parameterId) const;
    std::optional<NodeInfo> findNode (const juce::String& nodeId) const;
    std::vector<NodeInfo> getNodes() const;

    /** False for a self-loop, unknown nodes or ports of the wrong direction; replaces the edge feeding
        the same input; true without change when the edge exists. */
    bool connect (const Edge& edge);
    /** Removes every edge equal to this one. */
    void disconnect (const Edge& edge);
    std::vector<Edge> getEdges() const;

private:
    /** The parsed document when loadJson may take it. */
    core::Result<juce::var> parseDocument (const juce::String& json) const;
    /** The most nodes and edges a document may hold, or -1 when unbounded. */
    std::pair<std::int64_t, std::int64_t> totalLimits() const;
    core::Result<void> checkTotals (std::string_view json) const;
    core::Result<void> checkCounts (const juce::var& parsed) const;

    juce::String schema;
    const NodeCatalog& catalog;
    juce::UndoManager* undoManager;
    juce::ValueTree tree { "Graph" };

    JUCE_DECLARE_NON_COPYABLE (GraphDocument)
};

/** Walks from the first node of fromType along the first outgoing edge of each node. */
ChainTrace traceChain (const GraphDocument& document, const juce::String& fromType, const juce::String& toType);
} // namespace nq::plugins::graph
