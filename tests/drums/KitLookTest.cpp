/*
 * Checks the plain description of how a kit looks: how it is read from a parameter tree, when two
 * looks count as equal and which microphone type a slot receives. The reading test builds a tree
 * with just the parameters it names, so absent ones exercise the fallbacks. The comparison test
 * changes one field at a time on a copy of a default look. A freshly built scene is checked at the
 * end.
 */
#include "EditorFixtures.h"

#include "nq/drums/processor/ParameterIds.h"
#include "nq/drums/ui3d/KitScene.h"
#include "nq/test/BareProcessor.h"

namespace
{
using namespace nq::drums;
using namespace nq::drums::ui3d;

// Exists so that the parameter tree has a processor to attach to.
struct LookProcessor : nq::test::BareProcessor<>
{
    const juce::String getName() const override { return "look"; }
};

/** A tree holding only the parameters a test names, with free ranges so any raw value can be set. */
struct SparseTree
{
    explicit SparseTree (std::initializer_list<juce::String> ids) : state (processor, nullptr, "look", layoutOf (ids))
    {
    }

    // Static because it runs in the constructor's initialiser list, before the state it feeds
    // exists.
    static juce::AudioProcessorValueTreeState::ParameterLayout layoutOf (std::initializer_list<juce::String> ids)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        for (const auto& id : ids)
            layout.add (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID (id, 1), id, juce::NormalisableRange<float> (-100.0f, 100.0f), 0.0f));
        return layout;
    }

    // The host call takes a value from 0 to 1, so the raw one is mapped first: over -100 to 100,
    // 1.5 becomes 0.5075. The id must be one given to the constructor, as the looked-up pointer is
    // used unchecked.
    void set (const juce::String& id, float value)
    {
        state.getParameter (id)->setValueNotifyingHost (state.getParameter (id)->convertTo0to1 (value));
    }

    // Must stay declared before state: members are built in this order and destroyed in reverse,
    // and the state is constructed on the processor.
    LookProcessor processor;
    juce::AudioProcessorValueTreeState state;
};

TEST (KitLook, ReadsRoundedValuesAndFillsMissingParameters)
{
    SparseTree empty ({ "unrelated" });
    const auto none = readKitLook (empty.state);
    for (const auto& piece : none.pieces)
    {
        EXPECT_EQ (piece.model, 0);
        EXPECT_EQ (piece.head, 0);
        EXPECT_FALSE (piece.wires);
        EXPECT_FALSE (piece.port);
        EXPECT_EQ (piece.portSize, 0.0f);
    }
    EXPECT_EQ (none.micTypes, (std::array<std::int32_t, pieceCount> {}));
    EXPECT_EQ (none.roomType, 0);
    // Room size is the exception among the fallbacks: 1 instead of 0.
    EXPECT_EQ (none.roomSize, 1.0f);

    SparseTree tree ({ "kick.model", "snare.model", "snare.wires", "tom1.wires", "kick.port", "kick.portSize",
                       "ride.micType", "room.type", "room.size" });
    // Choices round to the nearest whole number with halves going up: 1.5 gives 2, 2.49 gives 2
    // and 2.5 gives 3. Switches turn on from 0.5, so 0.49 stays off. Sizes are not rounded.
    tree.set ("kick.model", 1.5f);
    tree.set ("snare.model", 2.49f);
    tree.set ("snare.wires", 0.5f);
    tree.set ("tom1.wires", 0.49f);
    tree.set ("kick.port", 1.0f);
    tree.set ("kick.portSize", 12.5f);
    tree.set ("ride.micType", 3.6f);
    tree.set ("room.type", 2.5f);
    tree.set ("room.size", 1.7f);
    const auto look = readKitLook (tree.state);
    EXPECT_EQ (look.pieces[0].model, 2);
    EXPECT_EQ (look.pieces[1].model, 2);
    EXPECT_TRUE (look.pieces[1].wires);
    EXPECT_FALSE (look.pieces[2].wires);
    EXPECT_TRUE (look.pieces[0].port);
    // The tolerance covers the trip through the 0 to 1 range and back in float.
    EXPECT_NEAR (look.pieces[0].portSize, 12.5f, 1e-4f);
    EXPECT_EQ (look.micTypes[static_cast<std::size_t> (Piece::ride)], 4);
    EXPECT_EQ (look.roomType, 3);
    EXPECT_NEAR (look.roomSize, 1.7f, 1e-4f);
}

TEST (KitLook, EqualWithinTheSlideTolerances)
{
    const KitLook base;
    // A default-built look has wires and a port size of 10, unlike one read from an empty tree,
    // which has no wires and size 0.
    EXPECT_TRUE (base.pieces[0].wires);
    EXPECT_EQ (base.pieces[0].portSize, 10.0f);

    struct Case
    {
        const char* what;
        void (*change) (KitLook&);
        bool equal;
    };
    // The two sizes may drift by 0.005 and 0.05 and still compare equal, with a case just past
    // each limit; the other fields changed here must match exactly.
    const Case cases[] = {
        { "room size +0.005", [] (KitLook& l) { l.roomSize += 0.005f; }, true },
        { "room size +0.0051", [] (KitLook& l) { l.roomSize += 0.0051f; }, false },
        { "port size +0.05", [] (KitLook& l) { l.pieces[0].portSize += 0.05f; }, true },
        { "port size +0.051", [] (KitLook& l) { l.pieces[0].portSize += 0.051f; }, false },
        { "microphone type", [] (KitLook& l) { l.micTypes[5] = 1; }, false },
        { "head", [] (KitLook& l) { l.pieces[3].head = 2; }, false },
        { "model", [] (KitLook& l) { l.pieces[9].model = 1; }, false },
        { "wires", [] (KitLook& l) { l.pieces[1].wires = false; }, false },
        { "room type", [] (KitLook& l) { l.roomType = 4; }, false },
    };
    for (const auto& c : cases)
    {
        KitLook changed = base;
        c.change (changed);
        EXPECT_EQ (changed == base, c.equal) << c.what;
        // Compared in both directions, so the tolerance has to be symmetric.
        EXPECT_EQ (base == changed, c.equal) << c.what;
    }
}

TEST (KitLook, ExtraMicrophoneSlotsHaveFixedTypes)
{
    KitLook look;
    // 4 is none of the fixed types listed below, so an extra slot that read the look instead would
    // show up.
    look.micTypes.fill (4);
    EXPECT_EQ (micTypeForSlot (look, 0), 4);
    EXPECT_EQ (micTypeForSlot (look, 11), 4);
    const std::pair<int, int> fixed[] = { { 12, 3 }, { 13, 0 }, { 14, 2 }, { 15, 2 }, { 16, 3 }, { 17, 3 } };
    for (const auto& [slot, type] : fixed)
        EXPECT_EQ (micTypeForSlot (look, slot), type) << slot;

    const Scene scene;
    EXPECT_EQ (scene.boundsRadius, 1.5f);
    EXPECT_EQ (scene.lights[0].halfSize, (std::array<float, 2> { 0.5f, 0.5f }));
    for (const auto& piece : scene.pieces)
        EXPECT_FALSE (piece.present);
}
} // namespace
