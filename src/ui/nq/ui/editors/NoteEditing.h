#pragma once

#include "nq/core/Error.h"
#include "nq/services/midi/MidiClipService.h"

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace nq::ui
{
/** The note grid's model: the clip snapshot being edited, the selected notes, and every note edit
    as one call of the MIDI clip service. It never changes the snapshot itself; the owner hands in a
    fresh one after the service's notification, and the notes just sent are selected again in it
    (found by pitch, start and length, since an edit may reorder the clip's notes). Message thread. */
class NoteEditing
{
public:
    using Selection = std::set<int>;

    explicit NoteEditing (services::MidiClipService&);

    NoteEditing (const NoteEditing&) = delete;
    NoteEditing& operator= (const NoteEditing&) = delete;

    std::function<void()> onSelectionChanged;
    std::function<void (const juce::String&)> onError; // the bare message of a failed edit

    const std::optional<services::MidiClipInfo>& getClip() const noexcept { return clip; }
    const Selection& getSelection() const noexcept { return selection; }
    bool isSelected (int index) const { return selection.contains (index); }

    /** Calls onSelectionChanged only when the set differs from the current one. */
    void setSelection (Selection);
    void selectOnly (int index);
    void add (int index);
    void toggle (int index);
    void selectAll();
    /** The selected notes in the snapshot's order. */
    std::vector<services::EditableNote> getSelectedNotes() const;

    /** Nothing without a clip or notes; the notes are selected again after the reload. */
    void addNotes (std::vector<services::EditableNote>, const juce::String& undoName);
    /** Writes pitch, start, length and velocity of the notes named by their indices. */
    void updateNotes (std::vector<services::EditableNote>, const juce::String& undoName);
    /** Applies the change to a copy of every selected note and sends them as one edit. */
    void changeSelection (const std::function<void (services::EditableNote&)>& change, const juce::String& undoName);
    /** True when the service removed the notes; false for nothing sent or a failure. */
    bool removeNotes (const std::vector<int>& indices);
    bool removeSelection();
    void addChord (const std::vector<int>& pitches, double startBeats, double lengthBeats, int velocity);

    /** Takes over a new snapshot (or none) and rebuilds the selection for it. */
    void setClip (std::optional<services::MidiClipInfo>);
    /** Reports a failed edit (log line, onError) and forgets the pending notes. */
    void handle (const core::Result<void>&);

private:
    services::MidiClipService& service;
    std::optional<services::MidiClipInfo> clip;
    Selection selection;
    std::vector<services::EditableNote> pendingNotes; // sent, not yet seen in a snapshot
};
} // namespace nq::ui
