#pragma once

#include <juce_graphics/juce_graphics.h>

/** Tool-bar icons the circuit view and the board editor share, in the unit square. */
namespace nq::ampsim::viewicons
{
juce::Path undo();
/** undo mirrored left to right. */
juce::Path redo();
/** A disk. */
juce::Path save();
/** A waste bin. */
juce::Path bin();
/** A closed folder. */
juce::Path folder();
} // namespace nq::ampsim::viewicons
