#pragma once

#include <juce_graphics/juce_graphics.h>

/** Brasko's pictograms: outlines in the unit square (y downwards), stroked after the caller scales
    them; they carry no colour or stroke width. Each call builds a new path. */
namespace nq::ampsim::rigicons
{
juce::Path amp();
juce::Path cab();
juce::Path pedal();
juce::Path rack();
juce::Path routing();
juce::Path microphone();
juce::Path room();
juce::Path speaker();
juce::Path overview();
juce::Path board();
juce::Path fromAbove();
juce::Path tag();
juce::Path inside();
juce::Path quality();
juce::Path cube();
juce::Path row();
juce::Path twoAmps();
juce::Path parallel();
juce::Path vector();
juce::Path undo();
/** undo mirrored about x = 0.5. */
juce::Path redo();
juce::Path remove();
juce::Path repair();
juce::Path record();
juce::Path play();
juce::Path stop();
juce::Path loop();
juce::Path metronome();
juce::Path cassette();
juce::Path save();
juce::Path mute();
} // namespace nq::ampsim::rigicons
