/*
 * Exercises the rules for a linear amp chain: where a type may be inserted, which orders are
 * valid, and how nodes are moved, removed, described and tied to schematic sections. A test builds
 * a document from a list of types, keeps the returned ids in chain order and calls the circuit
 * functions on it. Editing calls check the resulting order first and report a refusal by an empty
 * id or false. Accepted edits also lay the column out again.
 */
#include "BuilderTestSupport.h"

#include <gtest/gtest.h>

namespace ampcircuitchaintest
{
using namespace nq::ampsim;
using test::BuilderDocument;

// The triodes stand at indexes 1 and 3, and the positions expected further down follow from that.
const juce::StringArray fullChain { "input",          "triode",    "gain-pot",           "triode", "master",
                                    "phase-inverter", "power-amp", "output-transformer", "output" };

TEST (AmpCircuitChain, OffersOnlyThePositionsTheRulesAllow)
{
    BuilderDocument empty;
    empty.chainOf ({ "input", "output" });
    // A position is the index the new node would take, so 1 is the one gap between input and
    // output. The gain pot, tone stack and cathode follower need a stage before them and find
    // none, the input exists already, and an unknown type fits nowhere.
    const std::pair<const char*, std::vector<int>> emptyCases[] = {
        { "triode", { 1 } },    { "gain-pot", {} },
        { "tone-stack", {} },   { "cathode-follower", {} },
        { "master", { 1 } },    { "phase-inverter", { 1 } },
        { "power-amp", { 1 } }, { "output-transformer", { 1 } },
        { "input", {} },        { "bogus", {} },
    };
    for (const auto& [type, positions] : emptyCases)
        EXPECT_EQ (circuit::allowedPositions (empty.document, type), positions) << type;

    BuilderDocument amp;
    amp.chainOf (fullChain);
    // A follower must come directly after a triode, which stands at 1 and 3, hence 2 and 4.
    EXPECT_EQ (circuit::allowedPositions (amp.document, "cathode-follower"), (std::vector<int> { 2, 4 }));
    // A divider needs a triode somewhere after it. Position 3 lies between the gain pot and the
    // second triode and still works, while from 4 on no triode follows.
    EXPECT_EQ (circuit::allowedPositions (amp.document, "divider"), (std::vector<int> { 1, 2, 3 }));
    EXPECT_TRUE (circuit::allowedPositions (amp.document, "gain-pot").empty());
}

TEST (AmpCircuitChain, OrderRulesRejectEachKindOfMistake)
{
    // The rejected rows cover a missing end, a master ahead of a triode, a doubled single type, a
    // follower or tone stack without its stage, two dividers for one triode, and a divider with no
    // triode after it. A tone stack may stand between a divider and the triode it serves.
    const std::pair<juce::StringArray, bool> cases[] = {
        { { "input", "triode", "output" }, true },
        { { "input" }, false },
        { { "triode", "output" }, false },
        { { "input", "master", "triode", "output" }, false },
        { { "input", "triode", "master", "master", "output" }, false },
        { { "input", "cathode-follower", "triode", "output" }, false },
        { { "input", "tone-stack", "triode", "output" }, false },
        { { "input", "divider", "divider", "triode", "output" }, false },
        { { "input", "divider", "gain-pot", "triode", "output" }, false }, // gain pot before any stage
        { { "input", "triode", "divider", "tone-stack", "triode", "output" }, true },
        { { "input", "triode", "divider", "master", "output" }, false },
        { { "input", "triode", "output", "output" }, false },
    };
    for (const auto& [types, allowed] : cases)
        EXPECT_EQ (circuit::isAllowedOrder (types), allowed) << types.joinIntoString (" ");
}

TEST (AmpCircuitChain, InsertMoveAndRemoveAreOneUndoStepEachAndRelayTheColumn)
{
    BuilderDocument amp;
    auto& d = amp.document;
    const auto ids = amp.chainOf ({ "input", "output" });
    // Building the chain leaves undo steps of its own. Clearing them makes sure that the three
    // undos at the end match the three edits made here.
    amp.undo.clearUndoHistory();

    amp.undo.beginNewTransaction ("Insert");
    const auto triode = circuit::insertAt (d, "triode", 1);
    ASSERT_TRUE (triode.isNotEmpty());
    EXPECT_TRUE (circuit::insertAt (d, "gain-pot", 1).isEmpty()); // before the stage
    // A new transaction keeps this insertion apart from the first one, otherwise a single undo
    // would take back both.
    amp.undo.beginNewTransaction ("Insert");
    const auto gain = circuit::insertAt (d, "gain-pot", 2);
    ASSERT_TRUE (gain.isNotEmpty());
    EXPECT_EQ (amp.chainTypes().joinIntoString (" "), "input triode gain-pot output");
    // Nodes stand in one column, 120 apart and starting at 30, so the output at index 3 sits at 30
    // + 360 = 390.
    for (const auto& [k, node] :
         std::vector<std::pair<int, juce::String>> { { 0, ids[0] }, { 1, triode }, { 2, gain }, { 3, ids[1] } })
        EXPECT_EQ (d.findNode (node)->position, juce::Point<float> (60.0f, 30.0f + 120.0f * (float)k));

    EXPECT_FALSE (circuit::removeFromChain (d, triode)); // the gain pot would lose its stage
    // The input can't go, because a chain has to start with it.
    EXPECT_FALSE (circuit::removeFromChain (d, ids[0]));
    amp.undo.beginNewTransaction ("Remove");
    EXPECT_TRUE (circuit::removeFromChain (d, gain));
    EXPECT_EQ (amp.chainTypes().joinIntoString (" "), "input triode output");
    // The output has moved up to index 2, and 30 + 2 * 120 = 270.
    EXPECT_EQ (d.findNode (ids[1])->position.y, 270.0f);

    // The undos run backwards through the removal, the gain pot and the triode. The refused calls
    // in between must not have left any change behind.
    amp.undo.undo();
    EXPECT_EQ (amp.chainTypes().joinIntoString (" "), "input triode gain-pot output");
    amp.undo.undo();
    EXPECT_EQ (amp.chainTypes().joinIntoString (" "), "input triode output");
    amp.undo.undo();
    EXPECT_EQ (amp.chainTypes().joinIntoString (" "), "input output");
}

TEST (AmpCircuitChain, AStageMovesAndLeavesWithItsFollowerButNotItsDivider)
{
    BuilderDocument amp;
    auto& d = amp.document;
    const auto ids = amp.chainOf ({ "input", "triode", "cathode-follower", "divider", "triode", "output" });
    // Without its block the chain is input, divider, triode, output; position 1 is where it stands.
    EXPECT_EQ (circuit::allowedMoves (d, ids[1]), (std::vector<int> { 2, 3 }));
    // Kept for comparison, since a refused move must leave the wiring untouched.
    const auto edgesBefore = d.getEdges();
    // Moving to the present place counts as refused, and so does 4, which would lie behind the
    // output.
    EXPECT_FALSE (circuit::moveTo (d, ids[1], 1));
    EXPECT_FALSE (circuit::moveTo (d, ids[1], 4));
    EXPECT_EQ (d.getEdges(), edgesBefore);
    EXPECT_EQ (d.findNode (ids[2])->position.y, 270.0f);

    // The target is counted in the chain without the moved block. Position 3 of input, divider,
    // triode, output is just before the output, so the triode lands at 3 and its follower at 4.
    EXPECT_TRUE (circuit::moveTo (d, ids[1], 3));
    EXPECT_EQ (amp.chainTypes().joinIntoString (" "), "input divider triode triode cathode-follower output");
    EXPECT_EQ (circuit::chain (d)[3].id, ids[1]);
    EXPECT_EQ (circuit::chain (d)[4].id, ids[2]);

    // Removing the stage takes its follower along, as it could not stand without a triode. The
    // divider stays, because another triode still follows it.
    EXPECT_TRUE (circuit::removeFromChain (d, ids[1]));
    EXPECT_EQ (amp.chainTypes().joinIntoString (" "), "input divider triode output");
    EXPECT_FALSE (d.findNode (ids[2]).has_value());
}

TEST (AmpCircuitChain, SectionsTieNodesToTheSchematic)
{
    BuilderDocument amp;
    auto& d = amp.document;
    const auto ids =
        amp.chainOf ({ "input", "triode", "cathode-follower", "divider", "triode", "gain-pot", "tone-stack", "master",
                       "phase-inverter", "power-amp", "output-transformer", "output" });
    // A follower shares the section of the triode before it, a divider that of the triode after
    // it. So the divider at index 3 belongs to "ch0.s1", not "ch0.s0".
    const char* sections[] = { "in",       "ch0.s0", "ch0.s0", "ch0.s1", "ch0.s1", "ch0.gain",
                               "ch0.tone", "master", "pi",     "pa",     "ot",     "load" };
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ (circuit::sectionFor (d, ids[i]), sections[i]) << i;
    // This divider is added without being wired into the chain, so it has no section.
    const auto loose = d.addNode ("divider", {});
    EXPECT_EQ (circuit::sectionFor (d, loose), "");

    EXPECT_EQ (circuit::nodeForSection (d, "ch0.s0"), ids[1]);
    // The way back leads to the triode itself, even though the divider in the same section comes
    // earlier in the chain.
    EXPECT_EQ (circuit::nodeForSection (d, "ch0.s1"), ids[4]);
    // No node reports "psu" as its section, yet the lookup maps it to the power amp.
    EXPECT_EQ (circuit::nodeForSection (d, "psu"), ids[9]);
    EXPECT_EQ (circuit::nodeForSection (d, "ch0.s7"), "");

    const auto idsOf = [] (const std::vector<nq::plugins::graph::NodeInfo>& nodes)
    {
        juce::StringArray list;
        for (const auto& n : nodes)
            list.add (n.id);
        return list;
    };
    // Attachments are the follower behind a triode and the divider ahead of it. A gain pot has
    // none.
    EXPECT_EQ (idsOf (circuit::attachments (d, ids[1])), juce::StringArray (ids[2]));
    EXPECT_EQ (idsOf (circuit::attachments (d, ids[4])), juce::StringArray (ids[3]));
    EXPECT_TRUE (circuit::attachments (d, ids[5]).empty());
}

TEST (AmpCircuitChain, NodeSummaries)
{
    BuilderDocument amp;
    auto& d = amp.document;
    // A summary depends on the node alone, so this chain can ignore the order rules and do without
    // input and output.
    const auto ids = amp.chainOf ({ "triode", "divider", "power-amp", "cathode-follower", "master" });
    // These texts go through fromUTF8 because JUCE's plain constructor from a char pointer expects
    // ASCII.
    const auto dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    const auto ohm = juce::String::fromUTF8 ("\xce\xa9");
    // Values are shown with three significant digits: 1500 becomes "1.50 k" and 100000 becomes
    // "100 k".
    EXPECT_EQ (circuit::describeNode (d, ids[0]), "12AX7" + dot + "100 k" + ohm + "\n1.50 k" + ohm + dot + "300 V");
    EXPECT_EQ (circuit::describeNode (d, ids[1]),
               "470 k" + ohm + juce::String::fromUTF8 (" \xe2\x86\x92 ") + "470 k" + ohm);
    // The stored count is the index 2, and the summary must show the choice behind it, "4".
    EXPECT_EQ (circuit::describeNode (d, ids[2]),
               "4" + juce::String::fromUTF8 (" \xc3\x97 ") + "6L6GC\nPush-pull" + dot + "6.00 dB");
    d.setParameter (ids[2], "topology", 1);
    EXPECT_TRUE (circuit::describeNode (d, ids[2]).contains ("Single-ended"));
    EXPECT_EQ (circuit::describeNode (d, ids[3]), "40.0 V");
    // A type without a summary and an id that does not exist both give an empty text, so the
    // caller can't tell them apart.
    EXPECT_EQ (circuit::describeNode (d, ids[4]), "");
    EXPECT_EQ (circuit::describeNode (d, "n99"), "");
}
} // namespace ampcircuitchaintest
