#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nq::ui
{
/** Where a window's client area goes so that the whole window, its frame (title bar and
    borders) included, lies inside the display's user area: as near to where it was asked for
    as that allows, and never taller or wider than the area leaves room for. */
juce::Rectangle<int> placeInsideUserArea (juce::Rectangle<int> userArea, juce::BorderSize<int> frame,
                                          juce::Rectangle<int> client);
} // namespace nq::ui
