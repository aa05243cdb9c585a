/*
 * Picks the name by semitone and derives the octave by division: 61 with middle C in octave 4
 * gives C# and 61 / 12 - 5 + 4 = 4.
 */
#include "nq/ui/editors/NoteName.h"

#include <algorithm>

namespace nq::ui
{
juce::String noteName (int note, int middleCOctave)
{
    static constexpr const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const auto n = std::clamp (note, 0, 127);
    return juce::String (names[n % 12]) + juce::String (n / 12 - 5 + middleCOctave);
}
} // namespace nq::ui
