#pragma once

#include "nq/te/model/Scale.h"
#include "nq/te/core/ValueTreeObjectList.h"

#include <memory>

namespace nq::te
{
class Edit;
class PitchSequence;

/** A key change (node PITCH): from its start beat the key is `pitch` (a MIDI note;
    its pitch class is the root) in `scale`. */
class PitchSetting
{
public:
    PitchSetting (PitchSequence&, const juce::ValueTree&);

    juce::ValueTree state;

    double getStartBeat() const;
    void setStartBeat (double);
    int getPitch() const;
    void setPitch (int);
    Scale::ScaleType getScaleID() const;
    void setScaleID (Scale::ScaleType);
    Scale getScale() const { return Scale (getScaleID()); }
    /** Removes the key change from the edit (not the only one). */
    void removeFromEdit();

private:
    PitchSequence& sequence;
};

/** The edit's key map (node PITCHSEQUENCE); beats are quarter notes as in the tempo sequence. */
class PitchSequence
{
public:
    PitchSequence (Edit&, const juce::ValueTree&);
    ~PitchSequence();

    Edit& edit;
    juce::ValueTree state;

    int getNumPitches() const;
    PitchSetting* getPitch (int index) const;
    int indexOfPitch (const PitchSetting*) const;
    /** The key change in force at a time (the first one before it). */
    PitchSetting& getPitchAt (double time) const;
    PitchSetting& getPitchAtBeat (double beat) const;
    /** Inserts a key change at a beat with the scale in force there; returns it. */
    PitchSetting* insertPitch (double beat, int pitch);
    /** Orders the nodes by start beat. */
    void sortEvents();

private:
    struct PitchList;
    std::unique_ptr<PitchList> pitches;
};
} // namespace nq::te
