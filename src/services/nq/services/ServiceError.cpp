/*
 * Turns an error code and an English text into a failed result whose message is ready to show to
 * the user.
 */
#include "nq/services/ServiceError.h"

#include "nq/files/FileWrite.h"

#include <juce_core/juce_core.h>

namespace nq::services
{
std::unexpected<core::Error> serviceError (core::ErrorCode code, const char* englishText,
                                           std::initializer_list<plugins::i18n::Placeholder> placeholders)
{
    // Translation comes first because the lookup key is the English text with its placeholders
    // unfilled.
    const auto text = plugins::i18n::format (juce::translate (juce::String (englishText)), placeholders);
    return core::fail (code, text.toStdString());
}

std::unexpected<core::Error> serviceError (core::ErrorCode code, const char* englishText,
                                           std::initializer_list<plugins::i18n::Placeholder> placeholders,
                                           const core::Error& cause)
{
    const auto text = plugins::i18n::format (juce::translate (juce::String (englishText)), placeholders);
    // The reason is joined on after formatting, so braces in it are not taken for placeholders.
    return core::fail (code, files::withReason (text, cause).toStdString());
}
} // namespace nq::services
