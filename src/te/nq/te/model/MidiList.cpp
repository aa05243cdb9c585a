/*
 * Keeps notes, controller events and sysex messages as children of one SEQUENCE node and turns
 * them into the MIDI a clip plays. The node is the store: edits add or remove children, and three
 * typed lists present those children as objects, which is how an add method can return the object
 * for the node it has just inserted. Order by beat is set within each kind at insertion, and
 * nothing here sorts again if a beat changes later. Playback goes through the engine's behaviour,
 * while the default rendering cuts events to the clip's visible range.
 */
#include "nq/te/model/MidiList.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/EngineBase.h"
#include "nq/te/model/EngineBehaviour.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/ModelIDs.h"

namespace nq::te
{
template <typename T>
struct MidiList::EventList : ValueTreeObjectList<T>
{
    EventList (const juce::ValueTree& v, juce::Identifier t) : ValueTreeObjectList<T> (v), type (t)
    {
        // Called here and not in the base constructor, because it needs the overrides below and
        // type, which don't exist until the base is built.
        this->rebuildObjects();
    }
    // Freed while this class is still whole; by the time the base destructor runs, type and the
    // overrides are gone.
    ~EventList() override { this->freeObjects(); }
    bool isSuitableType (const juce::ValueTree& v) const override { return v.hasType (type); }
    std::unique_ptr<T> createNewObject (const juce::ValueTree& v) override { return std::make_unique<T> (v); }

    // The array is the caller's own snapshot, but the objects in it still belong to the list.
    juce::Array<T*> get() const
    {
        juce::Array<T*> result;
        this->forEach ([&result] (T& e) { result.add (&e); });
        return result;
    }

    juce::Identifier type;
};

MidiList::MidiList() : MidiList (juce::ValueTree (IDs::SEQUENCE)) {}

MidiList::MidiList (const juce::ValueTree& v) : state (v)
{
    notes = std::make_unique<EventList<MidiNote>> (state, IDs::NOTE);
    controllers = std::make_unique<EventList<MidiControllerEvent>> (state, IDs::CONTROL);
    sysex = std::make_unique<EventList<MidiSysexEvent>> (state, IDs::SYSEX);
}

// Defined here because unique_ptr needs the complete EventList to delete it, and the header only
// declares that type.
MidiList::~MidiList() = default;

int MidiList::getMidiChannel() const { return juce::jlimit (1, 16, (int)state.getProperty (IDs::channel, 1)); }
void MidiList::setMidiChannel (int c, juce::UndoManager* um)
{
    state.setProperty (IDs::channel, juce::jlimit (1, 16, c), um);
}

juce::Array<MidiNote*> MidiList::getNotes() const { return notes->get(); }
juce::Array<MidiControllerEvent*> MidiList::getControllerEvents() const { return controllers->get(); }
juce::Array<MidiSysexEvent*> MidiList::getSysexEvents() const { return sysex->get(); }
bool MidiList::isEmpty() const { return notes->size() == 0 && controllers->size() == 0 && sysex->size() == 0; }

// Walks back from the end, moving the index down past later events of the same kind and ignoring
// other kinds. With notes at 0, 2 and 4, a new one at 2 stops at the existing 2 and goes in before
// 4, so equal beats keep their order of arrival. With no later event of its kind it is appended.
void MidiList::addSorted (juce::ValueTree event, double beat, juce::UndoManager* um)
{
    // after the last event of the same kind that starts at or before it
    int index = state.getNumChildren();
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto child = state.getChild (i);
        if (!child.hasType (event.getType()))
            continue;
        if ((double)child[IDs::b] <= beat)
            break;
        index = i;
    }
    state.addChild (event, index, um);
}

MidiNote* MidiList::addNote (int pitch, double startBeat, double lengthBeats, int velocity, int colourIndex,
                             juce::UndoManager* um)
{
    auto v = MidiNote::createState (pitch, startBeat, lengthBeats, velocity, colourIndex);
    // The beat is read back from the node, so the position follows what was stored and not the
    // argument.
    addSorted (v, (double)v[IDs::b], um);
    return notes->findObjectFor (v);
}

void MidiList::removeNote (MidiNote& n, juce::UndoManager* um)
{
    // This handle keeps the node alive through the removal; removeChild takes a reference, and
    // n.state could disappear along with the note.
    auto v = n.state;
    state.removeChild (v, um);
}

MidiControllerEvent* MidiList::addControllerEvent (double beat, int type, int value, juce::UndoManager* um)
{
    return addControllerEvent (beat, type, value, 0, um);
}

MidiControllerEvent* MidiList::addControllerEvent (double beat, int type, int value, int metadata,
                                                   juce::UndoManager* um)
{
    auto v = MidiControllerEvent::createState (beat, type, value, metadata);
    addSorted (v, (double)v[IDs::b], um);
    return controllers->findObjectFor (v);
}

void MidiList::removeControllerEvent (MidiControllerEvent& e, juce::UndoManager* um)
{
    auto v = e.state;
    state.removeChild (v, um);
}

MidiSysexEvent* MidiList::addSysExEvent (const juce::MidiMessage& m, double beat, juce::UndoManager* um)
{
    if (!m.isSysEx())
        return nullptr;
    auto v = MidiSysexEvent::createState (m, beat);
    addSorted (v, (double)v[IDs::b], um);
    return sysex->findObjectFor (v);
}

void MidiList::removeSysExEvent (MidiSysexEvent& e, juce::UndoManager* um)
{
    auto v = e.state;
    state.removeChild (v, um);
}

void MidiList::addFrom (const MidiList& other, juce::UndoManager* um)
{
    // Without this check every event of the list would be doubled.
    if (&other == this)
        return;
    for (auto* n : other.getNotes())
    {
        // A ValueTree node can have only one parent, so the copy leaves the other list intact.
        auto v = n->state.createCopy();
        addSorted (v, n->getStartBeat(), um);
    }
    for (auto* c : other.getControllerEvents())
        addSorted (c->state.createCopy(), c->getBeatPosition(), um);
    for (auto* s : other.getSysexEvents())
        addSorted (s->state.createCopy(), s->getBeatPosition(), um);
}

void MidiList::clear (juce::UndoManager* um)
{
    // Runs backwards so that a removal doesn't shift the children still to be visited; children of
    // other types stay.
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto t = state.getChild (i).getType();
        if (t == IDs::NOTE || t == IDs::CONTROL || t == IDs::SYSEX)
            state.removeChild (i, um);
    }
}

double MidiList::getLastNoteEndBeat() const
{
    // All notes are checked, muted ones too, since the last to start need not end last: notes 0..8
    // and 4..5 give 8.
    double end = 0.0;
    for (auto* n : getNotes())
        end = juce::jmax (end, n->getEndBeat());
    return end;
}

juce::MidiMessageSequence MidiList::exportToPlaybackMidiSequence (MidiClip& clip, TimeBase timeBase,
                                                                  bool generateMPE) const
{
    // the application may add articulations to what the list plays
    return clip.edit.engine.getEngineBehaviour().createPlaybackMidiSequence (*this, clip, timeBase, generateMPE);
}

juce::MidiMessageSequence MidiList::createDefaultPlaybackMidiSequence (const MidiList& list, MidiClip& clip,
                                                                       TimeBase timeBase, bool)
{
    juce::MidiMessageSequence result;
    auto channel = list.getMidiChannel();
    auto firstBeat = clip.getContentBeatAtTime (clip.getStart());
    auto lastBeat = clip.getContentBeatAtTime (clip.getEnd());

    // With the content starting at edit beat 8, content beat 2 becomes 10 in beats and stays 2 in
    // beatsRaw; for seconds the clip does the conversion.
    auto toTimeBase = [&] (double contentBeat)
    {
        switch (timeBase)
        {
            case TimeBase::seconds: return clip.getTimeOfContentBeat (contentBeat);
            case TimeBase::beats: return clip.getContentStartBeat() + contentBeat;
            case TimeBase::beatsRaw: break;
        }
        return contentBeat;
    };

    for (auto* n : list.getNotes())
    {
        if (n->isMute())
            continue;
        // A note that crosses an edge is cut to it. With 4..8 visible, a note at 3..5 plays as
        // 4..5, and one at 8..9 shrinks to nothing and is skipped.
        auto start = juce::jmax (firstBeat, n->getStartBeat());
        auto end = juce::jmin (lastBeat, n->getEndBeat());
        if (end <= start)
            continue;
        result.addEvent (juce::MidiMessage::noteOn (channel, n->getNoteNumber(), (juce::uint8)n->getVelocity()),
                         toTimeBase (start));
        result.addEvent (juce::MidiMessage::noteOff (channel, n->getNoteNumber()), toTimeBase (end));
    }

    // The range is half open: an event exactly at the clip's end is left out.
    for (auto* c : list.getControllerEvents())
        if (c->getBeatPosition() >= firstBeat && c->getBeatPosition() < lastBeat)
            result.addEvent (c->createMessage (channel), toTimeBase (c->getBeatPosition()));

    for (auto* s : list.getSysexEvents())
        if (s->getBeatPosition() >= firstBeat && s->getBeatPosition() < lastBeat)
        {
            auto m = s->getMessage();
            if (m.getRawDataSize() > 0)
                result.addEvent (m, toTimeBase (s->getBeatPosition()));
        }

    result.sort();
    // Links each note-on to its note-off, which works only on a sorted sequence. If the same pitch
    // starts again before its note-off, JUCE inserts one there.
    result.updateMatchedPairs();
    return result;
}
} // namespace nq::te
