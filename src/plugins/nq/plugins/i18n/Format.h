#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>

namespace nq::plugins::i18n
{

/** One "{name}" placeholder and the text that replaces it. */
struct Placeholder
{
    const char* name = "";
    juce::String value;
};

/** Replaces every "{name}" of each placeholder, in list order; it does not translate (callers translate first). */
juce::String format (const juce::String& text, std::initializer_list<Placeholder> placeholders);

/** Translates the text and fills "{number}". */
juce::String numbered (const char* englishText, int number);

/** Translates the singular for a count of exactly 1, else the plural, and fills "{count}". */
juce::String plural (int count, const char* singular, const char* pluralText);

} // namespace nq::plugins::i18n
