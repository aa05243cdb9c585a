#pragma once

#include "nq/plugins/i18n/TranslationTable.h"

#include <vector>

namespace nq::plugins::i18n
{

/** The foundation's own built-in table: one German entry, its size that of the embedded text. */
std::vector<TranslationTable> foundationTranslations();

} // namespace nq::plugins::i18n
