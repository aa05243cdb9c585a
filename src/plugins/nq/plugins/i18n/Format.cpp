/*
 * Fills named placeholders in texts, translating first where a number is involved, so one
 * translation key serves every number.
 */
#include "nq/plugins/i18n/Format.h"

namespace nq::plugins::i18n
{

juce::String format (const juce::String& text, std::initializer_list<Placeholder> placeholders)
{
    auto result = text;

    // Names match case-sensitively, and a placeholder without a value stays in the text.
    for (const auto& placeholder : placeholders)
        result = result.replace ("{" + juce::String (placeholder.name) + "}", placeholder.value, false);

    return result;
}

juce::String numbered (const char* englishText, int number)
{
    return format (juce::translate (englishText), { { "number", juce::String (number) } });
}

// Only 1 takes the singular; 0 and negative counts take the plural text.
juce::String plural (int count, const char* singular, const char* pluralText)
{
    const auto text = juce::translate (count == 1 ? singular : pluralText);
    return format (text, { { "count", juce::String (count) } });
}

} // namespace nq::plugins::i18n
