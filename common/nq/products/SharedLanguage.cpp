/*
 * Assembles the translation tables in order of precedence and installs the language chosen for the
 * whole suite.
 */
#include "nq/products/SharedLanguage.h"

#include "nq/plugins/i18n/FoundationTranslations.h"
#include "nq/plugins/i18n/LanguageSetting.h"
#include "nq/plugins/i18n/Translator.h"

#include <NQProductsCommonTranslations.h>

namespace nq::products
{
plugins::i18n::TranslationTable commonProductTranslations()
{
    return { plugins::i18n::Language::German, static_cast<std::int32_t> (NQProductsCommonTranslations::de_txtSize),
             NQProductsCommonTranslations::de_txt };
}

TranslationTables productTranslations (TranslationTables productTables)
{
    auto tables = plugins::i18n::foundationTranslations();
    tables.push_back (commonProductTranslations());
    // Appended last so that a product can override a common or foundation text.
    tables.insert (tables.end(), productTables.begin(), productTables.end());
    return tables;
}

plugins::i18n::Language applySharedLanguage (const TranslationTables& tables)
{
    using namespace plugins::i18n;
    // The setting is built anew on each call, so a choice made by another program is picked up.
    const auto language = LanguageSetting (SharedSettings (SharedSettings::defaultFile())).resolve();
    Translator::apply (language, tables);
    return language;
}
} // namespace nq::products
