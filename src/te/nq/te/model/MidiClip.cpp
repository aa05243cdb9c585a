/*
 * Keeps a MIDI clip's takes as MidiList objects that mirror the SEQUENCE children of its state,
 * and joins several clips into one. The currentTake property picks the list that getSequence
 * returns. Adding a take changes the state first, and the object list is then asked for the
 * matching object. Merging uses the current takes alone: it copies the parts inside each clip's
 * bounds into a new list, removes the old clips, then inserts the result.
 */
#include "nq/te/model/MidiClip.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TrackInsertPoint.h"

namespace nq::te
{
struct MidiClip::SequenceList : ValueTreeObjectList<MidiList>
{
    // The rebuild is called here because a base constructor cannot reach the overrides below.
    explicit SequenceList (const juce::ValueTree& v) : ValueTreeObjectList<MidiList> (v) { rebuildObjects(); }
    ~SequenceList() override { freeObjects(); }
    bool isSuitableType (const juce::ValueTree& v) const override { return v.hasType (IDs::SEQUENCE); }
    std::unique_ptr<MidiList> createNewObject (const juce::ValueTree& v) override
    {
        return std::make_unique<MidiList> (v);
    }
};

MidiClip::MidiClip (Edit& e, const juce::ValueTree& v, ClipTrack* t) : Clip (e, v, t)
{
    // Runs before the SequenceList is built, so that the list finds at least one take. No undo
    // manager is passed, so constructing a clip adds no undo step.
    if (!state.getChildWithName (IDs::SEQUENCE).isValid())
        state.appendChild (juce::ValueTree (IDs::SEQUENCE), nullptr); // a clip always has content to edit
    sequences = std::make_unique<SequenceList> (state);
}

MidiClip::~MidiClip() = default;

MidiList& MidiClip::getSequence() const
{
    if (auto* list = (*sequences)[getCurrentTake()])
        return *list;
    return *(*sequences)[0];
}

int MidiClip::getNumTakes (bool) const { return sequences->size() > 1 ? sequences->size() : 0; }

int MidiClip::getCurrentTake() const
{
    // A stored take of 5 among 3 takes reads as 2. The inner jmax keeps the upper limit from
    // becoming -1 when the list is empty.
    return juce::jlimit (0, juce::jmax (0, sequences->size() - 1), (int)state[IDs::currentTake]);
}

void MidiClip::setCurrentTake (int index)
{
    if (index >= 0 && index < sequences->size())
        state.setProperty (IDs::currentTake, index, edit.getUndoManagerPtr());
}

juce::StringArray MidiClip::getTakeDescriptions() const
{
    juce::StringArray result;
    if (getNumTakes (true) > 0)
        for (int i = 0; i < sequences->size(); ++i)
            result.add (juce::String (i + 1) + ". " + getName());
    return result;
}

MidiList* MidiClip::addTake()
{
    juce::ValueTree v (IDs::SEQUENCE);
    // The new take inherits the current take's channel. Its node is not in the tree yet, so only
    // the append below needs undo.
    v.setProperty (IDs::channel, getSequence().getMidiChannel(), nullptr);
    state.appendChild (v, edit.getUndoManagerPtr());
    return sequences->findObjectFor (v);
}

juce::Array<Clip*> MidiClip::unpackTakes (bool)
{
    const auto takeState = [this] (int i)
    {
        juce::ValueTree copy (IDs::MIDICLIP);
        copy.copyPropertiesFrom (state, nullptr);
        // The copies must not share this clip's id, and a take index means nothing in a copy with
        // a single sequence.
        copy.removeProperty (IDs::id, nullptr);
        copy.removeProperty (IDs::currentTake, nullptr);
        copy.appendChild ((*sequences)[i]->state.createCopy(), nullptr);
        return copy;
    };
    return unpackTakesWith (sequences->size(), takeState);
}

MidiCompManager& MidiClip::getCompManager()
{
    if (compManager == nullptr)
        compManager = std::make_unique<MidiCompManager> (*this);
    return *compManager;
}

//==============================================================================
juce::Result mergeMidiClips (juce::Array<MidiClip*> clips, SelectionManager*)
{
    clips.removeAllInstancesOf (nullptr);
    if (clips.size() < 2)
        return juce::Result::fail ("At least two MIDI clips are needed to merge.");

    auto* track = clips.getFirst()->getClipTrack();
    for (auto* c : clips)
        if (c->getClipTrack() != track || track == nullptr)
            return juce::Result::fail ("The MIDI clips must lie on the same track.");

    // Sorted so that the earliest clip gives the merged clip its start, name and MIDI channel.
    std::sort (clips.begin(), clips.end(), [] (auto* a, auto* b) { return a->getStart() < b->getStart(); });

    auto& edit = clips.getFirst()->edit;
    auto& tempo = edit.getTempoSequence();
    double start = clips.getFirst()->getStart(), end = start;
    for (auto* c : clips)
        end = juce::jmax (end, c->getEnd());
    auto newContentStart = tempo.toBeats (start);

    MidiList merged;
    merged.setMidiChannel (clips.getFirst()->getSequence().getMidiChannel());
    for (auto* c : clips)
    {
        auto& list = c->getSequence();
        // Moves content beats to the new clip's origin: if the merged clip starts at beat 8 and
        // this clip's content begins at beat 12, the shift is 4 and a note at beat 1 goes to beat
        // 5.
        auto shift = c->getContentStartBeat() - newContentStart;
        auto first = c->getContentBeatAtTime (c->getStart());
        auto last = c->getContentBeatAtTime (c->getEnd());

        for (auto* n : list.getNotes())
        {
            // Trims to the part inside the clip: with first 2 and last 6, a note from 1 to 3 keeps
            // 2 to 3, and one ending at 2 or earlier is dropped.
            auto s = juce::jmax (first, n->getStartBeat());
            auto e = juce::jmin (last, n->getEndBeat());
            if (e > s)
                if (auto* added = merged.addNote (n->getNoteNumber(), s + shift, e - s, n->getVelocity(),
                                                  n->getColour(), nullptr))
                    for (int i = 0; i < n->state.getNumProperties(); ++i)
                    {
                        // keep what others store on a note (articulations...)
                        auto name = n->state.getPropertyName (i);
                        // These five were already passed to addNote, with position and length
                        // shifted and trimmed; copying them would undo that.
                        if (name != IDs::p && name != IDs::b && name != IDs::l && name != IDs::v && name != IDs::c)
                            added->state.setProperty (name, n->state[name], nullptr);
                    }
        }
        // The range is half open, so an event exactly at the clip's end is left out.
        for (auto* e : list.getControllerEvents())
            if (e->getBeatPosition() >= first && e->getBeatPosition() < last)
                merged.addControllerEvent (e->getBeatPosition() + shift, e->getType(), e->getControllerValue(),
                                           e->getMetadata(), nullptr);
        for (auto* e : list.getSysexEvents())
            if (e->getBeatPosition() >= first && e->getBeatPosition() < last)
                merged.addSysExEvent (e->getMessage(), e->getBeatPosition() + shift, nullptr);
    }

    juce::ValueTree v (IDs::MIDICLIP);
    v.appendChild (merged.state.createCopy(), nullptr);
    // Read before the loop below removes the clip it comes from.
    auto name = clips.getFirst()->getName();
    for (auto* c : clips)
        c->removeFromParent();

    if (track->insertClipWithState (v, name, ClipType::midi, { { start, end }, 0.0 }, false, false) == nullptr)
        return juce::Result::fail ("The merged MIDI clip could not be created.");
    return juce::Result::ok();
}
} // namespace nq::te
