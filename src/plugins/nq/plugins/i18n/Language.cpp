/*
 * Converts languages to codes and names, and codes back, so that toCode alone decides which
 * prefixes fromCode accepts.
 */
#include "nq/plugins/i18n/Language.h"

namespace nq::plugins::i18n
{

juce::String toCode (Language language) { return language == Language::German ? "de" : "en"; }

std::optional<Language> fromCode (const juce::String& text)
{
    // Text shorter than two letters stays short here and so matches no code.
    const auto prefix = text.trim().toLowerCase().substring (0, 2);

    for (auto language : allLanguages)
        if (prefix == toCode (language))
            return language;

    return std::nullopt;
}

juce::String nativeName (Language language) { return language == Language::German ? "Deutsch" : "English"; }

} // namespace nq::plugins::i18n
