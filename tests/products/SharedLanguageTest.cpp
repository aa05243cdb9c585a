/*
 * Checks how a product's translation tables are stacked and when the stored language takes effect:
 * at construction, on opening an editor and on an explicit choice. The fixture supplies the
 * settings file, and the tests write a language code to it before the step that should pick it up.
 * Results are read through juce::translate, which uses the mappings installed for the whole
 * process and returns a text unchanged when no table translates it. An English source text coming
 * back as it went in therefore stands for English being active.
 */
#include "LanguageFixture.h"
#include "TestProduct.h"

#include "nq/plugins/i18n/FoundationTranslations.h"
#include "nq/plugins/i18n/LanguageSetting.h"
#include "nq/plugins/i18n/SystemLanguage.h"
#include "nq/products/ProductEditor.h"
#include "nq/products/SharedLanguage.h"

#include <gtest/gtest.h>

namespace
{
using nq::plugins::i18n::Language;
using nq::plugins::i18n::TranslationTable;

// A product's own table that also translates a text of the common table.
const char productTable[] =
    "language: German\n\"Previous preset\" = \"Zurück (Produkt)\"\n\"Only here\" = \"Nur hier\"\n";

std::vector<TranslationTable> productTables()
{
    // The size leaves out the closing null of the literal. The entry points at the static array,
    // so it stays valid after this vector is gone.
    return { { Language::German, static_cast<std::int32_t> (sizeof (productTable) - 1), productTable } };
}

class SharedLanguage : public nq::test::LanguageFixture
{
};

TEST_F (SharedLanguage, ProductTablesComeAfterTheFoundationAndCommonTables)
{
    const auto tables = nq::products::productTranslations (productTables());
    const auto foundation = nq::plugins::i18n::foundationTranslations();

    // With N foundation tables, index N is the common table and N + 1 the product's own. The order
    // matters because a later table wins for a text that both translate.
    ASSERT_EQ (tables.size(), foundation.size() + 2);
    EXPECT_EQ (tables.front().text, foundation.front().text);
    EXPECT_EQ (tables[foundation.size()].text, nq::products::commonProductTranslations().text);
    // Both sides are character pointers, so this compares addresses: the table must be passed on,
    // not merely have equal text.
    EXPECT_EQ (tables.back().text, productTable);
    EXPECT_TRUE (juce::String::fromUTF8 (tables[foundation.size()].text).startsWith ("language: German"));
}

TEST_F (SharedLanguage, TheProductIsBuiltWithTheStoredLanguageInstalledAndFollowsIt)
{
    // The language has to be stored before the product is created, because textAtConstruction
    // shows what was installed while its constructor ran.
    storeLanguage ("de");

    std::unique_ptr<nq::test::TestProduct> product (
        nq::products::createFollowingSharedLanguage<nq::test::TestProduct> (productTables()));

    EXPECT_EQ (product->textAtConstruction, "Zurück (Produkt)"); // the product's table wins over the common one
    // The product's table has no entry for this text, so the German must come from a table beneath
    // it; the next text is found in the product's table.
    EXPECT_EQ (juce::translate ("Next preset"), "Nächstes Preset");
    EXPECT_EQ (juce::translate ("Only here"), "Nur hier");
    EXPECT_TRUE (product->followsSharedSettings());
    EXPECT_EQ (product->getTranslationTables().size(), nq::products::productTranslations (productTables()).size());
}

TEST_F (SharedLanguage, AnUnknownStoredCodeFallsBackToTheSystemLanguage)
{
    storeLanguage ("fr");
    // The expected language is worked out from the system instead of written down, so the test
    // holds on a machine set to any language.
    EXPECT_EQ (nq::products::applySharedLanguage (nq::products::productTranslations ({})),
               nq::plugins::i18n::LanguageSetting::fromSystem (nq::plugins::i18n::systemLanguage()));
}

TEST_F (SharedLanguage, OpeningTheEditorAppliesALanguageChosenElsewhere)
{
    std::unique_ptr<nq::test::TestProduct> product (
        nq::products::createFollowingSharedLanguage<nq::test::TestProduct> (productTables()));
    // Starts from a known language, whatever the system's is. The first editor is closed before
    // German is stored, so the second check rests on opening a new one.
    storeLanguage ("en");
    {
        std::unique_ptr<juce::AudioProcessorEditor> first (product->createEditor());
    }
    EXPECT_EQ (juce::translate ("Next preset"), "Next preset");

    storeLanguage ("de");
    std::unique_ptr<juce::AudioProcessorEditor> editor (product->createEditor());
    EXPECT_EQ (juce::translate ("Next preset"), "Nächstes Preset");
    EXPECT_NE (dynamic_cast<nq::products::ProductEditor*> (editor.get()), nullptr);
}

TEST_F (SharedLanguage, AProcessorThatDoesNotFollowLeavesTheLanguageAlone)
{
    // Built directly and not through createFollowingSharedLanguage, which is what makes it ignore
    // the stored German.
    nq::test::TestProduct product;
    storeLanguage ("de");
    std::unique_ptr<juce::AudioProcessorEditor> editor (product.createEditor());
    EXPECT_EQ (juce::translate ("Next preset"), "Next preset");
}

TEST_F (SharedLanguage, ChoosingALanguageStoresItAndInstallsItAtOnce)
{
    std::unique_ptr<nq::test::TestProduct> product (
        nq::products::createFollowingSharedLanguage<nq::test::TestProduct> (productTables()));

    ASSERT_TRUE (product->chooseLanguage (Language::German).has_value());
    EXPECT_EQ (juce::translate ("Next preset"), "Nächstes Preset");
    // A new SharedSettings on the same file shows that the choice was stored, not just held by the
    // product.
    EXPECT_EQ (nq::plugins::i18n::SharedSettings (settingsFile()).getValue ("language"), "de");

    ASSERT_TRUE (product->chooseLanguage (Language::English).has_value());
    EXPECT_EQ (juce::translate ("Next preset"), "Next preset");
    // Going back to English must also take the product's own German table out of use, not only the
    // common one.
    EXPECT_EQ (juce::translate ("Only here"), "Only here");
    EXPECT_EQ (nq::plugins::i18n::SharedSettings (settingsFile()).getValue ("language"), "en");
}

TEST_F (SharedLanguage, AChoiceThatCannotBeStoredChangesNothing)
{
    std::unique_ptr<nq::test::TestProduct> product (
        nq::products::createFollowingSharedLanguage<nq::test::TestProduct> (productTables()));
    // A plain file now stands where the settings folder belongs, so no settings file can be
    // created below it. It is deleted at the end to leave the path free again.
    ASSERT_TRUE (settingsFile().getParentDirectory().replaceWithText ("a file where the folder should be"));

    auto result = product->chooseLanguage (Language::German);

    ASSERT_FALSE (result.has_value());
    EXPECT_EQ (result.error().code, nq::core::ErrorCode::fileAccess);
    EXPECT_EQ (result.error().message, "Could not save settings: " + settingsFile().getFullPathName().toStdString() +
                                           " (a part of the path is not a folder)");
    // The language is checked after the failure because a choice must not be installed unless it
    // was stored.
    EXPECT_EQ (juce::translate ("Next preset"), "Next preset");
    ASSERT_TRUE (settingsFile().getParentDirectory().deleteFile());
}

TEST_F (SharedLanguage, AProductOffersTheHostOneUnnamedProgram)
{
    nq::test::TestProduct product;
    // A value set beforehand shows whether the program calls below disturb the parameters.
    product.set ("gain", 0.2f);

    EXPECT_EQ (product.getNumPrograms(), 1);
    EXPECT_EQ (product.getCurrentProgram(), 0);
    EXPECT_TRUE (product.getProgramName (0).isEmpty());
    // Index 3 lies outside the single program; the call must leave both the current program and
    // the gain as they were.
    product.setCurrentProgram (3);
    product.changeProgramName (0, "Renamed");
    EXPECT_EQ (product.getCurrentProgram(), 0);
    EXPECT_TRUE (product.getProgramName (0).isEmpty());
    EXPECT_NEAR (product.get ("gain"), 0.2f, 1.0e-6f);
    EXPECT_EQ (product.getProductId(), "brasko");
}
} // namespace
