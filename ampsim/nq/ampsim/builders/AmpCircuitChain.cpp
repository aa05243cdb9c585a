// Reading and editing the Amp Builder's chain: the order rules, insertion, moves, removal, sections.
#include "nq/ampsim/builders/AmpCircuit.h"

#include "nq/ampsim/builders/ClampedValue.h"
#include "nq/plugins/graph/NodeInspector.h"

namespace nq::ampsim::circuit
{
namespace
{
// Treats the document's graph as one ordered list from input to output and edits it in that form.
// Each edit first tries the new order as a plain list of type ids against isAllowedOrder, and the
// document is touched only when that passes; rewire then rebuilds the connections from a list of
// node ids. Moves and removals go through takeBlock, which splits a copy of the chain into the
// part taken out, the remainder and the old position. A second group of functions maps chain nodes
// to section ids and back, and describes a node in short text.
struct TakenBlock
{
    std::vector<NodeInfo> block;
    std::vector<NodeInfo> rest;
    // Place of the block in the full chain, and also the place in rest where putting it back
    // restores the old order. It stays -1 when nothing was taken.
    int index = -1;
};

// A triode takes a cathode follower directly behind it along, since the follower may not stand
// without it. In input, triode, cathode-follower, tone-stack, output, taking the triode gives a
// block of two, a rest of three and index 1. Taking the follower itself gives a block of one. The
// document is not changed.
TakenBlock takeBlock (const GraphDocument& document, const juce::String& nodeId)
{
    TakenBlock taken;
    taken.rest = chain (document);
    for (size_t i = 0; i < taken.rest.size(); ++i)
    {
        const auto& node = taken.rest[i];
        if (node.id != nodeId)
            continue;
        // The two ends are fixed. The result then has index -1 and an empty block, while rest
        // still holds the full chain, so callers must test the index first.
        if (node.type == "input" || node.type == "output")
            return taken;
        size_t count = 1;
        if (isTriode (node.type) && i + 1 < taken.rest.size() && taken.rest[i + 1].type == "cathode-follower")
            count = 2;
        taken.block.assign (taken.rest.begin() + (long)i, taken.rest.begin() + (long)(i + count));
        // The block has to be copied out before this erase. Afterwards the reference named node no
        // longer refers to the node that was found.
        taken.rest.erase (taken.rest.begin() + (long)i, taken.rest.begin() + (long)(i + count));
        taken.index = (int)i;
        return taken;
    }
    return taken;
}

juce::StringArray typesOf (const std::vector<NodeInfo>& nodes)
{
    juce::StringArray types;
    for (const auto& node : nodes)
        types.add (node.type);
    return types;
}

juce::StringArray idsOf (const std::vector<NodeInfo>& nodes)
{
    juce::StringArray ids;
    for (const auto& node : nodes)
        ids.add (node.id);
    return ids;
}

juce::String stageSection (int stage) { return "ch0.s" + juce::String (stage); }

/** The section of every chain node, in chain order. */
juce::StringArray sectionsOf (const std::vector<NodeInfo>& nodes)
{
    juce::StringArray sections;
    // Number of triodes passed, and so the number of the next stage. A triode takes it and counts
    // on, a follower looks back to the stage before, and a divider looks ahead. For input, triode,
    // divider, triode, cathode-follower the sections are in, ch0.s0, ch0.s1, ch0.s1, ch0.s1.
    int stages = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const auto& type = nodes[i].type;
        juce::String section;
        if (type == "input")
            section = "in";
        else if (isTriode (type))
            section = stageSection (stages++);
        else if (type == "cathode-follower")
            section = stages > 0 ? stageSection (stages - 1) : juce::String();
        else if (type == "divider")
        {
            // A divider belongs to the next triode, even with other blocks between them. With no
            // triode further on, its section stays empty.
            for (size_t j = i + 1; j < nodes.size(); ++j)
                if (isTriode (nodes[j].type))
                {
                    section = stageSection (stages);
                    break;
                }
        }
        else if (type == "gain-pot")
            section = "ch0.gain";
        else if (type == "tone-stack")
            section = "ch0.tone";
        else if (type == "master")
            section = "master";
        else if (type == "phase-inverter")
            section = "pi";
        else if (type == "power-amp")
            section = "pa";
        else if (type == "output-transformer")
            section = "ot";
        else if (type == "output")
            section = "load";
        // Added for unknown types too, as an empty string, so that the result keeps the same
        // indices as the nodes.
        sections.add (section);
    }
    return sections;
}
} // namespace

// The trace may stop before the output when a connection is missing. Such a list fails
// isAllowedOrder, so the edits below then offer no positions.
std::vector<NodeInfo> chain (const GraphDocument& document)
{
    return plugins::graph::traceChain (document, "input", "output").nodes;
}

// Tests an order without needing a document, so callers can try candidates cheaply. It does not
// ask for a power stage or a tube stage: input followed by output passes here, while validate
// reports both as missing. This lets a user take an amp apart and rebuild it step by step.
bool isAllowedOrder (const juce::StringArray& typeIds)
{
    if (typeIds.size() < 2 || typeIds[0] != "input" || typeIds[typeIds.size() - 1] != "output")
        return false;
    int highest = 0;
    juce::String previous;
    int stages = 0;
    bool dividerWaits = false;
    for (int i = 0; i < typeIds.size(); ++i)
    {
        const auto& type = typeIds[i];
        if ((type == "input" && i != 0) || (type == "output" && i != typeIds.size() - 1))
            return false;
        const int rank = rankOf (type);
        // Rank 1 may repeat, which allows several preamp blocks in a row. From rank 2 on an equal
        // rank means a second block of the same type, such as two masters.
        if (rank < highest || (rank >= 2 && rank == highest))
            return false;
        highest = rank;
        if (type == "cathode-follower" && !isTriode (previous))
            return false;
        if ((type == "gain-pot" || type == "tone-stack") && stages == 0)
            return false;
        // A negative maxCount means no limit. A type the catalog does not know skips this test and
        // is judged by the order rules alone.
        if (const auto* spec = catalog().find (type); spec != nullptr && spec->maxCount >= 0)
        {
            int count = 0;
            for (const auto& other : typeIds)
                count += other == type ? 1 : 0;
            if (count > spec->maxCount)
                return false;
        }
        if (type == "divider")
        {
            // compileDraft holds one waiting divider at a time, so a second one before the next
            // triode would replace the first.
            if (dividerWaits)
                return false;
            dividerWaits = true;
        }
        if (isTriode (type))
        {
            ++stages;
            // The triode uses up the waiting divider. One that no triode uses is refused at the
            // next block of rank 2 or higher, at the latest at the output.
            dividerWaits = false;
        }
        else if (rank > 1 && dividerWaits)
            return false;
        previous = type;
    }
    return true;
}

// A position is the index the new node would have in the chain. The search runs from 1 to the
// index of the output, so input stays first and output last. For a gain-pot in input, triode,
// output the result is just 2, as position 1 has no tube stage before it.
std::vector<int> allowedPositions (const GraphDocument& document, const juce::String& typeId)
{
    std::vector<int> positions;
    if (catalog().find (typeId) == nullptr || typeId == "input" || typeId == "output")
        return positions;
    const auto types = typesOf (chain (document));
    for (int p = 1; p < types.size(); ++p)
    {
        auto candidate = types;
        candidate.insert (p, typeId);
        if (isAllowedOrder (candidate))
            positions.push_back (p);
    }
    return positions;
}

// Returns the new node's id, or an empty string when the position is not allowed or the node could
// not be added. In both cases the existing connections are left alone.
juce::String insertAt (GraphDocument& document, const juce::String& typeId, int position)
{
    const auto positions = allowedPositions (document, typeId);
    if (std::find (positions.begin(), positions.end(), position) == positions.end())
        return {};
    auto ids = idsOf (chain (document));
    // The coordinates are a placeholder, because rewire places the whole chain again.
    const auto id = document.addNode (typeId, { 0.0f, 0.0f });
    if (id.isEmpty())
        return {};
    ids.insert (position, id);
    rewire (document, ids);
    return id;
}

// Positions count in the chain without the block, which is not the same as the index seen on
// screen. In input, triode A, triode B, output, moving A leaves input, B, output, and position 2
// puts A behind B. Position 1 is where A already is, so it is left out.
std::vector<int> allowedMoves (const GraphDocument& document, const juce::String& nodeId)
{
    std::vector<int> positions;
    const auto taken = takeBlock (document, nodeId);
    if (taken.index < 0)
        return positions;
    const auto rest = typesOf (taken.rest);
    const auto block = typesOf (taken.block);
    for (int p = 1; p < rest.size(); ++p)
    {
        if (p == taken.index)
            continue;
        auto candidate = rest;
        for (int k = 0; k < block.size(); ++k)
            candidate.insert (p + k, block[k]);
        if (isAllowedOrder (candidate))
            positions.push_back (p);
    }
    return positions;
}

// Expects a position as allowedMoves gives it, counted without the block, and checks it again, so
// a stale position changes nothing.
bool moveTo (GraphDocument& document, const juce::String& nodeId, int position)
{
    const auto moves = allowedMoves (document, nodeId);
    if (std::find (moves.begin(), moves.end(), position) == moves.end())
        return false;
    const auto taken = takeBlock (document, nodeId);
    auto ids = idsOf (taken.rest);
    for (size_t k = 0; k < taken.block.size(); ++k)
        ids.insert (position + (int)k, taken.block[k].id);
    rewire (document, ids);
    return true;
}

// Removing a triode removes its follower as well. The request is refused when the remainder would
// break the order: in input, triode, tone-stack, output the triode has to stay, as the tone stack
// needs a stage before it.
bool removeFromChain (GraphDocument& document, const juce::String& nodeId)
{
    const auto taken = takeBlock (document, nodeId);
    if (taken.index < 0 || !isAllowedOrder (typesOf (taken.rest)))
        return false;
    for (const auto& node : taken.block)
        document.removeNode (node.id);
    rewire (document, idsOf (taken.rest));
    return true;
}

// Drops all connections in the document, including those of nodes outside the list, then links the
// given ids in order. Callers must therefore pass the complete chain.
void rewire (GraphDocument& document, const juce::StringArray& nodeIds)
{
    for (const auto& edge : document.getEdges())
        document.disconnect (edge);
    for (int k = 0; k < nodeIds.size(); ++k)
    {
        // Lays the chain out as a column: the first node is at height 30, the third at 270.
        // Positions the user chose for these nodes are overwritten.
        document.moveNode (nodeIds[k], { 60.0f, 30.0f + 120.0f * (float)k });
        if (k > 0)
            document.connect ({ nodeIds[k - 1], "out", nodeIds[k], "in" });
    }
}

// An empty result means either that the node is not on the chain or that it has no section.
juce::String sectionFor (const GraphDocument& document, const juce::String& nodeId)
{
    const auto nodes = chain (document);
    const auto sections = sectionsOf (nodes);
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].id == nodeId)
            return sections[(int)i];
    return {};
}

juce::String nodeForSection (const GraphDocument& document, const juce::String& sectionId)
{
    // No node has the section "psu"; the supply settings are parameters of the power stage, so
    // that block answers for it.
    const auto wanted = sectionId == "psu" ? juce::String ("pa") : sectionId;
    const auto nodes = chain (document);
    const auto sections = sectionsOf (nodes);
    // Followers and dividers share a section with their triode. Skipping them makes the triode the
    // answer, even where a divider comes first.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].type != "cathode-follower" && nodes[i].type != "divider" && sections[(int)i] == wanted)
            return nodes[i].id;
    return {};
}

// Finds the followers and dividers that share the node's section. Asked about a follower or
// divider, it lists that node too.
std::vector<NodeInfo> attachments (const GraphDocument& document, const juce::String& nodeId)
{
    std::vector<NodeInfo> attached;
    const auto nodes = chain (document);
    const auto sections = sectionsOf (nodes);
    juce::String section;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].id == nodeId)
        {
            section = sections[(int)i];
            break;
        }
    // Without this return, an empty section would match dividers that have no triode after them.
    if (section.isEmpty())
        return attached;
    for (size_t i = 0; i < nodes.size(); ++i)
        if ((nodes[i].type == "cathode-follower" || nodes[i].type == "divider") && sections[(int)i] == section)
            attached.push_back (nodes[i]);
    return attached;
}

// Looks the node up in the document and not in the chain, so unconnected blocks get a text as
// well. Types without a branch below give an empty string.
juce::String describeNode (const GraphDocument& document, const juce::String& nodeId)
{
    using plugins::graph::NodeInspector;
    const auto node = document.findNode (nodeId);
    if (!node)
        return {};
    const auto ohm = juce::String::charToString (0x03a9);
    const auto dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    const auto get = [&] (const char* id) { return builders::clampedParameter (document, nodeId, id); };
    // Limits the index to the table size, so a value outside the list picks the nearest end
    // instead of reading past it.
    const auto pick = [&] (const char* id, int size)
    { return juce::jlimit (0, size - 1, builders::clampedChoice (document, nodeId, id)); };

    if (isTriode (node->type))
        return triodeTubes[pick ("tube", triodeTubes.size())] + dot +
               NodeInspector::formatValue (get ("plateResistorOhms"), ohm) + "\n" +
               NodeInspector::formatValue (get ("cathodeResistorOhms"), ohm) + dot +
               NodeInspector::formatValue (get ("supplyVolts"), "V");
    if (node->type == "divider")
        return NodeInspector::formatValue (get ("seriesOhms"), ohm) + juce::String::fromUTF8 (" \xe2\x86\x92 ") +
               NodeInspector::formatValue (get ("shuntOhms"), ohm);
    // With default values the first line shows four 6L6GC tubes, and the second the topology and
    // the feedback in dB.
    if (node->type == "power-amp")
        return tubeCounts[pick ("count", tubeCounts.size())] + juce::String::fromUTF8 (" \xc3\x97 ") +
               powerTubes[pick ("tube", powerTubes.size())] + "\n" +
               (pick ("topology", 2) == 1 ? juce::translate ("Single-ended") : juce::translate ("Push-pull")) + dot +
               NodeInspector::formatValue (get ("feedbackDb"), "dB");
    if (node->type == "cathode-follower")
        return NodeInspector::formatValue (get ("headroomVolts"), "V");
    return {};
}
} // namespace nq::ampsim::circuit
