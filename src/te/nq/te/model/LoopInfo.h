#pragma once

#include "nq/te/model/AudioFile.h"

#include <juce_data_structures/juce_data_structures.h>

namespace nq::te
{
/** Musical facts about a clip's audio: how many beats it holds, its root note and
    signature. Kept in the clip's LOOPINFO child; this is a copy to read and change,
    written back with AudioClipBase::setLoopInfo. */
class LoopInfo
{
public:
    LoopInfo() = default;
    explicit LoopInfo (const juce::ValueTree& loopInfoState);

    double getNumBeats() const noexcept { return numBeats; }
    void setNumBeats (double);
    /** The file's tempo: its beats over its length; 0 without beats or length. */
    double getBpm (const AudioFileInfo&) const;
    /** Sets the beats so that the file has this tempo. */
    void setBpm (double bpm, const AudioFileInfo&);

    int getRootNote() const noexcept { return rootNote; }
    void setRootNote (int n) noexcept { rootNote = n; }
    int getNumerator() const noexcept { return numerator; }
    int getDenominator() const noexcept { return denominator; }
    void setTimeSignature (int num, int den) noexcept
    {
        numerator = num;
        denominator = den;
    }
    bool isOneShot() const noexcept { return oneShot; }
    void setOneShot (bool o) noexcept { oneShot = o; }

    /** Writes every field into the node through the undo manager. */
    void writeTo (juce::ValueTree& loopInfoState, juce::UndoManager*) const;

private:
    double numBeats = 0.0;
    int rootNote = -1;
    int numerator = 4, denominator = 4;
    bool oneShot = false;
};
} // namespace nq::te
