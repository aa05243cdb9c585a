/*
 * Checks that the texts of the amplifier and pedal catalogues have German entries, and that
 * validation findings and template names come out in the language in force when they are asked
 * for. The first half gathers missing texts by looking them up in a German table that has not been
 * applied. The second half switches the language for the whole process, takes its samples and
 * switches back before it asserts.
 */
#include "BuilderTestSupport.h"

#include "nq/plugins/i18n/Translator.h"

#include <BraskoTranslations.h>
#include <gtest/gtest.h>

namespace buildertranslationstest
{
using namespace nq::ampsim;
using nq::plugins::i18n::Language;
using test::BuilderDocument;

const nq::plugins::i18n::TranslationTable braskoGerman[] {
    { Language::German, static_cast<std::int32_t> (BraskoTranslations::de_txtSize), BraskoTranslations::de_txt }
};

TEST (BuilderTranslations, EveryCatalogueTextHasAGermanEntryAndFindingsFollowTheLanguage)
{
    // Built now, in English, as on first use; a later language change leaves them as they are.
    const auto& amp = circuit::catalog();
    const auto& fx = pedal::catalog();
    const auto german = nq::plugins::i18n::Translator::build (Language::German, braskoGerman);
    ASSERT_NE (german, nullptr);
    const auto& mappings = german->getMappings();
    const juce::StringArray literal { "tube", "count", "stages" };
    juce::StringArray missing;
    const auto need = [&] (const juce::String& text)
    {
        // Empty texts need no entry, and a text shared by several parameters is listed once.
        if (text.isNotEmpty() && !mappings.containsKey (text))
            missing.addIfNotAlreadyThere (text);
    };
    for (const auto* catalog : { &amp, &fx })
        for (const auto& type : catalog->getTypes())
        {
            for (const auto& text : { type.name, type.category, type.description })
                need (text);
            for (const auto& port : type.ports)
                need (port.name);
            for (const auto& parameter : type.parameters)
            {
                need (parameter.name);
                need (parameter.shortLabel);
                // The choices of these four parameters are exempt from translation, but their
                // names and short labels were still required above.
                if (!literal.contains (parameter.id) && parameter.id != "operatingClass")
                    for (const auto& choice : parameter.choices)
                        need (choice);
            }
        }
    // The names are read while English is in force, since the English text is the key into the
    // mappings.
    for (const auto& name : pedal::templateNames())
        need (name);
    EXPECT_TRUE (missing.isEmpty()) << missing.joinIntoString ("; ");

    BuilderDocument board (false);
    nq::plugins::i18n::Translator::apply (Language::German, braskoGerman);
    const auto findings = pedal::validate (board.document);
    const auto names = pedal::templateNames();
    // English returns before the first assertion below, because a failing ASSERT leaves the test
    // at once and later tests would then run in German.
    nq::plugins::i18n::Translator::apply (Language::English, {});
    // An empty board gives two findings, and the first is about the input buffer.
    ASSERT_EQ (findings.size(), 2u);
    EXPECT_EQ (findings[0].message, juce::String::fromUTF8 ("Das Pedal braucht genau einen Eingangspuffer."));
    EXPECT_EQ (names[0], juce::String::fromUTF8 ("Grüner Overdrive"));
    EXPECT_EQ (pedal::catalog().find ("input")->name, "Input buffer");
    EXPECT_EQ (pedal::validate (board.document)[0].message, "The pedal needs exactly one input buffer.");
}
} // namespace buildertranslationstest
