#pragma once

#include "nq/te/model/Chord.h"

namespace nq::te
{
/** A seven-note scale as its step sizes, with its diatonic triads and seventh chords. */
class Scale
{
public:
    enum class ScaleType
    {
        major = 0,
        minor = 1,
        ionian = 2,
        dorian = 3,
        phrygian = 4,
        lydian = 5,
        mixolydian = 6,
        aeolian = 7,
        locrian = 8,
        melodicMinor = 9,
        harmonicMinor = 10
    };

    enum class Intervals
    {
        whole = 2,
        half = 1,
        wholeHalf = 3
    };

    explicit Scale (ScaleType type = ScaleType::major);

    /** A stored number read as a type; anything unknown is major. */
    static ScaleType typeFromInt (int) noexcept;
    static juce::String getNameForType (ScaleType);

    ScaleType getType() const noexcept { return type; }
    juce::String getName() const { return getNameForType (type); }

    /** The seven step sizes of one octave, in semitones. */
    juce::Array<int> getStepSizes() const;
    /** Semitones of each degree above the root: 0 and the running sums (7 values per octave). */
    juce::Array<int> getSteps (int octaves = 1) const;

    /** The chord built on each of the seven degrees, degree 1 first. */
    juce::Array<Chord> getTriads() const;
    juce::Array<Chord> getSevenths() const;

private:
    ScaleType type;
    juce::Array<Intervals> intervals;

    juce::Array<Chord> stackThirds (int notes) const;
};
} // namespace nq::te
