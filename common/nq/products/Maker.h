#pragma once

#include <juce_core/juce_core.h>

/** The maker's addresses and the build's constants, set when the tree is configured. */
namespace nq::products
{
juce::String name();
juce::String website(); // the site's root address, without a trailing slash
juce::String domain(); // the site's name as shown in links
juce::String bugMail(); // where bug reports and ideas go
juce::String rightsNotice();
juce::String productVersion();

/** The compiler's date of the build, e.g. "Dec 7 2026". */
juce::String buildDate();
} // namespace nq::products
