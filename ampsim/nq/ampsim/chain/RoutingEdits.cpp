/*
 * Edits the routing graph: adds and copies nodes that stand for pool modules, and rewires edges
 * for a second amp, a dry path, an insertion or a removal. A module's node carries an instance
 * number that picks its pool module. The two edits that build parallel branches open their own
 * undo transaction, change the document inside a batch and ask for a cycle after the batch has
 * closed; a failure takes the transaction back. detach and insertOnEdge work on the bare document
 * and open no transaction.
 */
#include "nq/ampsim/chain/RoutingEdits.h"

#include "nq/ampsim/routing/RoutingCompiler.h"
#include "nq/ampsim/routing/SimpleChain.h"

namespace nq::ampsim
{
using plugins::graph::Edge;
using plugins::graph::GraphDocument;

// Returns an empty id, with no node added, when the pool has no free module of the kind. Types
// that no module backs, for which moduleKindFor gives an empty kind, are added straight away.
juce::String RigChain::addRoutingNode (const juce::String& type, juce::Point<float> position)
{
    Batch batch (*this);
    const auto kind = routing::moduleKindFor (type);
    if (kind.isEmpty())
        return document.addNode (type, position);

    std::vector<int> used;
    for (auto& node : document.getNodes())
        if (node.type == type)
            used.push_back (static_cast<int> (document.getParameter (node.id, "instance")));
    // The lowest free number is taken, so gaps are reused: with 0 and 2 in use, copy is 1 and the
    // module id is the kind followed by 2. Copy 0 uses the bare kind as its id.
    int copy = 0;
    while (std::find (used.begin(), used.end(), copy) != used.end())
        ++copy;
    const auto* module = findModule (copy == 0 ? kind : kind + juce::String (copy + 1));
    if (module == nullptr)
        return {};

    const auto id = document.addNode (type, position);
    if (id.isEmpty())
        return {};
    document.setParameter (id, "instance", copy);
    document.renameNode (id, module->getInfo().name);
    return id;
}

// The new node plays another pool module, so the settings are copied parameter by parameter. Edges
// are not copied.
juce::String RigChain::duplicateRoutingNode (const juce::String& nodeId)
{
    const auto node = document.findNode (nodeId);
    if (!node)
        return {};
    Batch batch (*this);
    const auto* source = moduleForNode (nodeId);
    const auto newId = addRoutingNode (node->type, node->position + juce::Point<float> (0.0f, 130.0f));
    const auto* target = newId.isNotEmpty() ? moduleForNode (newId) : nullptr;
    if (auto* parameters = parameterState(); source != nullptr && target != nullptr && parameters != nullptr)
    {
        // The dot keeps amp from matching the parameters of amp2. With amp as source, an id amp.x
        // leaves x, which is then looked up under the target's id; a parameter the target lacks is
        // skipped.
        const auto prefix = source->getInfo().id + ".";
        for (auto* parameter : parameters->processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (ranged->getParameterID().startsWith (prefix))
                {
                    const auto rest = ranged->getParameterID().substring (prefix.length());
                    if (auto* copy = parameters->getParameter (parameterId (target->getInfo().id, rest)))
                        copy->setValueNotifyingHost (ranged->getValue());
                }
    }
    return newId;
}

void RigChain::resetRoutingToSimpleChain()
{
    Batch batch (*this);
    routing::buildSimpleChain (document, sanitised (defaultStomps(), false), {});
    dirty = true;
}
} // namespace nq::ampsim

namespace nq::ampsim::routingedits
{
namespace
{
/** Takes back the edit's own transaction; an empty one must not undo the step before it. */
void takeBack (RigChain& chain)
{
    if (chain.getRoutingUndo().getNumActionsInCurrentTransaction() > 0)
        chain.undoRouting();
}

std::optional<Edge> firstEdge (const std::vector<Edge>& edges, const juce::String& nodeId, bool into)
{
    for (auto& edge : edges)
        if ((into ? edge.to : edge.from) == nodeId)
            return edge;
    return std::nullopt;
}

int countEdges (const std::vector<Edge>& edges, const juce::String& nodeId, bool into)
{
    return (int)std::count_if (edges.begin(), edges.end(),
                               [&] (const Edge& e) { return (into ? e.to : e.from) == nodeId; });
}
} // namespace

int addSecondAmp (RigChain& chain, juce::String& newAmpNodeId)
{
    auto& document = chain.getRoutingDocument();
    std::optional<plugins::graph::NodeInfo> amp, cab;
    for (auto& node : document.getNodes())
        if (node.type == "amp")
        {
            if (amp)
            {
                newAmpNodeId = {};
                return 1;
            }
            amp = node;
            // The cab is asked of the chain rather than searched among the edges, and the first
            // one that has a node is taken.
            if (auto* module = chain.moduleForNode (node.id))
                for (auto* cabinet : chain.getCabsFor (*module))
                    if (const auto cabNode = chain.nodeForModule (cabinet->getInfo().id); cabNode.isNotEmpty())
                    {
                        cab = document.findNode (cabNode);
                        break;
                    }
        }
    if (!amp)
    {
        newAmpNodeId = {};
        return 2;
    }

    const auto& tail = cab ? *cab : *amp;
    // Copied before any rewiring, so the two edges found here still name the old neighbours that
    // split and mixer are joined to.
    const auto edges = document.getEdges();
    const auto into = firstEdge (edges, amp->id, true);
    const auto outOf = firstEdge (edges, tail.id, false);

    auto& undo = chain.getRoutingUndo();
    // A transaction of its own lets takeBack undo the whole edit without touching the step before.
    undo.beginNewTransaction();
    juce::String split, mix, newCab;
    {
        RigChain::Batch batch (chain);
        // With the amp at (400, 200) the second one lands at (400, 310) and the split at (250,
        // 255), halfway between the branches in height.
        newAmpNodeId = chain.addRoutingNode ("amp", amp->position + juce::Point<float> (0.0f, 110.0f));
        if (cab)
            newCab = chain.addRoutingNode ("cab", cab->position + juce::Point<float> (0.0f, 110.0f));
        split = chain.addRoutingNode ("split", amp->position + juce::Point<float> (-150.0f, 55.0f));
        mix = chain.addRoutingNode ("mix", tail.position + juce::Point<float> (150.0f, 55.0f));
        // Nothing is rewired unless each node could be added; a new cab is required only when the
        // first amp has one. An amp with no edge in or out still gets its branches, with the split
        // input or mixer output left open.
        if (newAmpNodeId.isNotEmpty() && split.isNotEmpty() && mix.isNotEmpty() && (!cab || newCab.isNotEmpty()))
        {
            if (into)
            {
                document.disconnect (*into);
                document.connect ({ into->from, into->fromPort, split, "in" });
            }
            document.connect ({ split, "a", amp->id, "in" });
            document.connect ({ split, "b", newAmpNodeId, "in" });
            if (newCab.isNotEmpty())
                document.connect ({ newAmpNodeId, "out", newCab, "in" });
            if (outOf)
                document.disconnect (*outOf);
            document.connect ({ tail.id, "out", mix, "a" });
            document.connect ({ newCab.isNotEmpty() ? newCab : newAmpNodeId, "out", mix, "b" });
            if (outOf)
                document.connect ({ mix, "out", outOf->to, outOf->toPort });
        }
        else
            split = {}; // marks the failure once the batch has closed
    }
    if (split.isEmpty() || chain.hasRoutingCycle())
    {
        takeBack (chain);
        newAmpNodeId = {};
        return 2;
    }
    return 0;
}

void detach (GraphDocument& document, const juce::String& nodeId)
{
    // A copy of the edges, so disconnecting them below does not disturb what was collected.
    const auto edges = document.getEdges();
    std::vector<Edge> incoming, outgoing;
    for (auto& edge : edges)
    {
        if (edge.to == nodeId)
            incoming.push_back (edge);
        if (edge.from == nodeId)
            outgoing.push_back (edge);
    }
    for (auto& edge : incoming)
        document.disconnect (edge);
    for (auto& edge : outgoing)
        document.disconnect (edge);
    // The path is closed only when it is unambiguous: a mixer with two edges in and one out leaves
    // its neighbours unjoined. The neighbours keep the ports they used before.
    if (incoming.size() == 1 && outgoing.size() == 1)
        document.connect ({ incoming[0].from, incoming[0].fromPort, outgoing[0].to, outgoing[0].toPort });
}

bool insertOnEdge (GraphDocument& document, const juce::String& nodeId, const Edge& edge)
{
    const auto node = document.findNode (nodeId);
    const auto* type = node ? document.getCatalog().find (node->type) : nullptr;
    if (type == nullptr)
        return false;
    // Both ports are found before the edge is cut, so a type lacking an input or an output returns
    // false with the document unchanged.
    const auto input = std::find_if (type->ports.begin(), type->ports.end(), [] (auto& p) { return p.input; });
    const auto output = std::find_if (type->ports.begin(), type->ports.end(), [] (auto& p) { return !p.input; });
    if (input == type->ports.end() || output == type->ports.end())
        return false;

    document.disconnect (edge);
    document.connect ({ edge.from, edge.fromPort, nodeId, input->id });
    document.connect ({ nodeId, output->id, edge.to, edge.toPort });
    const auto from = document.findNode (edge.from), to = document.findNode (edge.to);
    // Places the node at the midpoint, 24 units lower: ends at (0, 0) and (200, 100) give (100,
    // 74).
    if (from && to)
        document.moveNode (nodeId, (from->position + to->position) * 0.5f + juce::Point<float> (0.0f, 24.0f));
    return true;
}

int wrapParallel (RigChain& chain, const juce::String& nodeId)
{
    auto& document = chain.getRoutingDocument();
    const auto node = document.findNode (nodeId);
    const auto edges = document.getEdges();
    // Exactly one edge each way also guarantees that both firstEdge results below hold a value.
    if (!node || countEdges (edges, nodeId, true) != 1 || countEdges (edges, nodeId, false) != 1)
        return 1;
    const auto in = *firstEdge (edges, nodeId, true);
    const auto out = *firstEdge (edges, nodeId, false);

    chain.getRoutingUndo().beginNewTransaction();
    bool added = false;
    {
        RigChain::Batch batch (chain);
        const auto split = chain.addRoutingNode ("split", node->position + juce::Point<float> (-150.0f, 40.0f));
        const auto mix = chain.addRoutingNode ("mix", node->position + juce::Point<float> (150.0f, 40.0f));
        added = split.isNotEmpty() && mix.isNotEmpty();
        if (added)
        {
            document.disconnect (in);
            document.disconnect (out);
            document.connect ({ in.from, in.fromPort, split, "in" });
            // The node stays on branch a through the ports it already used; branch b runs straight
            // from split to mixer as the dry path.
            document.connect ({ split, "a", nodeId, in.toPort });
            document.connect ({ split, "b", mix, "b" });
            document.connect ({ nodeId, out.fromPort, mix, "a" });
            document.connect ({ mix, "out", out.to, out.toPort });
        }
    }
    if (!added)
    {
        // One of the two nodes may have been added even so, and it must not stay behind
        // unconnected.
        takeBack (chain);
        return 1;
    }
    if (chain.hasRoutingCycle())
    {
        takeBack (chain);
        return 2;
    }
    return 0;
}
} // namespace nq::ampsim::routingedits
