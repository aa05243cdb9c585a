/*
 * Damages text for parser tests by making one to four random edits to a copy of it. Every choice
 * is drawn from one state, so adding, removing or moving a draw changes all the damage that
 * follows.
 */
#include "nq/test/Fuzz.h"

#include <array>
#include <string_view>

namespace nq::test
{
// A state of zero would stay zero and give nothing but zeros.
std::uint64_t TextDamage::next()
{
    // xorshift64*: small, fast and the same everywhere
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ull;
}

std::uint64_t TextDamage::below (std::uint64_t bound) { return bound == 0 ? 0 : next() % bound; }

std::string TextDamage::damage (const std::string& original)
{
    static constexpr std::array<std::string_view, 22> fragments {
        "<",  ">",  "/>", "</",  "<a>", "</a>", "<!--", "-->", "<![CDATA[", "]]>", "<?", "?>", "<!DOCTYPE x [",
        "]>", "\"", "'",  "=\"", "{",   "}",    "[",    "]",   "\\"
    };

    auto text = original;
    const auto edits = 1 + below (4);
    for (std::uint64_t e = 0; e < edits; ++e)
    {
        // The end of the text counts as a position too, so inserts can append and the erase below
        // stays in range.
        const auto at = below (text.size() + 1);
        switch (below (6))
        {
            case 0:
                if (!text.empty())
                    text[below (text.size())] = static_cast<char> (below (256));
                break;
            case 1: text.erase (at, below (32)); break;
            case 2: text.insert (at, text.substr (below (text.size() + 1), below (64))); break;
            case 3:
            {
                // a run of one fragment, sometimes long enough to reach any nesting bound
                const auto fragment = fragments[below (fragments.size())];
                // One run in eight has 2000 to 4999 repeats, the others 1 to 4.
                auto repeats = below (8) == 0 ? 2000 + below (3000) : 1 + below (4);
                std::string run;
                for (std::uint64_t i = 0; i < repeats; ++i)
                    run += fragment;
                text.insert (at, run);
                break;
            }
            case 4: text.resize (at); break;
            default: text.insert (at, 1, static_cast<char> (below (256))); break;
        }
    }
    return text;
}
} // namespace nq::test
