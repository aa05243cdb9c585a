/*
 * Wraps the embedded German text as a table that points at static data, so the returned vector
 * owns no text.
 */
#include "nq/plugins/i18n/FoundationTranslations.h"

#include <NqFoundationTranslations.h>

namespace nq::plugins::i18n
{

std::vector<TranslationTable> foundationTranslations()
{
    return { TranslationTable { Language::German, static_cast<std::int32_t> (NqFoundationTranslations::de_txtSize),
                                NqFoundationTranslations::de_txt } };
}

} // namespace nq::plugins::i18n
