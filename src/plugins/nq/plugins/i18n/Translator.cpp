/*
 * Joins one language's tables into a single text and hands the parsed result to the framework.
 */
#include "nq/plugins/i18n/Translator.h"

namespace nq::plugins::i18n
{

std::unique_ptr<juce::LocalisedStrings> Translator::build (Language language, std::span<const TranslationTable> tables)
{
    if (language == Language::English)
        return nullptr;

    juce::String merged;

    // The line break keeps a table's last entry apart from the next table's first.
    for (const auto& table : tables)
        if (table.language == language && table.text != nullptr && table.size > 0)
            merged << juce::String::fromUTF8 (table.text, table.size) << "\n";

    if (merged.isEmpty())
        return nullptr;

    return std::make_unique<juce::LocalisedStrings> (merged, false);
}

void Translator::apply (Language language, std::span<const TranslationTable> tables)
{
    // The framework takes ownership of the released pointer and deletes the mappings it replaces.
    juce::LocalisedStrings::setCurrentMappings (build (language, tables).release());
}

} // namespace nq::plugins::i18n
