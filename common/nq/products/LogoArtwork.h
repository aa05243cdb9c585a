#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nq::products
{
/** A product's logo drawn in code: a badge in the product's colour with the initial, then the name. */
juce::Image drawProductLogo (const juce::String& name, juce::Colour colour);
} // namespace nq::products
