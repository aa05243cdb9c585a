// Names of notes, scales and keys, and the diatonic chords of a scale.
#include "nq/services/midi/ScaleNames.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/te/model/Chord.h"

namespace nq::services
{
namespace
{
// Builds the chords anew on each call, in degree order. A kind other than `Triad` gives sevenths.
juce::Array<te::Chord> chordsFor (ScaleKind scale, ChordKind kind)
{
    const te::Scale engineScale (engineScaleType (scale));
    return kind == ChordKind::Triad ? engineScale.getTriads() : engineScale.getSevenths();
}

juce::Array<int> firstOctaveSteps (ScaleKind scale) { return te::Scale (engineScaleType (scale)).getSteps (1); }

// Turns a degree counted from 1 into an array index. With seven chords, degree 5 gives 4, 0 gives
// 0 and 9 gives 6. A count of 0 also gives 0, so callers check for an empty array before they
// index.
int chordIndex (int degree, int count) { return juce::jlimit (0, std::max (0, count - 1), degree - 1); }

// Null and "" differ: a major triad really has no suffix, while null makes `getChordSymbol` use
// the engine's own symbol.
const char* suffixFor (te::Chord::ChordType type)
{
    switch (type)
    {
        case te::Chord::majorTriad: return "";
        case te::Chord::minorTriad: return "m";
        case te::Chord::diminishedTriad: return "dim";
        case te::Chord::augmentedTriad: return "aug";
        case te::Chord::majorSixthChord: return "6";
        case te::Chord::minorSixthChord: return "m6";
        case te::Chord::dominatSeventhChord: return "7";
        case te::Chord::majorSeventhChord: return "maj7";
        case te::Chord::minorSeventhChord: return "m7";
        case te::Chord::augmentedSeventhChord: return "aug7";
        case te::Chord::diminishedSeventhChord: return "dim7";
        case te::Chord::halfDiminishedSeventhChord: return "m7b5";
        case te::Chord::minorMajorSeventhChord: return "mMaj7";
        default: return nullptr;
    }
}
} // namespace

// The remainder of a negative number is negative in C++, hence the added 12: -1 gives -1, then 11.
// The outer modulo brings 14 back to 2.
int pitchClassOf (int n) { return ((n % 12) + 12) % 12; }

te::Scale::ScaleType engineScaleType (ScaleKind scale)
{
    using T = te::Scale::ScaleType;
    switch (scale)
    {
        case ScaleKind::Major: return T::major;
        case ScaleKind::Minor: return T::minor;
        case ScaleKind::Dorian: return T::dorian;
        case ScaleKind::Phrygian: return T::phrygian;
        case ScaleKind::Lydian: return T::lydian;
        case ScaleKind::Mixolydian: return T::mixolydian;
        case ScaleKind::Locrian: return T::locrian;
        case ScaleKind::HarmonicMinor: return T::harmonicMinor;
        case ScaleKind::MelodicMinor: return T::melodicMinor;
    }
    return T::major;
}

// Two engine types can share one kind: ionian becomes `Major` and aeolian `Minor`, so converting
// back yields major and minor. The nine kinds themselves survive a round trip through
// `engineScaleType`.
ScaleKind scaleKindOf (te::Scale::ScaleType type)
{
    using T = te::Scale::ScaleType;
    switch (type)
    {
        case T::major:
        case T::ionian: return ScaleKind::Major;
        case T::minor:
        case T::aeolian: return ScaleKind::Minor;
        case T::dorian: return ScaleKind::Dorian;
        case T::phrygian: return ScaleKind::Phrygian;
        case T::lydian: return ScaleKind::Lydian;
        case T::mixolydian: return ScaleKind::Mixolydian;
        case T::locrian: return ScaleKind::Locrian;
        case T::melodicMinor: return ScaleKind::MelodicMinor;
        case T::harmonicMinor: return ScaleKind::HarmonicMinor;
    }
    return ScaleKind::Major;
}

juce::String SignatureService::getNoteName (int noteOrPitchClass)
{
    // Indexed by pitch class, so any octave works: 60 gives "C" and -2 gives "Bb".
    static const char* const names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "Bb", "B" };
    return TRANS (names[pitchClassOf (noteOrPitchClass)]);
}

juce::String SignatureService::getScaleName (ScaleKind scale)
{
    switch (scale)
    {
        case ScaleKind::Major: return TRANS ("Major");
        case ScaleKind::Minor: return TRANS ("Minor");
        case ScaleKind::Dorian: return TRANS ("Dorian");
        case ScaleKind::Phrygian: return TRANS ("Phrygian");
        case ScaleKind::Lydian: return TRANS ("Lydian");
        case ScaleKind::Mixolydian: return TRANS ("Mixolydian");
        case ScaleKind::Locrian: return TRANS ("Locrian");
        case ScaleKind::HarmonicMinor: return TRANS ("Harmonic minor");
        case ScaleKind::MelodicMinor: return TRANS ("Melodic minor");
    }
    // A kind without a case has no name, although `engineScaleType` treats it as major.
    return {};
}

juce::String SignatureService::getKeyName (int root, ScaleKind scale)
{
    return plugins::i18n::format (TRANS ("{note} {scale}"),
                                  { { "note", getNoteName (root) }, { "scale", getScaleName (scale) } });
}

juce::Array<int> SignatureService::getScalePitchClasses (int root, ScaleKind scale)
{
    juce::Array<int> classes;
    // The result follows the scale's degrees and is not sorted by number: A minor (root 9) gives
    // 9, 11, 0, 2, 4, 5, 7, because 9 + 3 wraps to 0.
    for (int step : firstOctaveSteps (scale))
        classes.add (pitchClassOf (pitchClassOf (root) + step));
    return classes;
}

bool SignatureService::isInScale (int note, int root, ScaleKind scale)
{
    // Compares pitch classes, so the octave does not matter: note 66 is class 6, which G major
    // contains.
    return getScalePitchClasses (root, scale).contains (pitchClassOf (note));
}

juce::Array<int> SignatureService::getChordNotes (int root, ScaleKind scale, int degree, ChordKind kind, int inversion,
                                                  int octave)
{
    juce::Array<int> notes;
    const auto chords = chordsFor (scale, kind);
    const auto steps = firstOctaveSteps (scale);
    if (chords.isEmpty())
        return notes;
    const int index = chordIndex (degree, chords.size());
    // Octave 4 puts C at 60. For degree 5 of C major the scale step is 7, so the chord's root is 0
    // + 60 + 7 = 67.
    const int base = pitchClassOf (root) + 12 * (octave + 1) + steps[index];
    // Chord steps count from the chord's own root: the uninverted triad on 67 becomes 67, 71, 74.
    for (int step : chords.getReference (index).getSteps (inversion))
        notes.add (base + step);
    return notes;
}

juce::String SignatureService::getChordSymbol (int root, ScaleKind scale, int degree, ChordKind kind)
{
    const auto chords = chordsFor (scale, kind);
    if (chords.isEmpty())
        return {};
    const int index = chordIndex (degree, chords.size());
    // Refers into the local `chords`, which must therefore stay a named variable as long as
    // `chord` is used.
    const auto& chord = chords.getReference (index);
    const auto* suffix = suffixFor (chord.getType());
    // `getNoteName` wraps the sum. Degree 3 of A major is 9 + 4 = 13, class 1, which with the
    // minor suffix reads "C#m".
    return getNoteName (pitchClassOf (root) + firstOctaveSteps (scale)[index]) +
           (suffix != nullptr ? juce::String (suffix) : chord.getSymbol());
}

// The root is ignored because a numeral depends on the scale and degree alone: degree 2 is "ii" in
// C major and in G major.
juce::String SignatureService::getDegreeName (int, ScaleKind scale, int degree, ChordKind kind)
{
    static const char* const numerals[] { "I", "II", "III", "IV", "V", "VI", "VII" };
    const int index = juce::jlimit (0, 6, degree - 1);
    juce::String name (numerals[index]);

    const auto chords = chordsFor (scale, kind);
    // The index is limited by the seven numerals, not by the chords found, so it is checked here;
    // without a chord the plain upper-case numeral is returned.
    if (index >= chords.size())
        return name;
    // The chord's quality sets the case and the sign. In a major scale the triad on degree 7 is
    // diminished and gets a lower-case numeral with a degree sign; its seventh chord is
    // half-diminished and gets the slashed o instead.
    switch (chords.getReference (index).getType())
    {
        case te::Chord::minorTriad:
        case te::Chord::minorSeventhChord: return name.toLowerCase();
        case te::Chord::diminishedTriad:
        case te::Chord::diminishedSeventhChord:
            return name.toLowerCase() + juce::String::charToString ((juce::juce_wchar)0x00b0);
        case te::Chord::halfDiminishedSeventhChord:
            return name.toLowerCase() + juce::String::charToString ((juce::juce_wchar)0x00f8);
        case te::Chord::augmentedTriad: return name + "+";
        default: return name;
    }
}
} // namespace nq::services
