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

/** Whether a word reads the same in both languages: numbers and units ("0.0 dB", "25 fps"),
    abbreviations ("BPM", "DSP"), note names ("F#1") and the one- and two-letter labels of buttons. */
inline bool isNeutral (const juce::String& part)
{
    if (!hasLetters (part) || part.length() <= 2 || part.containsOnly ("0123456789.,%+kHzdBms"))
        return true;
    if (juce::StringArray { "fps", "BPM" }.contains (part) || (part.length() <= 4 && part.toUpperCase() == part))
        return true;
    // a note: a letter, a sharp or flat, an octave
    return part.length() <= 4 && juce::String ("ABCDEFGH").containsChar (part[0]) &&
           part.substring (1).containsOnly ("#b-0123456789") && part.substring (1).containsAnyOf ("0123456789");
}

/** Whether `text` is one of `table`'s texts: whole, one line of a wrapped one, or one with its
    "{placeholders}" filled in. */
inline bool isTextOf (const juce::String& text, const juce::StringArray& table)
{
    if (table.contains (text))
        return true;
    for (const auto& entry : table)
    {
        // a line of a wrapped text
        if (text.length() >= 12 && entry.contains (text))
            return true;
        if (!entry.containsChar ('{'))
            continue;
        // the fixed pieces between the placeholders, in their order
        juce::StringArray pieces;
        auto rest = entry;
        while (rest.isNotEmpty())
        {
            pieces.add (rest.upToFirstOccurrenceOf ("{", false, false));
            rest = rest.fromFirstOccurrenceOf ("{", false, false).fromFirstOccurrenceOf ("}", false, false);
        }
        if (!hasLetters (pieces.joinIntoString ({})) || !text.startsWith (pieces[0]))
            continue;
        int at = pieces[0].length();
        bool matches = true;
        for (int i = 1; i < pieces.size() && matches; ++i)
        {
            const auto found = pieces[i].isEmpty() ? at : text.indexOf (at, pieces[i]);
            matches = found >= 0;
            at = found + pieces[i].length();
        }
        if (matches &&
            (pieces.size() == 1 || pieces[pieces.size() - 1].isEmpty() || text.endsWith (pieces[pieces.size() - 1])))
            return true;
    }
    return false;
}

/** Texts of the view, made and painted in the language, that belong to the other one. */
template <typename MakeView>
juce::StringArray foreignTexts (Language language, MakeView&& makeView, const juce::StringArray& names)
{
    const auto tables = programTables();
    const auto german = Translator::build (Language::German, tables);
    const auto mappings = german->getMappings();
    const auto values = mappings.getAllValues();
    const auto keys = mappings.getAllKeys();
    Translator::apply (language, tables);
    auto& shown = makeView();

    // a status line puts several texts side by side: each is judged alone
    const auto segmentIsForeign = [&] (const juce::String& segment)
    {
        // names, paths, numbers and units ("0.0 dB") and the one- and two-letter labels of buttons
        // (R, M, S) are the same in both
        if (names.contains (segment) || segment.startsWithChar ('/'))
            return false;
        auto parts = juce::StringArray::fromTokens (segment, " -()[]:,;", {});
        parts.removeEmptyStrings();
        bool anyWord = false, partsGerman = true;
        for (const auto& part : parts)
        {
            if (isNeutral (part) || names.contains (part))
                continue;
            anyWord = true;
            // a text put together from translated words (a key's "C-Dur") counts as theirs
            partsGerman = partsGerman && values.contains (part);
        }
        if (!anyWord)
            return false;
        const bool isGermanText = isTextOf (segment, values) || partsGerman;
        const bool isEnglishText = isTextOf (segment, keys);
        // in German a text must come from the table; in English it must not be a translation
        return language == Language::German ? !isGermanText : (isGermanText && !isEnglishText);
    };

    juce::StringArray foreign;
    for (const auto& text : textsShownBy (shown))
    {
        auto segments = juce::StringArray::fromTokens (text, "|", {});
        segments.trim();
        segments.removeEmptyStrings();
        for (const auto& segment : segments)
            if (segmentIsForeign (segment))
            {
                foreign.add (text);
                break;
            }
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
