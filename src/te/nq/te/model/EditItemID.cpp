/*
 * Reads, creates and renews the ids stored in state nodes. Reading ends in fromString, so a
 * missing or malformed property counts as no id.
 */
#include "nq/te/model/EditItemID.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"

namespace nq::te
{
EditItemID EditItemID::fromString (const juce::String& text)
{
    auto t = text.trim();
    // "-5" and "12a" are refused here; "0" passes, but its raw value 0 is invalid as well.
    if (t.isEmpty() || t.length() > 20 || !t.containsOnly ("0123456789"))
        return {};
    return fromRawID ((std::uint64_t)t.getLargeIntValue());
}

EditItemID EditItemID::fromID (const juce::ValueTree& state) { return fromVar (state[IDs::id]); }

EditItemID EditItemID::readOrCreateNewID (Edit& edit, juce::ValueTree state)
{
    auto id = fromID (state);
    if (!id.isValid())
    {
        id = edit.createNewItemID();
        id.writeID (state, nullptr);
    }
    return id;
}

void EditItemID::remapIDs (juce::ValueTree& tree, juce::UndoManager* undoManager, Edit& edit)
{
    // A node without a valid id stays without one, but its children are still visited.
    if (fromID (tree).isValid())
        edit.createNewItemID().writeID (tree, undoManager);

    for (auto child : tree)
        remapIDs (child, undoManager, edit);
}

void EditItemID::writeID (juce::ValueTree& state, juce::UndoManager* undoManager) const
{
    state.setProperty (IDs::id, toString(), undoManager);
}
} // namespace nq::te
