/*
 * Keeps one Clip object for each audio, MIDI or marker clip node below a track's node, and edits
 * clips by writing to those nodes. Inserting or splitting adds a child node; the list reacts by
 * making the object, which is then looked up with findObjectFor, so ClipTrack never constructs a
 * clip itself. When a clip moves between tracks, the list losing the node parks the object in the
 * edit's ObjectInTransit, and the list gaining the node takes it out again.
 */
#include "nq/te/model/ClipTrack.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/MarkerClip.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/ObjectInTransit.h"
#include "nq/te/model/SourceFileReference.h"
#include "nq/te/model/WaveAudioClip.h"

namespace nq::te
{
//==============================================================================
ClipList::ClipList (ClipTrack& t, const juce::ValueTree& trackState) : ValueTreeObjectList<Clip> (trackState), track (t)
{
    // Called here and not left to the base constructor, where virtual calls would not yet reach
    // the overrides of this class.
    rebuildObjects();
}

ClipList::~ClipList() { freeObjects(); }

bool ClipList::isSuitableType (const juce::ValueTree& v) const
{
    return v.hasType (IDs::AUDIOCLIP) || v.hasType (IDs::MIDICLIP) || v.hasType (IDs::MARKERCLIP);
}

std::unique_ptr<Clip> ClipList::createNewObject (const juce::ValueTree& v)
{
    // These branches must cover the same node types as isSuitableType, or an accepted node would
    // get no object.
    if (v.hasType (IDs::AUDIOCLIP))
        return std::make_unique<WaveAudioClip> (track.edit, v, &track);
    if (v.hasType (IDs::MIDICLIP))
        return std::make_unique<MidiClip> (track.edit, v, &track);
    if (v.hasType (IDs::MARKERCLIP))
        return std::make_unique<MarkerClip> (track.edit, v, &track);
    return {};
}

// Comparing ValueTrees asks whether both refer to the same node, not whether their contents match,
// so a copy of the moving clip does not count as in transit.
bool ClipList::shouldDetach (const juce::ValueTree& v) const { return track.edit.getObjectInTransit().clipState == v; }

void ClipList::objectDetached (std::unique_ptr<Clip> c)
{
    c->setClipTrack (nullptr);
    track.edit.getObjectInTransit().clip = std::move (c);
}

std::unique_ptr<Clip> ClipList::adoptObject (const juce::ValueTree& v)
{
    auto& transit = track.edit.getObjectInTransit();
    // Moving the pointer out leaves transit.clip null, so a parked clip can be adopted only once.
    if (transit.clipState == v && transit.clip != nullptr)
    {
        transit.clip->setClipTrack (&track);
        return std::move (transit.clip);
    }
    return {};
}

//==============================================================================
ClipTrack::ClipTrack (Edit& e, const juce::ValueTree& v) : Track (e, v)
{
    clipList = std::make_unique<ClipList> (*this, state);
}

ClipTrack::~ClipTrack() = default;

juce::Array<Clip*> ClipTrack::getClips() const
{
    juce::Array<Clip*> result;
    clipList->forEach ([&result] (Clip& c) { result.add (&c); });
    return result;
}

Clip* ClipTrack::findClipForID (EditItemID id) const
{
    Clip* found = nullptr;
    clipList->forEach (
        [&] (Clip& c)
        {
            if (found == nullptr && c.itemID == id)
                found = &c;
        });
    return found;
}

double ClipTrack::getLength() const
{
    double end = 0.0;
    // Node order says nothing about time, so every clip is looked at: ends of 8 and then 5 give 8.
    clipList->forEach ([&end] (Clip& c) { end = juce::jmax (end, c.getEnd()); });
    return end;
}

Clip* ClipTrack::insertClipWithState (juce::ValueTree clipState, const juce::String& name, ClipType type,
                                      ClipPosition position, bool deleteExistingClips, bool)
{
    if (!canContainClipType (type))
        return nullptr;

    if (!clipState.isValid())
        clipState = juce::ValueTree (Clip::getNodeType (type));
    else if (clipState.getType() != Clip::getNodeType (type))
        return nullptr;

    // A node can have only one parent, so a state that already sits in a tree is copied and the
    // original stays where it is.
    if (clipState.getParent().isValid())
        clipState = clipState.createCopy();

    if (!EditItemID::fromID (clipState).isValid())
        edit.createNewItemID().writeID (clipState, nullptr);

    // Must run before the new node is appended, or the new clip would be cut away as well.
    if (deleteExistingClips)
        deleteRegion (position.time, nullptr);

    clipState.setProperty (IDs::name, name, nullptr);
    clipState.setProperty (IDs::start, juce::jmax (0.0, position.getStart()), nullptr);
    clipState.setProperty (IDs::length, juce::jmax (0.0, position.getLength()), nullptr);
    clipState.setProperty (IDs::offset, juce::jmax (0.0, position.getOffset()), nullptr);

    // The node is complete by now, so this append is the one undoable step of the insertion
    // itself. The lookup below relies on the list having made its object during this call.
    state.appendChild (clipState, edit.getUndoManagerPtr());
    return clipList->findObjectFor (clipState);
}

Clip* ClipTrack::insertNewClip (ClipType type, const juce::String& name, ClipPosition position, SelectionManager*)
{
    return insertClipWithState ({}, name, type, position, false, false);
}

WaveAudioClip* ClipTrack::insertWaveClip (const juce::String& name, const juce::File& sourceFile, ClipPosition position,
                                          bool deleteExistingClips)
{
    juce::ValueTree v (IDs::AUDIOCLIP);
    v.setProperty (IDs::source, SourceFileReference::makeSourceText (edit, sourceFile, true), nullptr);
    return dynamic_cast<WaveAudioClip*> (
        insertClipWithState (v, name, ClipType::wave, position, deleteExistingClips, false));
}

MidiClip* ClipTrack::insertMIDIClip (const juce::String& name, TimeRange range, SelectionManager*)
{
    return dynamic_cast<MidiClip*> (insertClipWithState ({}, name, ClipType::midi, { range, 0.0 }, false, false));
}

// Leaves the first part in the given clip and puts the rest into a copy placed right after it. A
// clip from 2 to 10 with offset 1, split at 5, ends at 5; the copy gets start 5, length 5 and
// offset 1 + 3 = 4. A time exactly on either edge is refused, so neither part is empty.
Clip* ClipTrack::splitClip (Clip& clip, double time)
{
    auto pos = clip.getPosition();
    if (clip.getClipTrack() != this || !(time > pos.getStart() && time < pos.getEnd()))
        return nullptr;

    auto copy = clip.state.createCopy();
    EditItemID::remapIDs (copy, nullptr, edit);
    auto delta = time - pos.getStart();
    copy.setProperty (IDs::start, time, nullptr);
    copy.setProperty (IDs::length, pos.getEnd() - time, nullptr);
    copy.setProperty (IDs::offset, pos.getOffset() + delta, nullptr);

    auto* um = edit.getUndoManagerPtr();
    clip.setEnd (time, true);
    state.addChild (copy, state.indexOf (clip.state) + 1, um);
    return clipList->findObjectFor (copy);
}

void ClipTrack::deleteRegion (TimeRange range, SelectionManager*)
{
    if (range.isEmpty())
        return;

    // getClips returns a separate array, so removing and splitting clips does not disturb the
    // loop. Tails made by splitClip are not in it and need no visit, as they start at the range's
    // end.
    for (auto* c : getClips())
    {
        auto pos = c->getPosition();
        if (!pos.time.overlaps (range))
            continue;

        if (pos.getStart() >= range.getStart() && pos.getEnd() <= range.getEnd())
        {
            c->removeFromParent();
            continue;
        }

        // The clip sticks out on both sides. For a clip from 0 to 10 and a range from 4 to 6, the
        // split at 6 leaves 0 to 6 and a tail from 6 to 10, then the first part is shortened to 4.
        if (pos.getStart() < range.getStart() && pos.getEnd() > range.getEnd())
        {
            if (auto* tail = splitClip (*c, range.getEnd()))
                juce::ignoreUnused (tail);
            c->setEnd (range.getStart(), true);
        }
        else if (pos.getStart() < range.getStart())
        {
            c->setEnd (range.getStart(), true);
        }
        else
        {
            c->setStart (range.getEnd(), true, false);
        }
    }
}
} // namespace nq::te
