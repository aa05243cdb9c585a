#pragma once

#include "nq/te/model/Clip.h"
#include "nq/te/model/Track.h"
#include "nq/te/core/ValueTreeObjectList.h"

#include <memory>

namespace nq::te
{
class WaveAudioClip;
class MidiClip;
class SelectionManager;
class ClipTrack;

/** Anything that holds clips. */
class ClipOwner
{
public:
    virtual ~ClipOwner() = default;
    virtual juce::Array<Clip*> getClips() const = 0;
};

/** The clip objects of one track node, in node order. */
class ClipList : public ValueTreeObjectList<Clip>
{
public:
    ClipList (ClipTrack&, const juce::ValueTree& trackState);
    ~ClipList() override;

private:
    ClipTrack& track;

    bool isSuitableType (const juce::ValueTree&) const override;
    std::unique_ptr<Clip> createNewObject (const juce::ValueTree&) override;
    bool shouldDetach (const juce::ValueTree&) const override;
    void objectDetached (std::unique_ptr<Clip>) override;
    std::unique_ptr<Clip> adoptObject (const juce::ValueTree&) override;
};

/** A track that holds clips. */
class ClipTrack
    : public Track
    , public ClipOwner
{
public:
    ClipTrack (Edit&, const juce::ValueTree&);
    ~ClipTrack() override;

    juce::Array<Clip*> getClips() const override;
    Clip* findClipForID (EditItemID) const;

    /** End of the last clip, in seconds (0 without clips). */
    double getLength() const;

    /** Inserts a clip node made from the given state (its id is kept when it has one, else a new one is made). */
    Clip* insertClipWithState (juce::ValueTree clipState, const juce::String& name, ClipType type,
                               ClipPosition position, bool deleteExistingClips, bool allowSpottingAdjustment);
    /** A new clip of that kind; deleteExistingClips first removes the parts of other clips in its range. */
    Clip* insertNewClip (ClipType, const juce::String& name, ClipPosition, SelectionManager*);
    WaveAudioClip* insertWaveClip (const juce::String& name, const juce::File& sourceFile, ClipPosition,
                                   bool deleteExistingClips);
    MidiClip* insertMIDIClip (const juce::String& name, TimeRange, SelectionManager*);

    /** Splits the clip at the time; returns the new clip after the split, or null when the time is not inside it. */
    Clip* splitClip (Clip&, double time);
    /** Cuts the clips at the range's edges and removes what lies inside. */
    void deleteRegion (TimeRange, SelectionManager*);

    /** Whether clips of this kind may lie on this kind of track. */
    virtual bool canContainClipType (ClipType) const = 0;

private:
    std::unique_ptr<ClipList> clipList;
};
} // namespace nq::te
