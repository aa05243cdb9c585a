/*
 * Loads the embedded German table and looks up the texts that amp and pedal descriptions carry,
 * using the English text as the key. Texts without an entry are collected over all descriptions
 * and reported together at the end.
 */
#include "nq/ampsim/amp/AmpModel.h"
#include "nq/ampsim/schematic/Description.h"
#include "nq/ampsim/schematic/PedalDescription.h"

#include "nq/plugins/i18n/Translator.h"

#include <BraskoTranslations.h>
#include <gtest/gtest.h>

namespace
{
using namespace nq::ampsim;
using nq::plugins::i18n::Language;

// Every role and help text the descriptions show has a German entry (they are built in English here).
TEST (SchematicTranslations, EveryPartTextHasAGermanEntry)
{
    const nq::plugins::i18n::TranslationTable table[] {
        { Language::German, static_cast<std::int32_t> (BraskoTranslations::de_txtSize), BraskoTranslations::de_txt }
    };
    const auto german = nq::plugins::i18n::Translator::build (Language::German, table);
    ASSERT_NE (german, nullptr);
    const auto& mappings = german->getMappings();
    juce::StringArray missing;
    const auto check = [&] (const schematic::Description& d)
    {
        for (const auto& c : d.components)
        {
            // A pot's role carries its knob's name: "Pot (Drive)" is filled in from "Pot ({control})".
            const bool filled = c.kind == schematic::Kind::potentiometer && c.role.contains ("(");
            // A filled-in role is not a key of the table, so it is replaced by an empty string,
            // which the next line skips. The help text of the same part is still checked.
            for (const auto& text : { filled ? juce::String() : c.role, c.help })
                if (text.isNotEmpty() && !mappings.containsKey (text))
                    missing.addIfNotAlreadyThere (text);
        }
        // Titles of stage and pedalStage sections are left out of the check; the other section
        // types need an entry.
        for (const auto& s : d.sections)
            if (s.type != schematic::Section::Type::stage && s.type != schematic::Section::Type::pedalStage &&
                !mappings.containsKey (s.title))
                missing.addIfNotAlreadyThere (s.title);
    };
    for (const auto& model : AmpModel::loadBundled())
        for (const bool coupled : { false, true })
            for (int c = 0; c < (int)model.channels.size(); ++c)
                check (schematic::describe (model, c, coupled));
    // An id without a bundled record is passed over.
    for (const char* id : { "green-drive", "round-fuzz" })
        if (const auto record = bundledCircuitPedal (id))
            check (schematic::describe (*record, *record));
    EXPECT_TRUE (missing.isEmpty()) << missing.joinIntoString (" | ");
}
} // namespace
