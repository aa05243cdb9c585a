/*
 * Pins the semitone tables behind scales and chords, with each step counted from the root. The
 * first test compares the listed scale types with their seven steps, the second stacks chords on
 * the degrees of major and harmonic minor and checks their types, and the last turns a triad over
 * and recognises chords from bare steps. The expected tables are written out here, so a change in
 * either class shows up as a mismatch in the row or degree concerned.
 */
#include "nq/te/model/Chord.h"
#include "nq/te/model/Scale.h"

#include <gtest/gtest.h>

namespace nq::te
{
namespace
{
juce::Array<int> steps (std::initializer_list<int> s) { return juce::Array<int> (s); }
} // namespace

TEST (ScaleTest, StepsOfEveryScaleType)
{
    struct Row
    {
        Scale::ScaleType type;
        juce::Array<int> steps;
    };
    const Row rows[] = {
        { Scale::ScaleType::major, steps ({ 0, 2, 4, 5, 7, 9, 11 }) },
        { Scale::ScaleType::ionian, steps ({ 0, 2, 4, 5, 7, 9, 11 }) },
        { Scale::ScaleType::minor, steps ({ 0, 2, 3, 5, 7, 8, 10 }) },
        { Scale::ScaleType::aeolian, steps ({ 0, 2, 3, 5, 7, 8, 10 }) },
        { Scale::ScaleType::dorian, steps ({ 0, 2, 3, 5, 7, 9, 10 }) },
        { Scale::ScaleType::phrygian, steps ({ 0, 1, 3, 5, 7, 8, 10 }) },
        { Scale::ScaleType::lydian, steps ({ 0, 2, 4, 6, 7, 9, 11 }) },
        { Scale::ScaleType::mixolydian, steps ({ 0, 2, 4, 5, 7, 9, 10 }) },
        { Scale::ScaleType::locrian, steps ({ 0, 1, 3, 5, 6, 8, 10 }) },
        { Scale::ScaleType::melodicMinor, steps ({ 0, 2, 3, 5, 7, 9, 11 }) },
        { Scale::ScaleType::harmonicMinor, steps ({ 0, 2, 3, 5, 7, 8, 11 }) },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE (Scale::getNameForType (row.type));
        Scale scale (row.type);
        EXPECT_EQ (scale.getSteps(), row.steps);
        // The steps of major end at 11, so the sizes add up to 12 only if they include the last
        // gap up to the octave: 2 + 2 + 1 + 2 + 2 + 2 + 1.
        int sum = 0;
        for (auto s : scale.getStepSizes())
            sum += s;
        EXPECT_EQ (sum, 12);
    }
    // A number without a scale type falls back to major.
    EXPECT_EQ (Scale::typeFromInt (42), Scale::ScaleType::major);
}

TEST (ScaleTest, DiatonicChordsOfMajorAndHarmonicMinor)
{
    using C = Chord;
    const C::ChordType majorTriads[] = { C::majorTriad, C::minorTriad, C::minorTriad,     C::majorTriad,
                                         C::majorTriad, C::minorTriad, C::diminishedTriad };
    const C::ChordType majorSevenths[] = { C::majorSeventhChord,         C::minorSeventhChord,   C::minorSeventhChord,
                                           C::majorSeventhChord,         C::dominatSeventhChord, C::minorSeventhChord,
                                           C::halfDiminishedSeventhChord };
    // The index is the degree less one. Index 6 stacks thirds on step 11, giving 11, 14, 17 and
    // 20, which is 0, 3, 6, 9 from its own root: a diminished seventh.
    const C::ChordType harmonicSevenths[] = { C::minorMajorSeventhChord,     C::halfDiminishedSeventhChord,
                                              C::augmentedMajorSeventhChord, C::minorSeventhChord,
                                              C::dominatSeventhChord,        C::majorSeventhChord,
                                              C::diminishedSeventhChord };

    auto triads = Scale (Scale::ScaleType::major).getTriads();
    auto sevenths = Scale (Scale::ScaleType::major).getSevenths();
    auto harmonic = Scale (Scale::ScaleType::harmonicMinor).getSevenths();
    ASSERT_EQ (triads.size(), 7);
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE (i + 1);
        EXPECT_EQ (triads[i].getType(), majorTriads[i]);
        EXPECT_EQ (sevenths[i].getType(), majorSevenths[i]);
        EXPECT_EQ (harmonic[i].getType(), harmonicSevenths[i]);
    }
    EXPECT_EQ (sevenths[4].getSteps(), steps ({ 0, 4, 7, 10 }));
    EXPECT_EQ (sevenths[4].getSymbol(), "7");
    EXPECT_EQ (triads[6].getSymbol(), "dim");
}

TEST (ChordTest, InversionsAndCustomChords)
{
    Chord major (Chord::majorTriad);
    EXPECT_EQ (major.getSteps (0), steps ({ 0, 4, 7 }));
    // An inversion moves the lowest note up an octave, so 0 becomes 12 and then 4 becomes 16. A
    // negative one moves the highest note down, so 7 becomes -5.
    EXPECT_EQ (major.getSteps (1), steps ({ 4, 7, 12 }));
    EXPECT_EQ (major.getSteps (2), steps ({ 7, 12, 16 }));
    EXPECT_EQ (major.getSteps (-1), steps ({ -5, 0, 4 }));

    auto odd = Chord::fromSteps (steps ({ 0, 1, 2 }));
    EXPECT_EQ (odd.getType(), Chord::customChord);
    EXPECT_EQ (odd.getSymbol(), "(0,1,2)");
    EXPECT_EQ (Chord::fromSteps (steps ({ 0, 3, 6, 9 })).getType(), Chord::diminishedSeventhChord);
}
} // namespace nq::te
