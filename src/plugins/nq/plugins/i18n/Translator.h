#pragma once

#include "nq/plugins/i18n/TranslationTable.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <span>

namespace nq::plugins::i18n
{

/** Installs the built-in tables of one language as the framework's current mappings for juce::translate. */
struct Translator
{
    /** Merges the tables of that language in span order (later entries win); null for English or when none match. */
    static std::unique_ptr<juce::LocalisedStrings> build (Language language, std::span<const TranslationTable> tables);

    /** Replaces the process-wide mappings with build()'s result; null leaves every text in English. */
    static void apply (Language language, std::span<const TranslationTable> tables);
};

} // namespace nq::plugins::i18n
