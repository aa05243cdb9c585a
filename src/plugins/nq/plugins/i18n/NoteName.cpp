/*
 * Splits a note number into pitch class and octave.
 */
#include "nq/plugins/i18n/NoteName.h"

namespace nq::plugins::i18n
{
juce::String noteName (int note)
{
    static constexpr const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The second modulo keeps negative notes in range: -1 gives 11 and octave -3, so "B-3".
    const int pitchClass = ((note % 12) + 12) % 12;
    const int octave = (note - pitchClass) / 12 - 2;
    return juce::String (names[pitchClass]) + juce::String (octave);
}
} // namespace nq::plugins::i18n
