#pragma once

#include <juce_core/juce_core.h>

namespace nq::plugins::i18n
{
/** The one name of a MIDI note in every view of the suite: sharps, and middle C (note 60) in
    octave 3, so note 48 is "C2", 36 "C1", 24 "C0" and 0 "C-2". The list editor's note parser and
    the generic key switches read octaves the same way. Any note number is named, also outside
    0..127 (a tuner's reading can lie there). */
juce::String noteName (int note);
} // namespace nq::plugins::i18n
