/*
 * Reads MIDI clips as plain copies and edits them by clip id and note index. Edits share one
 * order: resolve the clip and check its lock, check the input, open an undo step, then write with
 * the edit's undo manager, so refused input leaves no empty step behind. An index is just a
 * position in the clip's note list and may name another note after an edit, so callers should read
 * the clip again. Changes below a clip come back through the tree callbacks, where walkUp requests
 * an asynchronous update.
 */
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/midi/MidiClipLookup.h"
#include "nq/services/timeline/TimeValues.h"

#include "nq/services/mixing/BakeLock.h"
#include "nq/services/ServiceError.h"

#include "nq/engine/ExpressionMap.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TrackUtilities.h"

#include <algorithm>

namespace nq::services
{
namespace
{
constexpr double shortestNoteBeats = 1.0 / 48.0;

int clampPitch (int p) { return juce::jlimit (0, 127, p); }
int clampVelocity (int v) { return juce::jlimit (1, 127, v); }
// The comparison is false for NaN, so a NaN length also becomes the shortest one.
double atLeastShortest (double l) { return l > shortestNoteBeats ? l : shortestNoteBeats; }
} // namespace

MidiClipService::MidiClipService (ProjectService& projectToUse)
    : EditTreeService (projectToUse, &Listener::midiClipChanged)
{
}

MidiClipService::~MidiClipService() = default;

// Climbs from the changed node to the clip that holds it. Repeated triggers before the update runs
// merge into one, so an edit of many notes does not notify for each of them.
void MidiClipService::walkUp (juce::ValueTree tree)
{
    for (; tree.isValid(); tree = tree.getParent())
    {
        // Reaching the track first means the change was not inside a MIDI clip, so changes to the
        // track itself cause no update.
        if (tree.hasType (te::IDs::TRACK))
            return;
        if (tree.hasType (te::IDs::MIDICLIP))
        {
            triggerAsyncUpdate();
            return;
        }
    }
}

void MidiClipService::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&) { walkUp (tree); }

void MidiClipService::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    walkUp (child);
    walkUp (parent);
}

void MidiClipService::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // A removed child no longer has a parent. A removed clip is therefore recognised by the child
    // itself, and a removed note by the parent it was taken from, so both walks are needed.
    walkUp (child);
    walkUp (parent);
}

// Null without an open edit; a ValueTree written with a null manager changes without being
// undoable.
juce::UndoManager* MidiClipService::undoManager() const
{
    auto* edit = project.getEdit();
    return edit != nullptr ? edit->getUndoManagerPtr() : nullptr;
}

//==============================================================================
te::MidiClip* MidiClipService::findClip (const juce::String& clipId) const
{
    return services::findMidiClip (project, clipId);
}

te::MidiNote* MidiClipService::findNote (const te::MidiClip& clip, int index) const
{
    const auto notes = clip.getSequence().getNotes();
    return juce::isPositiveAndBelow (index, notes.size()) ? notes.getUnchecked (index) : nullptr;
}

// All or nothing: one index out of range fails the whole call. The result follows the order of the
// indices and repeats a note named twice; updateNotes relies on the order, and removeNotes filters
// the repeats.
core::Result<std::vector<te::MidiNote*>> MidiClipService::findNotes (const te::MidiClip& clip,
                                                                     const std::vector<int>& indices) const
{
    const auto notes = clip.getSequence().getNotes();
    std::vector<te::MidiNote*> found;
    found.reserve (indices.size());
    for (auto index : indices)
    {
        if (!juce::isPositiveAndBelow (index, notes.size()))
            return serviceError (core::ErrorCode::notFound, "Note not found.");
        found.push_back (notes.getUnchecked (index));
    }
    return found;
}

core::Result<void> MidiClipService::checkClipUnlocked (const te::MidiClip& clip) const
{
    return services::checkMidiClipUnlocked (clip);
}

core::Result<te::MidiClip*> MidiClipService::editableClip (const juce::String& clipId) const
{
    return services::editableMidiClip (project, clipId);
}

//==============================================================================
std::vector<std::pair<juce::String, juce::String>> MidiClipService::listClips() const
{
    std::vector<std::pair<juce::String, juce::String>> entries;
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return entries;
    for (auto* track : te::getAudioTracks (*edit))
        for (auto* clip : track->getClips())
            if (dynamic_cast<te::MidiClip*> (clip) != nullptr)
                entries.emplace_back (clip->itemID.toString(), track->getName() + ": " + clip->getName());
    return entries;
}

// Does not check the bake lock, so a locked clip can still be read and displayed. What it returns
// is a snapshot that later edits do not update.
core::Result<MidiClipInfo> MidiClipService::getClip (const juce::String& clipId) const
{
    auto* clip = findClip (clipId);
    if (clip == nullptr)
        return serviceError (core::ErrorCode::notFound, "MIDI clip not found.");

    MidiClipInfo info;
    info.clipId = clipId;
    info.name = clip->getName();
    if (auto* track = clip->getClipTrack())
        info.trackId = dynamic_cast<te::Track*> (track)->itemID.toString();
    const auto position = clip->getPosition();
    info.startSeconds = position.getStart();
    const auto& tempo = clip->edit.getTempoSequence();
    // Both ends are converted and subtracted, rather than the length in seconds, because the tempo
    // can change inside the clip. At a steady 120 beats per minute, 2 seconds give 4 beats.
    info.lengthBeats = tempo.toBeats (position.getEnd()) - tempo.toBeats (position.getStart());

    const auto& list = clip->getSequence();
    // Counts in list order, the same order findNotes uses to turn an index back into a note.
    // Controllers have a count of their own.
    int index = 0;
    for (auto* n : list.getNotes())
        info.notes.push_back ({ index++, n->getNoteNumber(), n->getStartBeat(), n->getLengthBeats(), n->getVelocity(),
                                n->state[engine::noteArticulationProperty].toString() });
    index = 0;
    for (auto* c : list.getControllerEvents())
        info.controllers.push_back ({ index++, c->getType(), c->getBeatPosition(), c->getControllerValue() });
    return info;
}

core::Result<juce::String> MidiClipService::createEmptyClip (te::AudioTrack& track, double startSeconds,
                                                             double lengthSeconds)
{
    if (!project.hasProject())
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    // Negated so that a NaN length is refused too.
    if (!(lengthSeconds > 0.0))
        return serviceError (core::ErrorCode::invalidRequest, "The clip length must be positive.");
    if (auto unlocked = bakeLock::checkClipsUnlocked (track); !unlocked)
        return std::unexpected (unlocked.error());

    project.beginUndoStep (TRANS ("Add MIDI clip"));
    // The end is built from the adjusted start, so the clip keeps its full length even when the
    // start had to be moved.
    const auto start = notNegative (startSeconds);
    auto* clip = track.insertMIDIClip ("MIDI", { start, start + lengthSeconds }, nullptr);
    if (clip == nullptr)
        return serviceError (core::ErrorCode::failed, "Could not create the MIDI clip.");
    return clip->itemID.toString();
}

//==============================================================================
core::Result<void> MidiClipService::addNote (const juce::String& clipId, int pitch, double startBeats,
                                             double lengthBeats, int velocity)
{
    auto clip = editableClip (clipId);
    if (!clip)
        return std::unexpected (clip.error());
    // A single note with a bad pitch or length is refused, whereas addNotes clamps such values.
    // The velocity is clamped in both.
    if (pitch < 0 || pitch > 127 || !(lengthBeats > 0.0))
        return serviceError (core::ErrorCode::invalidRequest, "Invalid note.");

    project.beginUndoStep (TRANS ("Insert note"));
    (*clip)->getSequence().addNote (pitch, notNegative (startBeats), lengthBeats, clampVelocity (velocity), 0,
                                    undoManager());
    return {};
}

// Meant for whole batches, so values out of range are pulled in instead of failing the call: pitch
// 130 becomes 127 and velocity 0 becomes 1. The index of a given note is not read.
core::Result<void> MidiClipService::addNotes (const juce::String& clipId, const std::vector<EditableNote>& notes,
                                              const juce::String& undoName)
{
    auto clip = editableClip (clipId);
    if (!clip)
        return std::unexpected (clip.error());

    project.beginUndoStep (undoName);
    auto& list = (*clip)->getSequence();
    for (auto& n : notes)
        list.addNote (clampPitch (n.pitch), notNegative (n.startBeats), atLeastShortest (n.lengthBeats),
                      clampVelocity (n.velocity), 0, undoManager());
    return {};
}

core::Result<void> MidiClipService::addChord (const juce::String& clipId, const std::vector<int>& pitches,
                                              double startBeats, double lengthBeats, int velocity)
{
    auto clip = editableClip (clipId);
    if (!clip)
        return std::unexpected (clip.error());
    if (pitches.empty() || !(lengthBeats > 0.0))
        return serviceError (core::ErrorCode::invalidRequest, "Empty chord.");

    project.beginUndoStep (TRANS ("Insert chord"));
    auto& list = (*clip)->getSequence();
    // Pitches outside the MIDI range are left out and the rest of the chord is still inserted:
    // 120, 127 and 132 give two notes.
    for (auto pitch : pitches)
        if (pitch >= 0 && pitch <= 127)
            list.addNote (pitch, notNegative (startBeats), lengthBeats, clampVelocity (velocity), 0, undoManager());
    return {};
}

core::Result<void> MidiClipService::removeNotes (const juce::String& clipId, const std::vector<int>& indices)
{
    auto clip = editableClip (clipId);
    if (!clip)
        return std::unexpected (clip.error());
    // Indices are resolved before the first removal, because removing a note shifts the positions
    // of those after it.
    auto notes = findNotes (**clip, indices);
    if (!notes)
        return std::unexpected (notes.error());

    project.beginUndoStep (indices.size() == 1 ? TRANS ("Delete note") : TRANS ("Delete notes"));
    // Keep the values, not the objects: removing one note may rebuild the others' objects.
    std::vector<juce::ValueTree> states;
    // The same index given twice would list its note twice. ValueTree equality compares the shared
    // object, not the contents, so two separate notes with equal values both stay in the list.
    for (auto* n : *notes)
        if (std::find (states.begin(), states.end(), n->state) == states.end())
            states.push_back (n->state);
    auto& list = (*clip)->getSequence();
    for (auto& state : states)
        list.state.removeChild (state, undoManager());
    return {};
}

core::Result<void> MidiClipService::removeNote (const juce::String& clipId, int index)
{
    return removeNotes (clipId, { index });
}

// Writes pitch, start, length and velocity of each given note to the note at its index; the
// articulation on the note's state stays as it is. The indices are all resolved before the undo
// step opens, so one stale index means that nothing changes.
core::Result<void> MidiClipService::updateNotes (const juce::String& clipId, const std::vector<EditableNote>& notes,
                                                 const juce::String& undoName)
{
    auto clip = editableClip (clipId);
    if (!clip)
        return std::unexpected (clip.error());
    std::vector<int> indices;
    for (auto& n : notes)
        indices.push_back (n.index);
    auto found = findNotes (**clip, indices);
    if (!found)
        return std::unexpected (found.error());

    // Collected up front, since changing one note may affect the list's note objects. states[i]
    // belongs to notes[i], because findNotes keeps the order of the indices.
    std::vector<juce::ValueTree> states;
    for (auto* n : *found)
        states.push_back (n->state);

    project.beginUndoStep (undoName);
    auto* um = undoManager();
    for (size_t i = 0; i < notes.size(); ++i)
    {
        te::MidiNote note (states[i]);
        note.setNoteNumber (clampPitch (notes[i].pitch), um);
        // Start and length are set together after clamping, so a length of 0 is stored as 1/48
        // beat.
        note.setStartAndLength (notNegative (notes[i].startBeats), atLeastShortest (notes[i].lengthBeats), um);
        note.setVelocity (clampVelocity (notes[i].velocity), um);
    }
    return {};
}

// Reads the note as a copy, lets the callback alter it and writes it back whole, so fields the
// callback leaves alone get their old values. The callback must not touch the index, which tells
// updateNotes where to write. The lock check and the clamping happen there as well.
core::Result<void> MidiClipService::changeNote (const juce::String& clipId, int index, const juce::String& undoName,
                                                const std::function<void (EditableNote&)>& change)
{
    auto info = getClip (clipId);
    if (!info)
        return std::unexpected (info.error());
    if (index < 0 || static_cast<size_t> (index) >= info->notes.size())
        return serviceError (core::ErrorCode::notFound, "Note not found.");
    auto note = info->notes[static_cast<size_t> (index)];
    // Calling an empty std::function throws, so without a callback the note is written back as it
    // was read.
    if (change)
        change (note);
    return updateNotes (clipId, { note }, undoName);
}

core::Result<void> MidiClipService::moveNote (const juce::String& clipId, int index, int pitch, double startBeats)
{
    // Capturing by reference is sound here because changeNote runs the callback before it returns.
    return changeNote (clipId, index, TRANS ("Move note"),
                       [&] (EditableNote& n)
                       {
                           n.pitch = pitch;
                           n.startBeats = startBeats;
                       });
}

core::Result<void> MidiClipService::setNoteLength (const juce::String& clipId, int index, double lengthBeats)
{
    return changeNote (clipId, index, TRANS ("Change note length"),
                       [&] (EditableNote& n) { n.lengthBeats = lengthBeats; });
}

core::Result<void> MidiClipService::setNoteVelocity (const juce::String& clipId, int index, int velocity)
{
    return changeNote (clipId, index, TRANS ("Change velocity"), [&] (EditableNote& n) { n.velocity = velocity; });
}

// Works on the state property directly, as updateNotes does not write articulations. An empty id
// clears the articulation.
core::Result<void> MidiClipService::setArticulation (const juce::String& clipId, const std::vector<int>& indices,
                                                     const juce::String& articulationId)
{
    auto clip = editableClip (clipId);
    if (!clip)
        return std::unexpected (clip.error());
    auto notes = findNotes (**clip, indices);
    if (!notes)
        return std::unexpected (notes.error());

    project.beginUndoStep (TRANS ("Articulation"));
    std::vector<juce::ValueTree> states;
    for (auto* n : *notes)
        states.push_back (n->state);
    for (auto& state : states)
    {
        // Clearing removes the property instead of storing an empty string. getClip reads a
        // missing property as an empty string, so callers see no articulation.
        if (articulationId.isNotEmpty())
            state.setProperty (engine::noteArticulationProperty, articulationId, undoManager());
        else
            state.removeProperty (engine::noteArticulationProperty, undoManager());
    }
    return {};
}
} // namespace nq::services
