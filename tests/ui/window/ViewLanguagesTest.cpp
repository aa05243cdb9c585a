#include "ArrangeViewFixture.h"
#include "DrawnTexts.h"

#include <NqDawTranslations.h>
#include "nq/plugins/i18n/FoundationTranslations.h"
#include "nq/plugins/i18n/Translator.h"

namespace
{
using namespace nq::plugins::i18n;

std::vector<TranslationTable> programTables()
{
    auto tables = foundationTranslations();
    tables.push_back ({ Language::German, NqDawTranslations::de_txtSize, NqDawTranslations::de_txt });
    return tables;
}

/** The texts a view shows: what it and its children draw, and their tooltips. */
juce::StringArray textsShownBy (juce::Component& view)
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

bool hasLetters (const juce::String& text)
{
    for (auto c : text)
        if (juce::CharacterFunctions::isLetter (c))
            return true;
    return false;
}

/** A view's texts in English and in German: none of the one language is left in the other. */
class ViewLanguagesTest : public nq::test::ArrangeViewTest
{
protected:
    void TearDown() override
    {
        Translator::apply (Language::English, programTables());
        nq::test::ArrangeViewTest::TearDown();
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
            // a text put together from translated words (a key's "C-Dur") counts as theirs
            auto parts = juce::StringArray::fromTokens (text, " -", {});
            parts.removeEmptyStrings();
            bool partsGerman = true;
            for (const auto& part : parts)
                partsGerman = partsGerman && (part.length() <= 2 || values.contains (part));
            const bool isGermanText = values.contains (text) || partsGerman;
            const bool isEnglishText = mappings.containsKey (text);
            // in German a text must come from the table; in English it must not be a translation
            if (language == Language::German ? !isGermanText : (isGermanText && !isEnglishText))
                foreign.add (text);
        }
        return foreign;
    }
};

TEST_F (ViewLanguagesTest, TheArrangementsTracksAndRulerSpeakTheInterfaceLanguage)
{
    audioTrack ("Bass");
    for (const auto language : { Language::English, Language::German })
    {
        const auto foreign = foreignTexts (language, [this]() -> juce::Component&
                                           {
            view.reset();
            openView();
            settle();
            return *view; },
                                           { "Bass" });
        EXPECT_TRUE (foreign.isEmpty()) << (language == Language::German ? "German" : "English") << ": "
                                        << foreign.joinIntoString (" | ").toStdString();
    }
}
} // namespace
