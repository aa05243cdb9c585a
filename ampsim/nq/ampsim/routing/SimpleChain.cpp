/*
 * Writes a flat list of devices into a graph document as one line of nodes, reads such a line
 * back, and computes positions for a graph of any shape. Reading back starts at the input node,
 * follows one edge at a time and gives up at the first node that breaks the fixed order. The
 * functions share no state beyond the document they are given.
 */
#include "nq/ampsim/routing/SimpleChain.h"

#include "nq/ampsim/routing/RoutingCompiler.h"

#include <algorithm>
#include <map>

namespace nq::ampsim::routing
{
using plugins::graph::Edge;
using plugins::graph::GraphDocument;

void buildSimpleChain (GraphDocument& document, const juce::StringArray& stomps, const juce::StringArray& post)
{
    document.clear();
    juce::StringArray types { "input" };
    for (auto& kind : stomps)
        types.add ("fx:" + kind);
    types.addArray (juce::StringArray { "amp", "cab" });
    for (auto& kind : post)
        types.add ("fx:" + kind);
    types.add ("output");

    int count = 0;
    juce::String previous;
    for (auto& type : types)
    {
        const auto id = document.addNode (type, { 40.0f + 166.0f * (float)count, 40.0f });
        // A refused kind leaves previous and count alone, so the next accepted node connects to
        // the last accepted one and the line has no gap on screen.
        if (id.isEmpty())
            continue;
        if (previous.isNotEmpty())
            document.connect ({ previous, "out", id, "in" });
        previous = id;
        ++count;
    }
    if (auto* undo = document.getUndoManager())
        undo->clearUndoHistory();
}

std::optional<SimpleChain> asSimpleChain (const GraphDocument& document)
{
    const auto nodes = document.getNodes();
    const auto edges = document.getEdges();
    const auto input = std::find_if (nodes.begin(), nodes.end(), [] (auto& node) { return node.type == "input"; });
    // A line of five nodes has four edges. The count alone does not prove a line, so the walk
    // below must also pass every node.
    if (input == nodes.end() || edges.size() + 1 != nodes.size())
        return std::nullopt;

    // The last fixed device passed. The walk moves through these in order only, so a second amp or
    // a cab before the amp ends the search.
    enum Stage
    {
        beforeAmp,
        afterAmp,
        afterCab,
        afterOutput
    };
    SimpleChain chain;
    auto stage = beforeAmp;
    auto current = input->id;
    size_t number = 1;
    for (;;)
    {
        const auto next = std::find_if (edges.begin(), edges.end(), [&] (const Edge& e) { return e.from == current; });
        if (next == edges.end())
            break;
        const auto node = std::find_if (nodes.begin(), nodes.end(), [&] (auto& n) { return n.id == next->to; });
        if (node == nodes.end())
            break;
        current = node->id;
        if (++number > nodes.size() + 1)
            return std::nullopt; // the walk came round again
        if (node->type != "output" && document.getParameter (node->id, "instance") != 0.0)
            return std::nullopt;

        if (node->type.startsWith ("fx:"))
        {
            // Effects are accepted before the amp and after the cab; one between amp and cab or
            // behind the output has no place in the simple form.
            if (stage == beforeAmp)
                chain.stomps.add (moduleKindFor (node->type));
            else if (stage == afterCab)
                chain.post.add (moduleKindFor (node->type));
            else
                return std::nullopt;
        }
        else if (node->type == "amp" && stage == beforeAmp)
            stage = afterAmp;
        else if (node->type == "cab" && stage == afterAmp)
            stage = afterCab;
        else if (node->type == "output" && stage == afterCab)
            stage = afterOutput;
        else
            return std::nullopt;
    }
    // A walk that ended met no node twice, so a count equal to the number of nodes means that all
    // were visited and that the edges are used up: no branch is left over.
    if (stage != afterOutput || number != nodes.size())
        return std::nullopt;
    return chain;
}

void arrange (GraphDocument& document)
{
    const auto nodes = document.getNodes();
    const auto edges = document.getEdges();
    std::map<juce::String, int> column, row;
    for (auto& node : nodes)
        column[node.id] = 0;

    // Longest path; the pass limit keeps a loop from running forever.
    for (size_t pass = 0; pass < nodes.size(); ++pass)
    {
        bool changed = false;
        for (auto& edge : edges)
        {
            auto& from = column[edge.from];
            auto& to = column[edge.to];
            // Pushes a target right of its source. With edges a-b, b-c and a-c, node c ends in
            // column 2 behind b, not in column 1.
            if (from >= to)
            {
                to = from + 1;
                changed = true;
            }
        }
        if (!changed)
            break;
    }

    auto ordered = nodes;
    // Sources come before their targets unless there is a loop, so their rows are known when a
    // target is placed. Nodes of one column keep document order.
    std::stable_sort (ordered.begin(), ordered.end(), [&] (auto& a, auto& b) { return column[a.id] < column[b.id]; });
    std::map<int, int> nextFreeRow;
    for (auto& node : ordered)
    {
        int preferred = 0;
        const auto first = std::find_if (edges.begin(), edges.end(),
                                         [&] (const Edge& e) { return e.to == node.id && e.toPort != "b"; });
        if (first != edges.end())
        {
            const auto source = row.find (first->from);
            // A node fed from port "b" prefers the row below its source, which keeps the two
            // branches of a split apart.
            preferred = (source != row.end() ? source->second : 0) + (first->fromPort == "b" ? 1 : 0);
        }
        auto& next = nextFreeRow[column[node.id]];
        // A taken row pushes the node down: preferred 0 with next at 1 gives row 1.
        const auto placed = std::max (preferred, next);
        row[node.id] = placed;
        next = placed + 1;
    }

    for (auto& node : nodes)
        document.moveNode (node.id, { 40.0f + 166.0f * (float)column[node.id], 40.0f + 96.0f * (float)row[node.id] });
}
} // namespace nq::ampsim::routing
