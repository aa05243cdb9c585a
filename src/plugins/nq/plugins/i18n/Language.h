#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace nq::plugins::i18n
{

/** The interface language of every program of the suite. */
enum class Language
{
    English = 0,
    German = 1
};

/** Every language the interface offers, in menu order. */
inline constexpr std::array<Language, 2> allLanguages { Language::English, Language::German };

/** "de" for German, "en" otherwise. */
juce::String toCode (Language language);

/** Reads a code such as "de-DE", "de_AT.UTF-8" or " EN " by its first two letters; nothing when unknown. */
std::optional<Language> fromCode (const juce::String& text);

/** The language's name in itself: "English" or "Deutsch". */
juce::String nativeName (Language language);

} // namespace nq::plugins::i18n
