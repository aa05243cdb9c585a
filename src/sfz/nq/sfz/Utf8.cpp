#include "nq/sfz/Utf8.h"

namespace nq::sfz
{
namespace
{
/** Length of the well-formed sequence at text[i], 0 when it is malformed. */
std::size_t sequenceLength (std::string_view text, std::size_t i) noexcept
{
    const auto byte = static_cast<unsigned char> (text[i]);
    if (byte < 0x80)
        return 1;
    const std::size_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                               : byte >= 0xE0 && byte <= 0xEF ? 3
                               : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char> (text[i + k]) & 0xC0) != 0x80)
            return 0;
    const auto second = static_cast<unsigned char> (text[i + 1]);
    // Overlong forms, surrogates and code points above U+10FFFF.
    if ((byte == 0xE0 && second < 0xA0) || (byte == 0xED && second > 0x9F) || (byte == 0xF0 && second < 0x90) ||
        (byte == 0xF4 && second > 0x8F))
        return 0;
    return length;
}
} // namespace

bool isValidUtf8 (std::string_view text) noexcept
{
    for (std::size_t i = 0; i < text.size();)
    {
        const auto length = sequenceLength (text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string sanitizedUtf8 (std::string_view text)
{
    std::string out;
    out.reserve (text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        const auto length = sequenceLength (text, i);
        if (length == 0)
        {
            out += '?';
            ++i;
            continue;
        }
        out.append (text.substr (i, length));
        i += length;
    }
    return out;
}
} // namespace nq::sfz
