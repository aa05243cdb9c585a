#pragma once

#include "SfzOpcodeValues.h"
#include "TextNumbers.h"

#include "nq/dsp/generators/MinimalStandard.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace nq::fuzz
{
namespace sfz
{
inline bool isNameChar (std::uint8_t c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/** The words of the kind the word belongs to (sfzOpcodeValueKinds), empty when it is of none. */
inline std::vector<std::string_view> kindOf (std::string_view word)
{
    for (const auto kind : sfzOpcodeValueKinds)
    {
        std::vector<std::string_view> words;
        bool member = false;
        for (std::size_t at = 0; at <= kind.size();)
        {
            const auto end = std::min (kind.find (' ', at), kind.size());
            words.push_back (kind.substr (at, end - at));
            member = member || words.back() == word;
            at = end + 1;
        }
        if (member)
            return words;
    }
    return {};
}

/** Where each header's section ("<name>" and its opcodes) starts and ends: at the next header, the
    next directive at the start of a line, or the zero byte that ends the input's part. */
struct Section
{
    std::size_t begin, end, part;
};

inline std::vector<Section> sections (const std::uint8_t* data, std::size_t size)
{
    std::vector<Section> found;
    std::size_t part = 0;
    const auto closeLast = [&found] (std::size_t at)
    {
        if (!found.empty() && found.back().end == 0)
            found.back().end = at;
    };
    for (std::size_t i = 0; i < size && found.size() < 4096; ++i)
    {
        if (data[i] == 0 || (data[i] == '#' && (i == 0 || data[i - 1] == '\n')))
        {
            closeLast (i);
            part += data[i] == 0 ? 1 : 0;
            continue;
        }
        if (data[i] != '<')
            continue;
        std::size_t j = i + 1;
        while (j < size && isNameChar (data[j]))
            ++j;
        if (j == i + 1 || j >= size || data[j] != '>')
            continue;
        closeLast (i);
        found.push_back ({ i, 0, part });
    }
    closeLast (size);
    return found;
}
} // namespace sfz

/** Changes one opcode's word to another word of its kind (a filter type to another filter type, a
    trigger to another trigger), as the region reader knows them. Returns the new size, or 0 when the
    text holds no such word or the result would not fit in maxSize. */
inline std::size_t changeOneOpcodeWord (std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                        dsp::generators::MinimalStandard& random)
{
    struct Word
    {
        std::size_t begin, end;
    };
    std::vector<Word> words;
    for (std::size_t i = 0; i + 1 < size; ++i)
    {
        if (data[i] != '=')
            continue;
        std::size_t end = i + 1;
        while (end < size && sfz::isNameChar (data[end]))
            ++end;
        const std::string_view word (reinterpret_cast<const char*> (data) + i + 1, end - i - 1);
        if (!word.empty() && !sfz::kindOf (word).empty())
            words.push_back ({ i + 1, end });
    }
    if (words.empty())
        return 0;
    const auto chosen = words[random.next() % words.size()];
    const std::string_view word (reinterpret_cast<const char*> (data) + chosen.begin, chosen.end - chosen.begin);
    const auto kind = sfz::kindOf (word);
    // Another of its kind, each as likely: the word's own place is skipped.
    const auto own = static_cast<std::size_t> (std::find (kind.begin(), kind.end(), word) - kind.begin());
    auto index = random.next() % (kind.size() - 1);
    const auto other = kind[index >= own ? index + 1 : index];
    const auto length = chosen.end - chosen.begin;
    if (size - length + other.size() > maxSize)
        return 0;
    std::memmove (data + chosen.begin + other.size(), data + chosen.end, size - chosen.end);
    std::memcpy (data + chosen.begin, other.data(), other.size());
    return size - length + other.size();
}

/** Swaps two header sections of one part of the input, or moves one before another: the order of
    <control>, <global>, <master>, <group> and <region> is what the loader builds an instrument
    from, and libFuzzer's changes of bytes rarely move a whole section. Keeps the size; returns it, or
    0 when no part holds two sections. */
inline std::size_t moveOneHeaderSection (std::uint8_t* data, std::size_t size, dsp::generators::MinimalStandard& random)
{
    const auto found = sfz::sections (data, size);
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t a = 0; a < found.size() && pairs.size() < 65536; ++a)
        for (std::size_t b = a + 1; b < found.size() && found[b].part == found[a].part; ++b)
            pairs.emplace_back (a, b);
    if (pairs.empty())
        return 0;
    const auto [a, b] = pairs[random.next() % pairs.size()];
    const auto& first = found[a];
    const auto& second = found[b];
    const std::string text (reinterpret_cast<const char*> (data), size);
    const auto piece = [&text] (std::size_t begin, std::size_t end) { return text.substr (begin, end - begin); };
    std::string changed;
    switch (random.next() % 3)
    {
        case 0: // swapped
            changed =
                piece (second.begin, second.end) + piece (first.end, second.begin) + piece (first.begin, first.end);
            break;
        case 1: // the first moved behind the second
            changed =
                piece (first.end, second.begin) + piece (second.begin, second.end) + piece (first.begin, first.end);
            break;
        default: // the second moved before the first
            changed =
                piece (second.begin, second.end) + piece (first.begin, first.end) + piece (first.end, second.begin);
            break;
    }
    std::memcpy (data + first.begin, changed.data(), changed.size());
    return size;
}

/** The SFZ target's mutation: half the changes change one number (changeOneNumber), an eighth each
    one opcode's word and one header section's place, a quarter are libFuzzer's own; the first three
    keep the text around them whole, so that the includes and defines in front of a region still
    lead to it. A word or a section needs few changes to reach what it leads to: a number among
    dozens needs the most. */
inline std::size_t mutateSfzText (std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed)
{
    dsp::generators::MinimalStandard random (seed);
    const auto choice = random.next() % 8;
    const auto changed = choice < 4    ? changeOneNumber (data, size, maxSize, random)
                         : choice == 4 ? changeOneOpcodeWord (data, size, maxSize, random)
                         : choice == 5 ? moveOneHeaderSection (data, size, random)
                                       : 0;
    return changed != 0 ? changed : LLVMFuzzerMutate (data, size, maxSize);
}
} // namespace nq::fuzz
