#pragma once

#include <juce_graphics/juce_graphics.h>

/** The board editor's and the circuit view's file icon, in the unit square, beside the rig's icons. */
namespace nq::ampsim
{
/** A closed folder. */
juce::Path folder();
} // namespace nq::ampsim
