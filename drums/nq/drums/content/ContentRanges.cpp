/*
 * Tests numbers and list lengths against closed bounds and words the first failure as a German log
 * text. A reader passes one RangeCheck through its whole file, then hands the stored problem to
 * logRefusedContent.
 */
#include "nq/drums/content/ContentRanges.h"

#include <charconv>

namespace nq::drums
{
namespace
{
/** The shortest text that reads back as the same double: "1e+15", "-3e+38", "0.5". */
juce::String shortest (double value)
{
    // The longest shortest form of a double has 24 characters, as in "-2.2250738585072014e-308",
    // so the conversion cannot run out of room.
    char text[32] {};
    const auto end = std::to_chars (std::begin (text), std::end (text) - 1, value).ptr;
    return juce::String (text, static_cast<std::size_t> (end - text));
}
} // namespace

bool RangeCheck::accept (const char* key, double value, ContentRange range)
{
    // Asked as "inside" rather than "outside": comparisons with a NaN are false, so it falls
    // through to the refusal.
    if (value >= range.lowest && value <= range.highest)
        return true;
    // Later failures still return false but leave the first wording in place.
    if (!failed())
        problem = juce::String ("\"") + key + "\" " + shortest (value) + " liegt nicht zwischen " +
                  shortest (range.lowest) + " und " + shortest (range.highest);
    return false;
}

bool RangeCheck::acceptAll (const char* key, const std::vector<float>& values, ContentRange range)
{
    for (const float value : values)
        if (!accept (key, static_cast<double> (value), range))
            return false;
    return true;
}

bool RangeCheck::acceptCount (const char* key, std::size_t count, std::size_t most)
{
    if (count <= most)
        return true;
    if (!failed())
        problem = juce::String ("\"") + key + "\" hat " + juce::String (static_cast<juce::uint64> (count)) +
                  juce::String::fromUTF8 (" Einträge, höchstens ") + juce::String (static_cast<juce::uint64> (most)) +
                  " sind erlaubt";
    return false;
}

void logRefusedContent (const juce::String& file, const juce::String& problem)
{
    juce::Logger::writeToLog ("Kettavo-Inhalt abgelehnt: " + file + ": " + problem);
}
} // namespace nq::drums
