#pragma once

#include "nq/dsp/generators/MinimalStandard.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace nq::fuzz
{
/** Changes one decimal number of a text, for formats whose meaning sits in numbers (keys, velocities,
    controllers, times): a run of digits chosen evenly among all of them (libFuzzer's own change of
    an integer picks by the text before it, and keeps its length) becomes one more or one less most
    of the time, else an edge of the ranges such texts use or a small number; the text after it
    moves when its length changes. Returns the new size, or 0 when the text holds no number or the
    result would not fit in maxSize. */
inline std::size_t changeOneNumber (std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                    dsp::generators::MinimalStandard& random)
{
    const auto isDigit = [data] (std::size_t i) { return data[i] >= '0' && data[i] <= '9'; };
    std::size_t numbers = 0;
    for (std::size_t i = 0; i < size; ++i)
        if (isDigit (i) && (i == 0 || !isDigit (i - 1)))
            ++numbers;
    if (numbers == 0)
        return 0;
    auto wanted = random.next() % numbers;
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i)
        if (isDigit (i) && (i == 0 || !isDigit (i - 1)) && wanted-- == 0)
        {
            start = i;
            break;
        }
    std::size_t end = start;
    std::int64_t value = 0;
    for (; end < size && isDigit (end); ++end)
        value = end - start < 18 ? value * 10 + (data[end] - '0') : value;

    static constexpr std::int64_t edges[] = { 0, 1, 127, 128, 255, 256, 65535, 65536, 2147483647, -1 };
    const auto choice = random.next() % 16;
    const std::int64_t changed = choice < 6    ? value + 1
                                 : choice < 12 ? value - 1
                                 : choice < 15 ? edges[random.next() % std::size (edges)]
                                               : static_cast<std::int64_t> (random.next() % 256);
    const auto text = std::to_string (changed);
    const auto length = end - start;
    if (size - length + text.size() > maxSize)
        return 0;
    std::memmove (data + start + text.size(), data + end, size - end);
    std::memcpy (data + start, text.data(), text.size());
    return size - length + text.size();
}

extern "C" std::size_t LLVMFuzzerMutate (std::uint8_t* data, std::size_t size, std::size_t maxSize);

/** A text target's mutation: half the changes are libFuzzer's own; the other half change one number
    and keep the text around it whole, so that what leads to the code reading that number (an SFZ's
    includes and defines, an edit's elements) still does. For LLVMFuzzerCustomMutator. */
inline std::size_t mutateTextOrOneNumber (std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed)
{
    dsp::generators::MinimalStandard random (seed);
    if (random.next() % 2 == 0)
        if (const auto changed = changeOneNumber (data, size, maxSize, random))
            return changed;
    return LLVMFuzzerMutate (data, size, maxSize);
}
} // namespace nq::fuzz
