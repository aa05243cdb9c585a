#pragma once

#include <juce_core/juce_core.h>

namespace nq::plugins::ui
{

/**
    Whether an address may be handed to the desktop's opener: https or mailto only, and no white
    space, quote or control character anywhere in it, so that no opener down the line can read
    it as more than one address.
*/
bool isOpenableAddress (const juce::String& url);

/**
    Opens a web or mail address with the desktop's opener, passing it as one argument and never
    through a shell. Addresses that `isOpenableAddress` refuses are not opened; returns whether
    the opener was started.
*/
bool openInBrowser (const juce::String& url);

} // namespace nq::plugins::ui
