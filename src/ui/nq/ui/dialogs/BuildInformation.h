#pragma once

#include <juce_core/juce_core.h>

namespace nq::ui
{
/** What the program was built from, as the about box, the update check and the start card show it. */
struct BuildInformation
{
    juce::String version; // dotted, three numbers
    juce::String channel; // the release channel, a short word
    juce::String commit; // the short commit id, seven hexadecimal digits (or "unknown")
    juce::String date; // the build day, year-month-day
    juce::String platform; // "linux-x64"
};

const BuildInformation& buildInformation();
} // namespace nq::ui
