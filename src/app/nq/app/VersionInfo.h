#pragma once

#include <juce_core/juce_core.h>

namespace nq::app
{
/** "<version> (beta, <revision>)", the text the program shows as its version. */
juce::String versionText();

/** "<version>+<revision>": the tag that marks the plug-in bundles this build installed. */
juce::String versionTag();
} // namespace nq::app
