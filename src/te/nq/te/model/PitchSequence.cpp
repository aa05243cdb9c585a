/*
 * Stores the edit's key changes as PITCH nodes and answers which key holds at a beat or time. The
 * constructor guarantees at least one key and removeFromEdit keeps the last, because lookups
 * dereference the first entry unchecked. Changes made through the setters, insertPitch and
 * sortEvents go through the edit's undo manager. Moving a key's start doesn't reorder the nodes;
 * sortEvents does that.
 */
#include "nq/te/model/PitchSequence.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/TempoSequence.h"

#include <cmath>

namespace nq::te
{
PitchSetting::PitchSetting (PitchSequence& s, const juce::ValueTree& v) : state (v), sequence (s) {}

double PitchSetting::getStartBeat() const
{
    // A missing property reads as 0, and a stored NaN or infinity is treated as 0 too.
    auto b = (double)state[IDs::startBeat];
    return std::isfinite (b) ? juce::jmax (0.0, b) : 0.0;
}

void PitchSetting::setStartBeat (double b)
{
    if (std::isfinite (b))
        state.setProperty (IDs::startBeat, juce::jmax (0.0, b), sequence.edit.getUndoManagerPtr());
}

int PitchSetting::getPitch() const { return juce::jlimit (0, 127, (int)state.getProperty (IDs::pitch, 60)); }
void PitchSetting::setPitch (int p)
{
    state.setProperty (IDs::pitch, juce::jlimit (0, 127, p), sequence.edit.getUndoManagerPtr());
}
Scale::ScaleType PitchSetting::getScaleID() const { return Scale::typeFromInt ((int)state[IDs::scale]); }
void PitchSetting::setScaleID (Scale::ScaleType t)
{
    state.setProperty (IDs::scale, (int)t, sequence.edit.getUndoManagerPtr());
}

void PitchSetting::removeFromEdit()
{
    // The parent check lets a key that is already out of the tree be removed again without effect.
    if (sequence.getNumPitches() > 1 && state.getParent().isValid())
        state.getParent().removeChild (state, sequence.edit.getUndoManagerPtr());
}

//==============================================================================
struct PitchSequence::PitchList : ValueTreeObjectList<PitchSetting>
{
    PitchList (PitchSequence& s, const juce::ValueTree& v) : ValueTreeObjectList<PitchSetting> (v), seq (s)
    {
        rebuildObjects();
    }
    ~PitchList() override { freeObjects(); }
    bool isSuitableType (const juce::ValueTree& v) const override { return v.hasType (IDs::PITCH); }
    std::unique_ptr<PitchSetting> createNewObject (const juce::ValueTree& v) override
    {
        return std::make_unique<PitchSetting> (seq, v);
    }
    PitchSequence& seq;
};

PitchSequence::PitchSequence (Edit& e, const juce::ValueTree& v) : edit (e), state (v)
{
    pitches = std::make_unique<PitchList> (*this, state);
    if (pitches->size() == 0) // a damaged tree gets its project key back (outside undo)
    {
        juce::ValueTree p (IDs::PITCH);
        p.setProperty (IDs::pitch, 60, nullptr);
        // Added through the node, so that the list picks it up as it would any other key.
        state.addChild (p, 0, nullptr);
    }
}

PitchSequence::~PitchSequence() { pitches.reset(); }

int PitchSequence::getNumPitches() const { return pitches->size(); }
PitchSetting* PitchSequence::getPitch (int index) const { return (*pitches)[index]; }

int PitchSequence::indexOfPitch (const PitchSetting* p) const
{
    for (int i = 0; i < pitches->size(); ++i)
        if ((*pitches)[i] == p)
            return i;
    return -1;
}

PitchSetting& PitchSequence::getPitchAtBeat (double beat) const
{
    // the latest start at or before the beat; the first key holds before everything
    auto* result = (*pitches)[0];
    for (int i = 1; i < pitches->size(); ++i)
    {
        auto* p = (*pitches)[i];
        // With keys at 4, 8 and 8, beat 1 gives the first and beat 8 the third: on equal starts
        // the later entry wins.
        if (p->getStartBeat() <= beat && p->getStartBeat() >= result->getStartBeat())
            result = p;
    }
    return *result;
}

PitchSetting& PitchSequence::getPitchAt (double time) const
{
    return getPitchAtBeat (edit.getTempoSequence().toBeats (time));
}

PitchSetting* PitchSequence::insertPitch (double beat, int pitch)
{
    if (!std::isfinite (beat))
        return nullptr;
    beat = juce::jmax (0.0, beat);
    // The new key takes over the scale in force at its beat; only the pitch is given by the
    // caller.
    auto scale = getPitchAtBeat (beat).getScaleID();

    int index = state.getNumChildren();
    // Looks for the first key that starts strictly later. Inserting at 4 among 0, 4 and 8 gives
    // index 2, after the existing 4, so the new key is the one in force from there.
    for (int i = 0; i < state.getNumChildren(); ++i)
        if (state.getChild (i).hasType (IDs::PITCH) && (double)state.getChild (i)[IDs::startBeat] > beat)
        {
            index = i;
            break;
        }

    juce::ValueTree v (IDs::PITCH);
    // No undo manager is needed while the node is detached; adding it below is the single undoable
    // step.
    v.setProperty (IDs::startBeat, beat, nullptr);
    v.setProperty (IDs::pitch, juce::jlimit (0, 127, pitch), nullptr);
    v.setProperty (IDs::scale, (int)scale, nullptr);
    state.addChild (v, index, edit.getUndoManagerPtr());
    return pitches->findObjectFor (v);
}

void PitchSequence::sortEvents()
{
    // insertion sort with moveChild keeps every step undoable and the objects alive
    auto* um = edit.getUndoManagerPtr();
    for (int i = 1; i < state.getNumChildren(); ++i)
    {
        auto beat = (double)state.getChild (i)[IDs::startBeat];
        int j = i;
        // Starts 0, 8, 4: at i = 2 the 8 is passed and the 0 stops the search, so child 2 moves to
        // 1. Equal starts are not passed and keep their order.
        while (j > 0 && (double)state.getChild (j - 1)[IDs::startBeat] > beat)
            --j;
        if (j != i)
            state.moveChild (i, j, um);
    }
}
} // namespace nq::te
