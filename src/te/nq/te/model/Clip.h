#pragma once

#include "nq/te/model/EditItemID.h"
#include "nq/te/core/TimeRange.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace nq::te
{
class Edit;
class ClipTrack;
class AudioTrack;

/** Kinds of clip node this layer builds objects for. */
enum class ClipType
{
    wave,
    midi,
    marker
};

/** Base of every clip: a view over its node. Times are seconds on the edit's
    timeline; "start", "length" and "offset" are stored on the node. */
class Clip
{
public:
    Clip (Edit&, const juce::ValueTree&, ClipTrack* owner);
    virtual ~Clip();

    Clip (const Clip&) = delete;
    Clip& operator= (const Clip&) = delete;

    Edit& edit;
    juce::ValueTree state;
    const EditItemID itemID;

    EditItemID getItemID() const noexcept { return itemID; }

    /** True for the node types of clips (audio, MIDI, marker, step, edit, chord, arranger). */
    static bool isClipState (const juce::ValueTree&);
    /** The type of node a new clip of this kind has. */
    static juce::Identifier getNodeType (ClipType);

    virtual ClipType getType() const = 0;
    virtual bool isMidi() const { return false; }

    juce::String getName() const;
    void setName (const juce::String&);
    juce::Colour getColour() const;
    void setColour (juce::Colour);
    bool isMuted() const;
    void setMuted (bool);

    /** The latest time a clip reaches (48 hours): positions read from a file stay within it. */
    static constexpr double maximumTime = 48.0 * 60.0 * 60.0;

    ClipPosition getPosition() const;
    void setPosition (ClipPosition);
    double getStart() const { return getPosition().getStart(); }
    double getEnd() const { return getPosition().getEnd(); }
    double getOffset() const { return getPosition().getOffset(); }

    /** Moves the start. keepLength moves the end along; otherwise the end stays.
        preserveSync keeps the content where it is on the timeline (the offset changes by the move). */
    void setStart (double newStart, bool preserveSync, bool keepLength);
    /** Moves the end; the start and the content stay. */
    void setEnd (double newEnd, bool preserveSync);
    void setLength (double newLength, bool preserveSync);
    void setOffset (double newOffset);

    /** Beats are quarter notes of the edit's tempo sequence. */
    double getStartBeat() const;
    double getEndBeat() const;
    /** Edit beat at which the clip's content (beat 0 of a MIDI list) lies. */
    double getContentStartBeat() const;
    double getTimeOfContentBeat (double contentBeat) const;
    double getContentBeatAtTime (double time) const;

    /** The track the clip lies on, or null. */
    ClipTrack* getClipTrack() const noexcept { return track; }
    AudioTrack* getAudioTrack() const;
    /** Moves the node to another track (the Clip object stays the same). */
    void moveTo (ClipTrack& newTrack);
    /** Removes the clip from its track; this object is destroyed by that. */
    void removeFromParent();

    //==============================================================================
    /** Takes: several recordings of one span, one of them current. */
    virtual int getNumTakes (bool includeComps) const;
    virtual int getCurrentTake() const;
    virtual void setCurrentTake (int);
    /** "1. name", "2. name", ... */
    virtual juce::StringArray getTakeDescriptions() const;
    bool hasAnyTakes() const { return getNumTakes (false) > 0; }
    bool isShowingTakes() const;
    void setShowingTakes (bool);
    /** Puts each take other than the current one on a new track of its own below the clip's track. */
    virtual juce::Array<Clip*> unpackTakes (bool toNewTracks);

    /** Tells listeners of the node that the clip should be redrawn. */
    void changed();

    /** Internal: set by the clip list that owns the object. */
    void setClipTrack (ClipTrack* t) noexcept { track = t; }

protected:
    /** The unpacking of the kinds with takes: each of takeCount takes but the current one becomes a clip of
        the clip's type, made from the state takeState (i) gives, on a new track of its own below the last
        (nothing without an audio track or with fewer than two takes). Stops at a track it cannot insert. */
    juce::Array<Clip*> unpackTakesWith (int takeCount, const std::function<juce::ValueTree (int)>& takeState);

private:
    ClipTrack* track = nullptr;
};
} // namespace nq::te
