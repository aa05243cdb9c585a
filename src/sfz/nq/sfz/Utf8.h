#pragma once

#include <string>
#include <string_view>

namespace nq::sfz
{
/** text with each byte of a sequence the guarded reader's UTF-8 rule refuses replaced by '?'
    (nq::core::isValidUtf8 tells whether there is any). JUCE's string conversion writes past its
    buffer on malformed input, so outside text reaches it only checked or sanitised. */
std::string sanitizedUtf8 (std::string_view text);
} // namespace nq::sfz
