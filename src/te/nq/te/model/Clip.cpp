/*
 * Gives typed access to a clip's node: getters read the ValueTree each time and setters write to
 * it through the edit's undo manager. Positions are held in seconds as start, length and offset,
 * and they are limited on reading, so the other methods build on getPosition rather than on raw
 * properties. Beat conversions go through the tempo sequence. Moving a clip shifts its node
 * between tracks while the edit's transit object keeps hold of the Clip, and the take methods here
 * are the defaults for clips without takes.
 */
#include "nq/te/model/Clip.h"
#include "nq/te/core/FiniteValue.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/ClipTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/ObjectInTransit.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TrackInsertPoint.h"

#include <cmath>

namespace nq::te
{
Clip::Clip (Edit& e, const juce::ValueTree& v, ClipTrack* owner)
    : edit (e), state (v), itemID (EditItemID::readOrCreateNewID (e, v)), track (owner)
{
}

Clip::~Clip() = default;

// Recognises more node types than getNodeType can produce, which covers only wave, MIDI and marker
// clips.
bool Clip::isClipState (const juce::ValueTree& v)
{
    return v.hasType (IDs::AUDIOCLIP) || v.hasType (IDs::MIDICLIP) || v.hasType (IDs::MARKERCLIP) ||
           v.hasType (IDs::STEPCLIP) || v.hasType (IDs::EDITCLIP) || v.hasType (IDs::CHORDCLIP) ||
           v.hasType (IDs::ARRANGERCLIP);
}

juce::Identifier Clip::getNodeType (ClipType t)
{
    switch (t)
    {
        case ClipType::midi: return IDs::MIDICLIP;
        case ClipType::marker: return IDs::MARKERCLIP;
        case ClipType::wave: break;
    }
    return IDs::AUDIOCLIP;
}

juce::String Clip::getName() const { return state[IDs::name].toString(); }
void Clip::setName (const juce::String& n) { state.setProperty (IDs::name, n, edit.getUndoManagerPtr()); }

juce::Colour Clip::getColour() const
{
    auto text = state[IDs::colour].toString();
    // No stored colour reads as transparent black, which stands for "none set".
    return text.isEmpty() ? juce::Colours::transparentBlack : juce::Colour::fromString (text);
}

void Clip::setColour (juce::Colour c) { state.setProperty (IDs::colour, c.toString(), edit.getUndoManagerPtr()); }
bool Clip::isMuted() const { return (bool)state[IDs::mute]; }
void Clip::setMuted (bool m) { state.setProperty (IDs::mute, m, edit.getUndoManagerPtr()); }

ClipPosition Clip::getPosition() const
{
    // a damaged file must not give negative or endless clips: both ends stay within the longest edit
    auto start = juce::jlimit (0.0, maximumTime, finiteOr (state[IDs::start], 0.0));
    // The length is limited by what the start leaves: a start of 172000 s and a length of 2000 s
    // give 800 s, as the limit is 172800 s.
    auto length = juce::jlimit (0.0, maximumTime - start, finiteOr (state[IDs::length], 0.0));
    auto offset = juce::jlimit (0.0, maximumTime, finiteOr (state[IDs::offset], 0.0));
    return { { start, start + length }, offset };
}

void Clip::setPosition (ClipPosition p)
{
    // These are three separate property changes. A listener called after the first sees the new
    // start with the old length, so the end has moved for that moment. Only the lower bound is
    // applied here; getPosition applies the upper one.
    auto* um = edit.getUndoManagerPtr();
    state.setProperty (IDs::start, juce::jmax (0.0, p.getStart()), um);
    state.setProperty (IDs::length, juce::jmax (0.0, p.getLength()), um);
    state.setProperty (IDs::offset, juce::jmax (0.0, p.getOffset()), um);
}

void Clip::setStart (double newStart, bool preserveSync, bool keepLength)
{
    if (!std::isfinite (newStart))
        return;
    newStart = juce::jmax (0.0, newStart);
    auto pos = getPosition();
    // Take a clip from 4 s to 8 s with offset 1 and a new start of 5 s. The end stays at 8 s, or
    // goes to 9 s with keepLength; preserveSync makes the offset 2. The offset stops at 0, so a
    // start pulled further left than the offset allows takes the content with it.
    auto delta = newStart - pos.getStart();
    auto end = keepLength ? pos.getEnd() + delta : pos.getEnd();
    auto offset = preserveSync ? juce::jmax (0.0, pos.getOffset() + delta) : pos.getOffset();
    // A start beyond a fixed end gives a clip of length 0 at the new start.
    setPosition ({ { newStart, juce::jmax (newStart, end) }, offset });
}

void Clip::setEnd (double newEnd, bool)
{
    if (!std::isfinite (newEnd))
        return;
    auto pos = getPosition();
    // An end before the start gives length 0; the start does not give way.
    state.setProperty (IDs::length, juce::jmax (0.0, newEnd - pos.getStart()), edit.getUndoManagerPtr());
}

// A length that is not finite makes the end not finite too, so setEnd ignores it.
void Clip::setLength (double newLength, bool preserveSync) { setEnd (getStart() + newLength, preserveSync); }

void Clip::setOffset (double newOffset)
{
    if (std::isfinite (newOffset))
        state.setProperty (IDs::offset, juce::jmax (0.0, newOffset), edit.getUndoManagerPtr());
}

double Clip::getStartBeat() const { return edit.getTempoSequence().toBeats (getStart()); }
double Clip::getEndBeat() const { return edit.getTempoSequence().toBeats (getEnd()); }

double Clip::getContentStartBeat() const
{
    auto pos = getPosition();
    // The offset is taken off in seconds, before the conversion to beats. At a steady 120 BPM, a
    // start of 10 s with offset 2 puts content beat 0 at 8 s, edit beat 16; content beat 4 then
    // falls on the clip's start.
    return edit.getTempoSequence().toBeats (pos.getStart() - pos.getOffset());
}

double Clip::getTimeOfContentBeat (double contentBeat) const
{
    return edit.getTempoSequence().toTime (getContentStartBeat() + contentBeat);
}

double Clip::getContentBeatAtTime (double time) const
{
    return edit.getTempoSequence().toBeats (time) - getContentStartBeat();
}

AudioTrack* Clip::getAudioTrack() const { return dynamic_cast<AudioTrack*> (track); }

void Clip::moveTo (ClipTrack& newTrack)
{
    // Nothing happens when the clip is already there, lies on no track, or is of a kind the new
    // track refuses. Checking first matters, as the node is removed before it is added again.
    if (track == &newTrack || !state.getParent().isValid() || !newTrack.canContainClipType (getType()))
        return;

    auto& transit = edit.getObjectInTransit();
    // Set before the node is removed, so that code reacting to the removal can tell a move from a
    // deletion.
    transit.clipState = state;
    auto keep = state; // this object may be parked while the node moves
    auto* um = edit.getUndoManagerPtr();
    keep.getParent().removeChild (keep, um);
    newTrack.state.appendChild (keep, um);
    transit.clipState = {};
    // If the clip is still parked here, this destroys it, so no member may be used after this
    // line.
    transit.clip.reset(); // nothing left over when the new track did not take it
}

void Clip::removeFromParent()
{
    auto parent = state.getParent();
    if (parent.isValid())
        parent.removeChild (state, edit.getUndoManagerPtr());
}

int Clip::getNumTakes (bool) const { return 0; }
int Clip::getCurrentTake() const { return 0; }
void Clip::setCurrentTake (int) {}
juce::StringArray Clip::getTakeDescriptions() const { return {}; }
juce::Array<Clip*> Clip::unpackTakes (bool) { return {}; }

juce::Array<Clip*> Clip::unpackTakesWith (int takeCount, const std::function<juce::ValueTree (int)>& takeState)
{
    juce::Array<Clip*> result;
    auto* audioTrack = getAudioTrack();
    if (audioTrack == nullptr || takeCount < 2)
        return result;

    // Read once before any track is inserted, so the same take is left out throughout. With three
    // takes and take 1 current, takes 0 and 2 get new tracks.
    const auto current = getCurrentTake();
    Track* previous = audioTrack;
    for (int i = 0; i < takeCount; ++i)
    {
        if (i == current)
            continue;
        auto* newTrack = edit.insertNewAudioTrack (TrackInsertPoint (*previous, false), nullptr);
        if (newTrack == nullptr)
            break;
        // Each new track goes after the last one inserted, which keeps the takes in order from top
        // to bottom.
        previous = newTrack;
        if (auto* c = newTrack->insertClipWithState (takeState (i), getName(), getType(), getPosition(), false, false))
            result.add (c);
    }
    return result;
}

bool Clip::isShowingTakes() const { return (bool)state[IDs::showingTakes]; }
void Clip::setShowingTakes (bool s) { state.setProperty (IDs::showingTakes, s, edit.getUndoManagerPtr()); }

// Sends a change message without altering any value, so nothing is added to the undo history; the
// property named here is only the carrier.
void Clip::changed() { state.sendPropertyChangeMessage (IDs::showingTakes); }
} // namespace nq::te
