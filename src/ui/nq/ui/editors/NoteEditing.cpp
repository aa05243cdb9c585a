/*
 * Sends note edits to the clip service and keeps the selection meaningful across the snapshots
 * that follow. Adding or updating notes stores them as pending and passes the service's result to
 * handle, which drops them again on failure. The next setClip looks for the pending notes in the
 * new snapshot and selects what it finds; with none pending it carries the old indices over if the
 * clip is the same. Selection changes all go through setSelection, the one place that fires the
 * callback.
 */
#include "nq/ui/editors/NoteEditing.h"

#include <cmath>
#include <unordered_map>

namespace nq::ui
{
namespace
{
/** Starts and lengths written by the service come back through the engine's beat conversion. */
constexpr double matchTolerance = 0.0001;

bool samePlace (const services::EditableNote& a, const services::EditableNote& b)
{
    // Velocity and articulation do not count, so two notes in the same place match even if they
    // differ in those.
    return a.pitch == b.pitch && std::abs (a.startBeats - b.startBeats) < matchTolerance &&
           std::abs (a.lengthBeats - b.lengthBeats) < matchTolerance;
}
} // namespace

NoteEditing::NoteEditing (services::MidiClipService& serviceToUse) : service (serviceToUse) {}

void NoteEditing::setSelection (Selection newSelection)
{
    if (newSelection == selection)
        return;

    selection = std::move (newSelection);

    if (onSelectionChanged)
        onSelectionChanged();
}

void NoteEditing::selectOnly (int index) { setSelection ({ index }); }

void NoteEditing::add (int index)
{
    auto copy = selection;
    copy.insert (index);
    setSelection (std::move (copy));
}

void NoteEditing::toggle (int index)
{
    auto copy = selection;

    // erase returns the number of removed entries, so 0 means the note was not selected and has to
    // be added.
    if (!copy.erase (index))
        copy.insert (index);

    setSelection (std::move (copy));
}

void NoteEditing::selectAll()
{
    Selection all;

    if (clip)
        for (const auto& note : clip->notes)
            all.insert (note.index);

    setSelection (std::move (all));
}

std::vector<services::EditableNote> NoteEditing::getSelectedNotes() const
{
    std::vector<services::EditableNote> result;

    if (clip)
        for (const auto& note : clip->notes)
            if (selection.contains (note.index))
                result.push_back (note);

    return result;
}

void NoteEditing::addNotes (std::vector<services::EditableNote> notes, const juce::String& undoName)
{
    if (!clip || notes.empty())
        return;

    // Stored before the call, so the notes are already known should a new snapshot arrive while
    // the service is still working.
    pendingNotes = notes;
    handle (service.addNotes (clip->clipId, notes, undoName));
}

void NoteEditing::updateNotes (std::vector<services::EditableNote> notes, const juce::String& undoName)
{
    if (!clip || notes.empty())
        return;

    pendingNotes = notes;
    handle (service.updateNotes (clip->clipId, notes, undoName));
}

// The change must leave the index alone, since updateNotes finds the note to write by it.
void NoteEditing::changeSelection (const std::function<void (services::EditableNote&)>& change,
                                   const juce::String& undoName)
{
    auto notes = getSelectedNotes();

    for (auto& note : notes)
        change (note);

    updateNotes (std::move (notes), undoName);
}

// Leaves the selection as it is; the caller clears it when this returns true.
bool NoteEditing::removeNotes (const std::vector<int>& indices)
{
    if (!clip || indices.empty())
        return false;

    const auto result = service.removeNotes (clip->clipId, indices);
    handle (result);
    return result.has_value();
}

bool NoteEditing::removeSelection() { return removeNotes ({ selection.begin(), selection.end() }); }

void NoteEditing::addChord (const std::vector<int>& pitches, double startBeats, double lengthBeats, int velocity)
{
    if (!clip)
        return;

    handle (service.addChord (clip->clipId, pitches, startBeats, lengthBeats, velocity));
}

void NoteEditing::setClip (std::optional<services::MidiClipInfo> newClip)
{
    // Has to be worked out before the next line replaces the old clip.
    const bool sameClip = clip && newClip && newClip->clipId == clip->clipId;
    clip = std::move (newClip);

    Selection rebuilt;

    if (clip && !pendingNotes.empty())
    {
        // Each pending note takes the first partner in clip order that is not taken yet, so two
        // identical notes both come back. Only notes of its pitch can match, so those are all it scans.
        std::unordered_map<int, std::vector<const services::EditableNote*>> byPitch;

        for (const auto& note : clip->notes)
            byPitch[note.pitch].push_back (&note);

        for (const auto& pending : pendingNotes)
        {
            const auto candidates = byPitch.find (pending.pitch);

            if (candidates == byPitch.end())
                continue;

            // Of two identical pending notes, the first takes index 3, say, and the second then
            // skips 3 and takes 4. A note without a partner is left unselected.
            for (const auto* note : candidates->second)
                if (samePlace (pending, *note) && !rebuilt.contains (note->index))
                {
                    rebuilt.insert (note->index);
                    break;
                }
        }
    }
    else if (clip && sameClip)
    {
        const auto count = static_cast<int> (clip->notes.size());

        // Indices past the end are dropped: {1, 5} becomes {1} in a clip of four notes.
        for (const auto index : selection)
            if (index < count)
                rebuilt.insert (index);
    }

    // Cleared before the callback runs, so that notes sent from within it stay pending.
    pendingNotes.clear();
    setSelection (std::move (rebuilt));
}

void NoteEditing::handle (const core::Result<void>& result)
{
    if (result)
        return;

    // Otherwise the next snapshot would be searched for notes that were never written.
    pendingNotes.clear();
    const auto message = juce::String::fromUTF8 (result.error().message.c_str());
    juce::Logger::writeToLog ("Key Editor: " + message);

    if (onError)
        onError (message);
}
} // namespace nq::ui
