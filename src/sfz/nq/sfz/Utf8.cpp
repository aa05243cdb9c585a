/*
 * Copies text one sequence at a time, swapping bytes one for one, so the result keeps the input's
 * length.
 */
#include "nq/sfz/Utf8.h"

#include "nq/core/GuardedRead.h"

namespace nq::sfz
{
std::string sanitizedUtf8 (std::string_view text)
{
    std::string out;
    out.reserve (text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        const auto length = core::utf8SequenceLength (text, i);
        // Only one byte is skipped, so decoding resumes at the next: FF 61 becomes "?a".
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
