/*
 * Builds the German translator from the foundation tables and the program's own table together,
 * then compares six service texts with their German, four of them with placeholders, so a reworded
 * key or a lost placeholder shows here.
 */
#include <NqDawTranslations.h>
#include "nq/plugins/i18n/FoundationTranslations.h"
#include "nq/plugins/i18n/Translator.h"

#include <gtest/gtest.h>

using namespace nq::plugins::i18n;

TEST (ProgramTranslations, GermanTableCarriesTheServiceTextsWithTheirPlaceholders)
{
    auto tables = foundationTranslations();
    tables.push_back ({ Language::German, NqDawTranslations::de_txtSize, NqDawTranslations::de_txt });
    const auto german = Translator::build (Language::German, tables);
    ASSERT_NE (german, nullptr);

    const std::pair<const char*, const char*> cases[] {
        { "No project is open.", "Kein Projekt geöffnet." },
        { "The project name must be a plain folder name.", "Der Projektname muss ein einfacher Ordnername sein." },
        { "A folder \"{path}\" already exists.", "Ein Ordner \"{path}\" existiert bereits." },
        { "\"{name}\" is being baked...", "\"{name}\" wird gebacken..." },
        { "{depth} bit is not available for {format}.", "{depth} Bit ist für {format} nicht verfügbar." },
        { "Could not write the project file: {path}", "Projektdatei konnte nicht geschrieben werden: {path}" },
    };
    // The expected texts are decoded from UTF-8 because "geöffnet" and "für" hold letters outside
    // ASCII.
    for (auto [english, expected] : cases)
        EXPECT_EQ (german->translate (english), juce::String::fromUTF8 (expected)) << english;

    // The source texts are English already, so no translator is built and null is the expected
    // answer.
    EXPECT_EQ (Translator::build (Language::English, tables), nullptr);
}
