#pragma once

#include "nq/plugins/i18n/Language.h"
#include "nq/plugins/i18n/TranslationTable.h"

#include <memory>
#include <vector>

namespace nq::products
{
using TranslationTables = std::vector<plugins::i18n::TranslationTable>;

/** The products' common German table. */
plugins::i18n::TranslationTable commonProductTranslations();

/** The foundation's tables, then the common products table, then the given ones: later tables win. */
TranslationTables productTranslations (TranslationTables productTables);

/** Resolves the suite-wide language from "common.json" and installs the tables of that language. */
plugins::i18n::Language applySharedLanguage (const TranslationTables& tables);

/** Builds a product processor the way every product plug-in is created: the shared language is installed
    before construction, so texts made by the constructor are translated, and the processor then follows it. */
template <typename Processor>
Processor* createFollowingSharedLanguage (TranslationTables productTables)
{
    auto tables = productTranslations (std::move (productTables));
    applySharedLanguage (tables);
    auto processor = std::make_unique<Processor>();
    processor->followSharedSettings (std::move (tables));
    return processor.release();
}
} // namespace nq::products
