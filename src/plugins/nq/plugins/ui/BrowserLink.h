#pragma once

#include <juce_core/juce_core.h>

namespace nq::plugins::ui
{

/**
    Opens a web or mail address with the desktop's opener, passing it as one argument and never through a shell.
    Only http, https and mailto addresses are opened; returns whether the opener was started.
*/
bool openInBrowser (const juce::String& url);

} // namespace nq::plugins::ui
