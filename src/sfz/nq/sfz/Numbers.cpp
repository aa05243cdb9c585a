/*
 * Reads opcode values as numbers or keys without allocating or throwing. Both parsers trim first
 * and ignore text after the part they understand; parseKey tries a note name and falls back to
 * parseNumber.
 */
#include "nq/sfz/Numbers.h"

#include <charconv>
#include <cmath>
#include <cctype>

namespace nq::sfz
{
// The result points into the caller's text and lives no longer than it.
std::string_view trim (std::string_view text) noexcept
{
    const auto isSpace = [] (char c)
    { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!text.empty() && isSpace (text.front()))
        text.remove_prefix (1);
    while (!text.empty() && isSpace (text.back()))
        text.remove_suffix (1);
    return text;
}

std::optional<double> parseNumber (std::string_view text) noexcept
{
    text = trim (text);
    // from_chars accepts a minus sign but not a plus.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix (1);
    double value = 0.0;
    // from_chars also reads "nan" and "inf": the finiteness check refuses them.
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() || !std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<int> parseKey (std::string_view text) noexcept
{
    text = trim (text);
    if (text.empty())
        return std::nullopt;

    // Semitones above c, indexed by the letter's distance from a.
    static constexpr int semitones[] = { 9, 11, 0, 2, 4, 5, 7 }; // a b c d e f g
    const char first = static_cast<char> (std::tolower (static_cast<unsigned char> (text.front())));
    if (first >= 'a' && first <= 'g')
    {
        int note = semitones[first - 'a'];
        std::size_t i = 1;
        if (i < text.size() && (text[i] == '#' || text[i] == 'b' || text[i] == 'B'))
        {
            // "b" right after the letter is a flat only when an octave number follows.
            const bool sharp = text[i] == '#';
            // May leave the octave, which the sum below absorbs: cb4 is 60 - 1 = 59, and bb3 is 48
            // + 10 = 58.
            note += sharp ? 1 : -1;
            ++i;
        }
        int octave = 0;
        const auto [end, error] = std::from_chars (text.data() + i, text.data() + text.size(), octave);
        // A letter without an octave from -1 to 9 is no key, and is not tried as a number.
        if (error != std::errc() || end == text.data() + i || octave < -1 || octave > 9)
            return std::nullopt;
        return (octave + 1) * 12 + note;
    }

    // The bound keeps the rounded value within an int. 60.5 gives 61.
    if (const auto number = parseNumber (text))
        if (std::abs (*number) < 1.0e6)
            return static_cast<int> (std::lround (*number));
    return std::nullopt;
}
} // namespace nq::sfz
