#pragma once

#include <string>
#include <string_view>

namespace nq::sfz
{
/** Whether text is well-formed UTF-8. JUCE's string conversion writes past
    its buffer on malformed input, so outside text reaches it only when this holds. */
bool isValidUtf8 (std::string_view text) noexcept;

/** text with each byte of a malformed sequence replaced by '?'. */
std::string sanitizedUtf8 (std::string_view text);
} // namespace nq::sfz
