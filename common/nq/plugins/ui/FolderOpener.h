#pragma once

#include <juce_core/juce_core.h>

namespace nq::plugins::ui
{
/** Shows a folder in the desktop's file browser. The path is passed as one argument to the opener, never
    through a shell; returns whether the opener was started. */
bool showFolder (const juce::File& folder);
} // namespace nq::plugins::ui
