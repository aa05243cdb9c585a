/*
 * Checks the path from translation text to translated interface strings: language codes, the
 * merging of tables into one mapping, its installation for the whole process and the filling of
 * placeholders. Translator::build is examined on its own result, while Translator::apply changes
 * state that juce::translate reads throughout the process. Tests that need German therefore hold a
 * GermanMappings object, whose destructor puts English back before the next test runs.
 */
#include "nq/plugins/i18n/FoundationTranslations.h"
#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/i18n/Translator.h"

#include <gtest/gtest.h>

using namespace nq::plugins::i18n;

namespace
{

/** Installs German foundation mappings for one test and always leaves English behind. */
struct GermanMappings
{
    GermanMappings() { Translator::apply (Language::German, foundationTranslations()); }
    ~GermanMappings() { Translator::apply (Language::English, {}); }
};

// The size counts bytes without the terminating zero, the form in which String::fromUTF8 takes it
// further down.
TranslationTable tableOf (Language language, const char* text)
{
    return { language, static_cast<std::int32_t> (std::strlen (text)), text };
}

} // namespace

TEST (Language, CodesAndNames)
{
    struct Case
    {
        const char* text;
        std::optional<Language> expected;
    };
    // Blanks, case and whatever follows the separator play no part: "de_AT.UTF-8" gives German,
    // while "d" is too short and "fr" names no supported language.
    const Case cases[] = {
        { "de-DE", Language::German },  { "de_AT.UTF-8", Language::German },
        { "  DE  ", Language::German }, { "EN", Language::English },
        { "en_GB", Language::English }, { "fr", std::nullopt },
        { "d", std::nullopt },          { "", std::nullopt },
        { "pt_BR", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fromCode (c.text), c.expected) << c.text;

    EXPECT_EQ (toCode (Language::German), "de");
    EXPECT_EQ (toCode (Language::English), "en");
    EXPECT_EQ (nativeName (Language::German), "Deutsch");
    EXPECT_EQ (nativeName (Language::English), "English");
    EXPECT_EQ (allLanguages.front(), Language::English);
    EXPECT_EQ (allLanguages.back(), Language::German);
}

TEST (Translator, LaterTablesOfTheLanguageWinAndOthersAreIgnored)
{
    // The English table sits between the German ones, so taking its "Keep" by mistake would show.
    // "Save" is in both German tables and ends as "Speichern", while "Open" from the first must
    // survive the merge.
    const TranslationTable tables[] = {
        tableOf (Language::German, "language: German\n\"Save\" = \"Sichern\"\n\"Open\" = \"Oeffnen\""),
        tableOf (Language::English, "\"Save\" = \"Keep\""),
        tableOf (Language::German, "\"Save\" = \"Speichern\"\n\"Close\" = \"Schliessen\""),
    };

    const auto merged = Translator::build (Language::German, tables);
    ASSERT_NE (merged, nullptr);
    EXPECT_EQ (merged->translate ("Save"), "Speichern");
    EXPECT_EQ (merged->translate ("Open"), "Oeffnen"); // the first table's last line still counts
    EXPECT_EQ (merged->translate ("Close"), "Schliessen");
    EXPECT_EQ (merged->translate ("save"), "save"); // keys are case-sensitive
}

TEST (Translator, NoMappingsForEnglishOrWithoutTables)
{
    EXPECT_EQ (Translator::build (Language::English, foundationTranslations()), nullptr);
    EXPECT_EQ (Translator::build (Language::German, {}), nullptr);

    // A table exists here but it is not German, which must give the same null as having no tables
    // at all.
    const TranslationTable englishOnly[] = { tableOf (Language::English, "\"Save\" = \"Keep\"") };
    EXPECT_EQ (Translator::build (Language::German, englishOnly), nullptr);
}

TEST (Translator, ApplyInstallsAndReplacesTheProcessMappings)
{
    {
        // The inner scope ends the German mappings before the last check, which needs the key
        // itself back.
        GermanMappings german;
        EXPECT_EQ (juce::translate ("Default"), "Standard");
        EXPECT_EQ (juce::translate ("Parameters"), "Parameter");
    }
    EXPECT_EQ (juce::translate ("Default"), "Default");
}

TEST (Translator, FoundationTableIsEmbeddedWhole)
{
    const auto tables = foundationTranslations();
    ASSERT_EQ (tables.size(), 1u);
    EXPECT_EQ (tables[0].language, Language::German);

    const auto text = juce::String::fromUTF8 (tables[0].text, tables[0].size);
    EXPECT_TRUE (text.startsWith ("language: German\ncountries: de at ch li lu"));
    EXPECT_TRUE (text.trimEnd().endsWith ("\""));

    // Every entry line parses as one mapping, so no line of the resource is lost.
    int entries = 0;
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.startsWith ("\""))
            ++entries;

    // The map holds one value per key, so a repeated key in the resource would also make its size
    // fall short of the counted lines.
    const auto strings = Translator::build (Language::German, tables);
    ASSERT_NE (strings, nullptr);
    EXPECT_EQ (strings->getMappings().size(), entries);
    EXPECT_EQ (strings->translate ("Could not save settings: {file}"),
               "Einstellungen konnten nicht gespeichert werden: {file}");
    EXPECT_EQ (strings->translate ("{name} on/off"), "{name} ein/aus");
}

TEST (Format, FillsNamedPlaceholders)
{
    struct Case
    {
        juce::String text;
        std::initializer_list<Placeholder> placeholders;
        juce::String expected;
    };
    // With a name given twice the first value wins. Placeholders are filled one after another in
    // list order, so "{first}" becomes "{second}" and the next step turns that into "2".
    const Case cases[] = {
        { "Could not open {file}", {}, "Could not open {file}" },
        { "Could not open {file}", { { "file", "/a" }, { "file", "/b" } }, "Could not open /a" },
        { "{name} bypass", { { "name", "EQ" } }, "EQ bypass" },
        { "{a} and {a}", { { "a", "x" } }, "x and x" },
        { "{A} {a}", { { "a", "x" } }, "{A} x" },
        { "{first}", { { "first", "{second}" }, { "second", "2" } }, "2" },
        { "{unknown} stays", { { "other", "1" } }, "{unknown} stays" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (format (c.text, c.placeholders), c.expected) << c.text;
}

TEST (Format, PluralPicksSingularOnlyForOne)
{
    struct Case
    {
        int count;
        const char* english;
        const char* german;
    };
    const Case cases[] = { { 1, "1 voice", "1 Stimme" },
                           { 0, "0 voices", "0 Stimmen" },
                           { 2, "2 voices", "2 Stimmen" },
                           { -1, "-1 voices", "-1 Stimmen" } };

    for (const auto& c : cases)
        EXPECT_EQ (plural (c.count, "{count} voice", "{count} voices"), c.english);

    // Installed only after the English loop, since plural looks its pattern up in the process
    // mappings: with German active, 1 gives "1 Stimme" and 0 gives "0 Stimmen".
    GermanMappings german;
    for (const auto& c : cases)
        EXPECT_EQ (plural (c.count, "{count} voice", "{count} voices"), juce::String::fromUTF8 (c.german));
}
