#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nq::plugins::ui
{
/** The song player's icons, in the unit square with y downwards. The next icon is previous mirrored. */
juce::Path previousIcon (bool mirrored);
juce::Path playIcon();
juce::Path pauseIcon();
juce::Path stopIcon();
juce::Path repeatIcon();
juce::Path libraryIcon();
juce::Path metronomeIcon();
juce::Path addIcon();
juce::Path folderIcon();
juce::Path removeIcon();
} // namespace nq::plugins::ui
