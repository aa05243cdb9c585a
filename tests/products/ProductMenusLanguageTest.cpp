/*
 * Builds the real preset menu of several products in English and in German and checks its section
 * headers against the translation tables. A small product list supplies a factory, a German table
 * and access to the preset manager for each entry. The test merges a product's table with the
 * shared ones, flattens the German texts into one map, then for each language stores the choice,
 * applies it, makes a new processor and walks the menu. The language must be in place before the
 * processor and its preset bar exist, so both are made anew in each round.
 */
#include "LanguageFixture.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/drums/DrumsProcessor.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/plugins/ui/PresetBar.h"
#include "nq/products/SharedLanguage.h"
#include "nq/wave/WaveProcessor.h"

#include <BraskoTranslations.h>
#include <KettavoTranslations.h>
#include <OndrelTranslations.h>
#include <SostavoTranslations.h>

#include <gtest/gtest.h>

#include <functional>

namespace productmenus
{
using nq::plugins::i18n::Language;
using nq::plugins::i18n::TranslationTable;

struct Product
{
    const char* name;
    TranslationTable table;
    std::function<std::unique_ptr<juce::AudioProcessor>()> make;
    std::function<nq::plugins::presets::PresetManager&(juce::AudioProcessor&)> presets;
};

// Processor appears in no parameter, so callers must name it explicitly. The lambdas capture
// nothing; the type survives in the casts inside them, and a processor of another type makes the
// reference cast throw std::bad_cast.
template <typename Processor>
Product product (const char* name, std::int32_t size, const char* text)
{
    return { name,
             { Language::German, size, text },
             [] { return std::unique_ptr<juce::AudioProcessor> (std::make_unique<Processor>()); },
             [] (juce::AudioProcessor& p) -> nq::plugins::presets::PresetManager&
             {
                 // Some processors hand out their preset manager as a pointer, others as a
                 // reference. The test on the call's return type picks the branch at compile time,
                 // and the other one is dropped for that Processor, since returning a pointer as a
                 // reference would not compile.
                 if constexpr (std::is_pointer_v<decltype (dynamic_cast<Processor&> (p).getPresetManager())>)
                     return *dynamic_cast<Processor&> (p).getPresetManager();
                 else
                     return dynamic_cast<Processor&> (p).getPresetManager();
             } };
}

std::vector<Product> products()
{
    return { product<nq::ampsim::AmpSimProcessor> ("Brasko", (std::int32_t)BraskoTranslations::de_txtSize,
                                                   BraskoTranslations::de_txt),
             product<nq::wave::WaveProcessor> ("Ondrel", (std::int32_t)OndrelTranslations::de_txtSize,
                                               OndrelTranslations::de_txt),
             product<nq::drums::DrumsProcessor> ("Kettavo", (std::int32_t)KettavoTranslations::de_txtSize,
                                                 KettavoTranslations::de_txt),
             product<nq::piano::PianoProcessor> ("Sostavo", (std::int32_t)SostavoTranslations::de_txtSize,
                                                 SostavoTranslations::de_txt) };
}

/** English text to German text, over every table a product installs. */
juce::StringPairArray germanTexts (const nq::products::TranslationTables& tables)
{
    // Setting a key that is already present replaces its value, so where two tables translate the
    // same text, the later table wins.
    juce::StringPairArray all;
    for (const auto& table : tables)
        if (table.language == Language::German && table.text != nullptr)
        {
            const juce::LocalisedStrings strings (juce::String::fromUTF8 (table.text, table.size), false);
            const auto& mappings = strings.getMappings();
            for (int i = 0; i < mappings.size(); ++i)
                all.set (mappings.getAllKeys()[i], mappings.getAllValues()[i]);
        }
    return all;
}

class ProductMenusLanguageTest : public nq::test::LanguageFixture
{
};

/** The preset menu each product shows, in both languages: every category heads one section, in the
    language chosen (a German category in the English menu, or an English one left untranslated in
    the German menu, is a mixed-language menu). */
TEST_F (ProductMenusLanguageTest, EachProductsPresetMenuHasOneSectionPerCategoryInTheChosenLanguage)
{
    for (const auto& p : products())
    {
        const auto tables = nq::products::productTranslations ({ p.table });
        const auto german = germanTexts (tables);
        juce::StringArray englishKeys = german.getAllKeys(), germanValues = german.getAllValues();

        for (const auto* code : { "en", "de" })
        {
            SCOPED_TRACE (juce::String (p.name) + " " + code);
            storeLanguage (code);
            nq::products::applySharedLanguage (tables);
            const auto processor = p.make();
            nq::plugins::ui::PresetBar bar (p.presets (*processor));

            juce::StringArray headers;
            const auto menu = bar.buildMenu();
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            {
                const auto& item = it.getItem();
                if (!item.isSectionHeader)
                    continue;
                EXPECT_FALSE (headers.contains (item.text)) << "\"" << item.text << "\" heads two sections";
                headers.add (item.text);
                // Words spelt alike in both languages must pass. In English, a header counts as
                // German when it is a translation but not also a key; in German, it counts as
                // untranslated when it is a key whose translation differs. A pair such as "Piano"
                // to "Piano" therefore passes both ways.
                if (juce::String (code) == "en")
                    EXPECT_FALSE (germanValues.contains (item.text) && !englishKeys.contains (item.text))
                        << "German \"" << item.text << "\" in the English menu";
                else
                    EXPECT_FALSE (englishKeys.contains (item.text) && german[item.text] != item.text)
                        << "\"" << item.text << "\" left in English, German \"" << german[item.text] << "\"";
            }
            // Without this, a menu that has no section headers would skip the checks in the loop
            // and pass.
            EXPECT_FALSE (headers.isEmpty());
        }
    }
}
} // namespace productmenus
