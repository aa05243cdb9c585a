#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace nq::te
{
class Edit;

/** The identity of a track, clip or other item of an edit. It is stored in the
    item's node as the property "id", so it survives saving, loading and undo. */
class EditItemID
{
public:
    EditItemID() = default;

    static EditItemID fromRawID (std::uint64_t raw) noexcept
    {
        EditItemID i;
        i.rawID = raw;
        return i;
    }
    /** Parses the decimal text form; anything else gives an invalid id. */
    static EditItemID fromString (const juce::String& text);
    static EditItemID fromVar (const juce::var& value) { return fromString (value.toString()); }
    /** The id stored in a node's "id" property (invalid when there is none). */
    static EditItemID fromID (const juce::ValueTree& state);

    /** The node's id, or a new one written into the node (without undo) when it has none. */
    static EditItemID readOrCreateNewID (Edit& edit, juce::ValueTree state);

    /** Gives every node of the tree that carries an id a fresh one, so that a copy
        can live beside its original. */
    static void remapIDs (juce::ValueTree& tree, juce::UndoManager* undoManager, Edit& edit);

    bool isValid() const noexcept { return rawID != 0; }
    bool isInvalid() const noexcept { return rawID == 0; }
    std::uint64_t getRawID() const noexcept { return rawID; }
    juce::String toString() const { return isValid() ? juce::String ((juce::uint64)rawID) : juce::String(); }
    juce::var toVar() const { return toString(); }

    void writeID (juce::ValueTree& state, juce::UndoManager* undoManager) const;

    bool operator== (const EditItemID& other) const noexcept { return rawID == other.rawID; }
    bool operator!= (const EditItemID& other) const noexcept { return rawID != other.rawID; }
    bool operator<(const EditItemID& other) const noexcept { return rawID < other.rawID; }

private:
    std::uint64_t rawID = 0;
};
} // namespace nq::te
