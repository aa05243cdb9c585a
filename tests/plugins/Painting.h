#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace nq::test
{

/** What the component paints, itself and its children, into a transparent image of its size (at least 1 x 1). */
inline juce::Image paintInto (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, std::max (1, component.getWidth()), std::max (1, component.getHeight()),
                       true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

} // namespace nq::test
