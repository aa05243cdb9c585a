#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nq::plugins::ui
{

/** One line of scene text at height 11, shortened with an ellipsis when it does not fit. */
void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification,
            juce::Colour colour);

} // namespace nq::plugins::ui
