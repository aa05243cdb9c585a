// The one text form of part values, and the look-ups of a description.
#include "nq/ampsim/schematic/Description.h"

#include "nq/plugins/i18n/Format.h"

#include <cmath>

namespace nq::ampsim::schematic
{
namespace
{
// `symbol` holds UTF-8 bytes and must be read with `String::fromUTF8`. The shown number is the
// value divided by `scale`, so 4700 with "k" becomes 4.7.
struct Prefix
{
    const char* symbol;
    double scale;
};

// Each threshold sits half a unit of the third significant digit below the power of 1000, so a
// value that would round up to 1000 of one prefix takes the next.
Prefix prefixFor (double magnitude)
{
    if (magnitude >= 999500.0)
        return { "M", 1e6 };
    if (magnitude >= 999.5)
        return { "k", 1e3 };
    if (magnitude >= 0.9995)
        return { "", 1.0 };
    if (magnitude >= 0.0009995)
        return { "m", 1e-3 };
    if (magnitude >= 9.995e-7)
        return { "\xc2\xb5", 1e-6 };
    if (magnitude >= 9.995e-10)
        return { "n", 1e-9 };
    // The smallest prefix takes every remaining positive value. Zero falls through to no prefix,
    // and so does NaN, which fails each comparison.
    if (magnitude > 0.0)
        return { "p", 1e-12 };
    return { "", 1.0 };
}
} // namespace

// Writes a decimal comma. Plain numbers and decibels keep their trailing zeros, so 0.5 becomes
// "0,50". Other units lose them, so 4700 with "Hz" becomes "4,7 kHz".
juce::String formatValue (double value, const juce::String& unit)
{
    const double magnitude = std::abs (value);
    if (unit.isEmpty() || unit == "dB")
    {
        const int decimals = magnitude < 10.0 ? 2 : magnitude < 100.0 ? 1 : 0;
        auto text = juce::String (value, decimals).replace (".", ",");
        return unit.isEmpty() ? text : text + " dB";
    }
    // Volts stay volts at any size: 0.05 reads "0,05 V", not "50 mV".
    const auto prefix = unit == "V" ? Prefix { "", 1.0 } : prefixFor (magnitude);
    const double scaled = value / prefix.scale;
    const double scaledMagnitude = std::abs (scaled);
    const int decimals = scaledMagnitude >= 100.0 ? 0 : scaledMagnitude >= 10.0 ? 1 : 2;
    auto text = juce::String (scaled, decimals);
    // Zeros may go only after a decimal point, otherwise "470" would turn into "47". The second
    // trim removes a point left bare: "10.0" to "10." to "10".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text.replace (".", ",") + " " + juce::String::fromUTF8 (prefix.symbol) + unit;
}

// Reads typed text from the end: first the unit, then the prefix letter, then the number. "22 nF"
// becomes "22 n", then 22 times 1e-9. Text that doesn't fit gives `nullopt`.
std::optional<double> parseValue (const juce::String& typed)
{
    auto text = typed.trim().replace (",", ".");
    // The break limits this to one unit. It must run before the prefix switch, which looks only at
    // the last character.
    for (const char* unit : { "\xce\xa9", "Ohm", "ohm", "Hz", "dB", "F", "V", "A", "H" })
    {
        const auto suffix = juce::String::fromUTF8 (unit);
        if (text.endsWith (suffix))
        {
            text = text.dropLastCharacters (suffix.length()).trim();
            break;
        }
    }
    if (text.isEmpty())
        return std::nullopt;

    double multiplier = 1.0;
    // Case matters for M and m, which are mega and milli, but not for k. 0xb5 is the micro sign
    // `formatValue` writes, so its output can be typed back in.
    switch (text.getLastCharacter())
    {
        case 'k':
        case 'K': multiplier = 1e3; break;
        case 'M': multiplier = 1e6; break;
        case 'm': multiplier = 1e-3; break;
        case 'u':
        case 0xb5: multiplier = 1e-6; break;
        case 'n': multiplier = 1e-9; break;
        case 'p': multiplier = 1e-12; break;
        default: break;
    }
    if (multiplier != 1.0)
        text = text.dropLastCharacters (1).trim();
    // A lone "k" leaves nothing and is refused. So is "4M7", because a prefix counts only at the
    // end; an exponent such as "1e-9" passes.
    if (text.isEmpty() || !text.containsOnly ("0123456789.-+eE"))
        return std::nullopt;
    return text.getDoubleValue() * multiplier;
}

juce::String shownValue (const Component& component)
{
    if (component.choices.isEmpty())
        return formatValue (component.value, component.unit);
    const auto last = component.choices.size() - 1;
    // The value is an index into the choices, rounded and clamped: with three choices, 1.6 and 7
    // both give index 2. Values that aren't finite take the first choice, since converting NaN to
    // int is undefined.
    const auto index =
        std::isfinite (component.value) ? (int)std::clamp (std::round (component.value), 0.0, (double)last) : 0;
    return component.choices[index];
}

// Returns a pointer into `components`, or null without a match; of duplicate ids, the first wins.
const Component* Description::find (const juce::String& id) const
{
    for (const auto& c : components)
        if (c.id == id)
            return &c;
    return nullptr;
}

Component* Description::find (const juce::String& id)
{
    // Casting const away is sound because this overload runs only on a non-const object.
    return const_cast<Component*> (std::as_const (*this).find (id));
}

const Section* Description::findSection (const juce::String& id) const
{
    for (const auto& s : sections)
        if (s.id == id)
            return &s;
    return nullptr;
}
// Only builds the error; the caller does the range check. The text is translated before the
// placeholders are filled, so the translation key stays the same for each name and limit.
std::unexpected<core::Error> outOfRange (const juce::String& name, double minimum, double maximum,
                                         const juce::String& unit)
{
    return core::fail (core::ErrorCode::invalidRequest,
                       plugins::i18n::format (juce::translate ("{name} must be between {minimum} and {maximum}"),
                                              { { "name", name },
                                                { "minimum", formatValue (minimum, unit) },
                                                { "maximum", formatValue (maximum, unit) } })
                           .toStdString());
}
} // namespace nq::ampsim::schematic
