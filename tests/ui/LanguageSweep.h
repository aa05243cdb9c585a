#pragma once

#include "DrawnTexts.h"

#include <NqDawTranslations.h>
#include "nq/plugins/i18n/FoundationTranslations.h"
#include "nq/plugins/i18n/Translator.h"

#include <gtest/gtest.h>

namespace nq::test
{
using plugins::i18n::foundationTranslations;
using plugins::i18n::Language;
using plugins::i18n::TranslationTable;
using plugins::i18n::Translator;

/** The tables the program installs: the foundation's and its own. */
inline std::vector<TranslationTable> programTables()
{
    auto tables = foundationTranslations();
    tables.push_back ({ Language::German, NqDawTranslations::de_txtSize, NqDawTranslations::de_txt });
    return tables;
}

/** The texts a view shows: what it and its children draw, and their tooltips. */
inline juce::StringArray textsShownBy (juce::Component& view)
{
    auto texts = nq::test::textsDrawnBy (view);
    std::function<void (juce::Component&)> addTooltips = [&] (juce::Component& c)
    {
        if (auto* client = dynamic_cast<juce::TooltipClient*> (&c); client != nullptr && c.isVisible())
            texts.addIfNotAlreadyThere (client->getTooltip());
        for (auto* child : c.getChildren())
            addTooltips (*child);
    };
    addTooltips (view);
    texts.removeEmptyStrings();
    return texts;
}

inline bool hasLetters (const juce::String& text)
{
    for (auto c : text)
        if (juce::CharacterFunctions::isLetter (c))
            return true;
    return false;
}

/** Texts of the view, made and painted in the language, that belong to the other one. */
template <typename MakeView>
juce::StringArray foreignTexts (Language language, MakeView&& makeView, const juce::StringArray& names)
{
    const auto tables = programTables();
    const auto german = Translator::build (Language::German, tables);
    const auto mappings = german->getMappings();
    Translator::apply (language, tables);
    auto& shown = makeView();
    juce::StringArray foreign;
    for (const auto& text : textsShownBy (shown))
    {
        // the one- and two-letter labels of buttons (R, M, S) are the same in both
        if (!hasLetters (text) || text.length() <= 2 || names.contains (text))
            continue;
        const auto values = mappings.getAllValues();
        // numbers and units ("0.0 dB") belong to both; a text put together from translated
        // words (a key's "C-Dur") counts as theirs
        auto parts = juce::StringArray::fromTokens (text, " -", {});
        parts.removeEmptyStrings();
        bool partsGerman = true, anyWord = false;
        for (const auto& part : parts)
        {
            if (!hasLetters (part) || part.length() <= 2 || part.containsOnly ("0123456789.,:%+-kHzdBms"))
                continue;
            anyWord = true;
            partsGerman = partsGerman && values.contains (part);
        }
        if (!anyWord)
            continue;
        const bool isGermanText = values.contains (text) || partsGerman;
        const bool isEnglishText = mappings.containsKey (text);
        // in German a text must come from the table; in English it must not be a translation
        if (language == Language::German ? !isGermanText : (isGermanText && !isEnglishText))
            foreign.add (text);
    }
    return foreign;
}

/** Puts the program's English back after a test that switched the language. */
struct EnglishAfterwards
{
    ~EnglishAfterwards() { Translator::apply (Language::English, programTables()); }
};

/** Checks a view in both languages: `makeView` makes and paints it anew in the language set. */
template <typename MakeView>
void expectBothLanguagesClean (MakeView&& makeView, const juce::StringArray& names = {})
{
    EnglishAfterwards english;
    for (const auto language : { Language::English, Language::German })
    {
        const auto foreign = foreignTexts (language, makeView, names);
        EXPECT_TRUE (foreign.isEmpty()) << (language == Language::German ? "German" : "English") << ": "
                                        << foreign.joinIntoString (" | ").toStdString();
    }
}
} // namespace nq::test
