#pragma once

#include "nq/plugins/i18n/Language.h"

#include <cstdint>

namespace nq::plugins::i18n
{

/** One built-in table of translated texts in juce::LocalisedStrings format; the text is static and never freed. */
struct TranslationTable
{
    Language language = Language::English;
    std::int32_t size = 0; // bytes of UTF-8 text
    const char* text = nullptr; // not owned
};

} // namespace nq::plugins::i18n
