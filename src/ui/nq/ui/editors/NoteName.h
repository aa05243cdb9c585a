#pragma once

#include <juce_core/juce_core.h>

namespace nq::ui
{
/** The name of a MIDI note with sharps and its octave, for example "C4" or "F#-1". Views disagree on
    which octave middle C (note 60) lies in, so each caller names it: with 4, note 60 is "C4" and
    note 0 "C-1"; with 3, note 60 is "C3" and note 36 "C1". Notes outside 0..127 are clamped. */
juce::String noteName (int note, int middleCOctave);
} // namespace nq::ui
