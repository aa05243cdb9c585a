#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nq::ampsim::ui3d
{
/** An artwork style's colour text of six hexadecimal digits (any leading "#" removed) as an
    opaque colour; the fallback for a missing key, a void style or any other text. */
juce::Colour styleColour (const juce::var& style, const char* key, juce::Colour fallback);
} // namespace nq::ampsim::ui3d
