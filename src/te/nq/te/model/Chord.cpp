/*
 * Describes chords through one table that links each type to its steps, symbol and name.
 * Construction looks a type up in it, and fromSteps searches it the other way round. Steps that
 * match no entry make a custom chord, whose symbol is built from the steps themselves.
 */
#include "nq/te/model/Chord.h"

#include <algorithm>

namespace nq::te
{
namespace
{
struct ChordInfo
{
    Chord::ChordType type;
    std::initializer_list<int> steps;
    const char* symbol;
    const char* name;
};

const ChordInfo chordTable[] = {
    { Chord::majorTriad, { 0, 4, 7 }, "", "Major Triad" },
    { Chord::minorTriad, { 0, 3, 7 }, "m", "Minor Triad" },
    { Chord::diminishedTriad, { 0, 3, 6 }, "dim", "Diminished Triad" },
    { Chord::augmentedTriad, { 0, 4, 8 }, "aug", "Augmented Triad" },
    { Chord::majorSixthChord, { 0, 4, 7, 9 }, "6", "Major Sixth" },
    { Chord::minorSixthChord, { 0, 3, 7, 9 }, "m6", "Minor Sixth" },
    { Chord::dominatSeventhChord, { 0, 4, 7, 10 }, "7", "Dominant Seventh" },
    { Chord::majorSeventhChord, { 0, 4, 7, 11 }, "maj7", "Major Seventh" },
    { Chord::minorSeventhChord, { 0, 3, 7, 10 }, "m7", "Minor Seventh" },
    { Chord::augmentedSeventhChord, { 0, 4, 8, 10 }, "aug7", "Augmented Seventh" },
    { Chord::diminishedSeventhChord, { 0, 3, 6, 9 }, "dim7", "Diminished Seventh" },
    { Chord::halfDiminishedSeventhChord, { 0, 3, 6, 10 }, "m7b5", "Half-Diminished Seventh" },
    { Chord::minorMajorSeventhChord, { 0, 3, 7, 11 }, "mMaj7", "Minor-Major Seventh" },
    { Chord::augmentedMajorSeventhChord, { 0, 4, 8, 11 }, "augMaj7", "Augmented Major Seventh" },
    { Chord::suspendedSecond, { 0, 2, 7 }, "sus2", "Suspended Second" },
    { Chord::suspendedFourth, { 0, 5, 7 }, "sus4", "Suspended Fourth" },
    { Chord::powerChord, { 0, 7 }, "5", "Power Chord" },
};

// Null for customChord and for any value outside the table; callers use that as the sign of a
// custom chord.
const ChordInfo* findInfo (Chord::ChordType t)
{
    for (auto& c : chordTable)
        if (c.type == t)
            return &c;
    return nullptr;
}
} // namespace

Chord::Chord (ChordType t) : type (t)
{
    if (auto* info = findInfo (t))
        for (auto s : info->steps)
            steps.add (s);
    else
        type = customChord;
}

Chord Chord::fromSteps (juce::Array<int> s)
{
    // Length, order and values must all agree: 0,4,7 is a major triad, but 4,7,12 and 0,7,4 stay
    // custom. Neither sorting nor transposing is tried.
    for (auto& c : chordTable)
        if (std::equal (s.begin(), s.end(), c.steps.begin(), c.steps.end()))
            return Chord (c.type);

    Chord custom (majorTriad);
    custom.type = customChord;
    custom.steps = s;
    return custom;
}

juce::String Chord::getSymbol() const
{
    if (auto* info = findInfo (type))
        return info->symbol;
    // Custom steps 0,1,7 give "(0,1,7)", and a chord without steps gives "()".
    juce::StringArray parts;
    for (auto s : steps)
        parts.add (juce::String (s));
    return "(" + parts.joinIntoString (",") + ")";
}

juce::String Chord::getName() const
{
    if (auto* info = findInfo (type))
        return info->name;
    return "Custom Chord";
}

juce::Array<int> Chord::getSteps (int inversion) const
{
    auto result = steps;
    // Without this return, inverting an empty chord would add a note that was never there.
    if (result.isEmpty())
        return result;

    // For 0,4,7 one inversion gives 4,7,12 and two give 7,12,16; -1 gives -5,0,4. Lowest and
    // highest mean first and last in the array, so the steps are expected in ascending order. At
    // most one of the two loops runs.
    for (int i = 0; i < inversion; ++i)
    {
        auto lowest = result.removeAndReturn (0);
        result.add (lowest + 12);
    }
    for (int i = 0; i > inversion; --i)
    {
        auto highest = result.removeAndReturn (result.size() - 1);
        result.insert (0, highest - 12);
    }
    return result;
}
} // namespace nq::te
