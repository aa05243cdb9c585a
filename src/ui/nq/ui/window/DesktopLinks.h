#pragma once

#include <juce_core/juce_core.h>

namespace nq::ui
{
/** The window's one way to open an address: the desktop's opener gets it as one argument, never
    through a shell. Only https and mailto: addresses without white space, quotes or control
    characters are opened; anything else opens nothing. Gives whether the opener started. */
bool openAddress (const juce::String& url);

/** Opens an existing folder in the desktop's file manager, the same way. */
bool openFolderOnDesktop (const juce::File& folder);
} // namespace nq::ui
