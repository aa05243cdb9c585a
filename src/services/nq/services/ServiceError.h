#pragma once

#include "nq/core/Error.h"
#include "nq/plugins/i18n/Format.h"

#include <initializer_list>

namespace nq::services
{
/** The error of a failed service operation: the English text translated into the interface
    language, then its "{name}" placeholders filled. */
std::unexpected<core::Error> serviceError (core::ErrorCode code, const char* englishText,
                                           std::initializer_list<plugins::i18n::Placeholder> placeholders = {});

/** The same, with the reason of the failed file operation behind it in brackets: "... (the disk is full)". */
std::unexpected<core::Error> serviceError (core::ErrorCode code, const char* englishText,
                                           std::initializer_list<plugins::i18n::Placeholder> placeholders,
                                           const core::Error& cause);
} // namespace nq::services
