#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nq::ampsim
{
/** The font of the circuit views, in content units. */
juce::Font font (float size, bool bold);
/** The magnifier of the zoom buttons, in the unit square; with a plus or a minus. */
juce::Path zoomIcon (bool plus);
/** The circular arrow of the reset buttons, in the unit square. */
juce::Path resetIcon();
} // namespace nq::ampsim
