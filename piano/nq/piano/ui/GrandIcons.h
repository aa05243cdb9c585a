#pragma once

#include <juce_graphics/juce_graphics.h>

/** Line icons of the piano's buttons, in the unit square (y down), meant to be stroked, never filled. */
namespace nq::piano::ui::grandicons
{
juce::Path overview();
juce::Path keyboard();
juce::Path inside();
juce::Path fromAbove();
juce::Path microphone();
juce::Path room();
juce::Path instrument();
juce::Path hammer();
juce::Path strings();
juce::Path action();
juce::Path cube();
juce::Path vector();
/** The case top with the lid raised for the lid choice; anything outside 0..2 draws closed. */
juce::Path lid (int state);
} // namespace nq::piano::ui::grandicons
