#pragma once

#include <juce_core/juce_core.h>

namespace nq::te
{
/** A chord as semitone steps above its root, with its type. */
class Chord
{
public:
    enum ChordType
    {
        majorTriad = 0,
        minorTriad = 1,
        diminishedTriad = 2,
        augmentedTriad = 3,
        majorSixthChord = 4,
        minorSixthChord = 5,
        dominatSeventhChord = 6,
        majorSeventhChord = 7,
        minorSeventhChord = 8,
        augmentedSeventhChord = 9,
        diminishedSeventhChord = 10,
        halfDiminishedSeventhChord = 11,
        minorMajorSeventhChord = 12,
        augmentedMajorSeventhChord = 13,
        suspendedSecond = 14,
        suspendedFourth = 15,
        powerChord = 16,
        customChord = 100
    };

    explicit Chord (ChordType type = majorTriad);
    /** A chord of any steps; its type is recognised from them (customChord when none fits). */
    static Chord fromSteps (juce::Array<int> steps);

    ChordType getType() const noexcept { return type; }
    /** Short symbol: "", "m", "dim", "aug", "6", "m6", "7", "maj7", "m7", "aug7", "dim7", "m7b5", "mMaj7", ... */
    juce::String getSymbol() const;
    juce::String getName() const;
    juce::Array<int> getSteps() const { return steps; }
    /** Positive inversions move the lowest note up an octave per count, negative ones the highest down. */
    juce::Array<int> getSteps (int inversion) const;

private:
    ChordType type;
    juce::Array<int> steps;
};
} // namespace nq::te
