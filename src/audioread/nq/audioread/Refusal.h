#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

namespace nq::audioread
{
/** The error of a file that cannot be read, with its reason (already translated). Most refusals are about
    what the file holds; opening it can fail otherwise. */
inline std::unexpected<core::Error> refuse (const juce::String& reason,
                                            core::ErrorCode code = core::ErrorCode::unsupportedContent)
{
    return core::fail (code, reason.toStdString());
}
} // namespace nq::audioread
