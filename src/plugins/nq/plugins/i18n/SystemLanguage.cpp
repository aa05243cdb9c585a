/*
 * Takes the message locale from the first environment variable that is not empty.
 */
#include "nq/plugins/i18n/SystemLanguage.h"

#include <cstdlib>

namespace nq::plugins::i18n
{
juce::String systemLanguage()
{
    for (const auto* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        const char* text = std::getenv (variable);
        const auto value = text != nullptr ? juce::String::fromUTF8 (text) : juce::String();
        if (value.isEmpty())
            continue;

        const auto name = value.upToFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf ("@", false, false);
        // LC_ALL set to "C.UTF-8" is cut to "C" and ends the search, so LANG is not consulted.
        return name == "C" || name == "POSIX" ? juce::String() : name;
    }
    return {};
}
} // namespace nq::plugins::i18n
