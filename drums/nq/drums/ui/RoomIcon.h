#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nq::drums
{
/** A room seen from inside: back wall, floor and ceiling edges, in the unit square. The editor's
    Room page and the studio's room camera show the same drawing. */
juce::Path roomIcon();
} // namespace nq::drums
