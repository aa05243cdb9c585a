/*
 * Turns a scale type into seven step sizes and derives the rest from them: running sums give the
 * degrees, and stacked thirds over those give triads and sevenths. The steps are filled in once by
 * the constructor; the other methods only read them.
 */
#include "nq/te/model/Scale.h"

namespace nq::te
{
namespace
{
using I = Scale::Intervals;
constexpr auto W = I::whole;
constexpr auto H = I::half;
constexpr auto WH = I::wholeHalf;
} // namespace

Scale::Scale (ScaleType t) : type (t)
{
    // Each row has seven steps that add up to 12 semitones, which getSteps() relies on to start
    // the next octave on the root. Harmonic minor gets there with a step of three: 2+1+2+2+1+3+1.
    switch (t)
    {
        case ScaleType::major:
        case ScaleType::ionian: intervals = { W, W, H, W, W, W, H }; break;
        case ScaleType::minor:
        case ScaleType::aeolian: intervals = { W, H, W, W, H, W, W }; break;
        case ScaleType::dorian: intervals = { W, H, W, W, W, H, W }; break;
        case ScaleType::phrygian: intervals = { H, W, W, W, H, W, W }; break;
        case ScaleType::lydian: intervals = { W, W, W, H, W, W, H }; break;
        case ScaleType::mixolydian: intervals = { W, W, H, W, W, H, W }; break;
        case ScaleType::locrian: intervals = { H, W, W, H, W, W, W }; break;
        case ScaleType::melodicMinor: intervals = { W, H, W, W, W, W, H }; break;
        case ScaleType::harmonicMinor: intervals = { W, H, W, W, H, WH, H }; break;
    }
}

Scale::ScaleType Scale::typeFromInt (int value) noexcept
{
    // The upper bound is the last enumerator, harmonicMinor, and must grow with the enum. Both -1
    // and 11 give major.
    return value >= 0 && value <= 10 ? (ScaleType)value : ScaleType::major;
}

juce::String Scale::getNameForType (ScaleType t)
{
    switch (t)
    {
        case ScaleType::major: return "Major";
        case ScaleType::minor: return "Minor";
        case ScaleType::ionian: return "Ionian";
        case ScaleType::dorian: return "Dorian";
        case ScaleType::phrygian: return "Phrygian";
        case ScaleType::lydian: return "Lydian";
        case ScaleType::mixolydian: return "Mixolydian";
        case ScaleType::aeolian: return "Aeolian";
        case ScaleType::locrian: return "Locrian";
        case ScaleType::melodicMinor: return "Melodic Minor";
        case ScaleType::harmonicMinor: return "Harmonic Minor";
    }
    return {};
}

juce::Array<int> Scale::getStepSizes() const
{
    juce::Array<int> sizes;
    for (auto i : intervals)
        sizes.add ((int)i);
    return sizes;
}

juce::Array<int> Scale::getSteps (int octaves) const
{
    juce::Array<int> steps;
    int semitone = 0;
    for (int o = 0; o < octaves; ++o)
        for (auto i : intervals)
        {
            // Added before the step is summed, so the list starts at 0 and leaves out the closing
            // octave: major gives 0 2 4 5 7 9 11, and a second octave goes on from 12.
            steps.add (semitone);
            semitone += (int)i;
        }
    return steps;
}

juce::Array<Chord> Scale::stackThirds (int notes) const
{
    // Chords on high degrees reach past the first octave: a seventh on the last degree reads index
    // 6 + 2 * 3 = 12. Three octaves give 21 entries, enough for up to eight notes.
    auto steps = getSteps (3);
    juce::Array<Chord> chords;
    for (int degree = 0; degree < 7; ++degree)
    {
        juce::Array<int> chordSteps;
        // Takes every other degree, measured from the chord's own root. Degree 2 of major reads 2,
        // 5 and 9, which become 0, 3 and 7, a minor triad.
        for (int n = 0; n < notes; ++n)
            chordSteps.add (steps[degree + 2 * n] - steps[degree]);
        chords.add (Chord::fromSteps (chordSteps));
    }
    return chords;
}

juce::Array<Chord> Scale::getTriads() const { return stackThirds (3); }
juce::Array<Chord> Scale::getSevenths() const { return stackThirds (4); }
} // namespace nq::te
