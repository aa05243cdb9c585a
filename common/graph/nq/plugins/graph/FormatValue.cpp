/*
 * Formats a component value for display by choosing the SI prefix from its magnitude and scaling
 * to match, so the sign does not affect the choice. For example, 47000 with unit "Hz" passes the
 * 999.5 threshold, scales to 47 and gives "47.0 kHz".
 */
#include "nq/plugins/graph/NodeInspector.h"

#include <cmath>

namespace nq::plugins::graph
{
juce::String NodeInspector::formatValue (double value, const juce::String& unit)
{
    const double magnitude = std::abs (value);
    if (unit.isEmpty())
        return juce::String (value, magnitude < 10.0 ? 2 : 1);
    if (value == 0.0)
        return juce::String (0.0, 2) + " " + unit;

    // Each threshold sits where the smaller prefix would round up to 1000.
    struct Prefix
    {
        double atLeast;
        const char* text;
        double factor;
    };
    static const Prefix prefixes[] = {
        { 999500.0, "M", 1e6 },         { 999.5, "k", 1e3 },      { 0.9995, "", 1.0 }, { 0.0009995, "m", 1e-3 },
        { 9.995e-7, "\xc2\xb5", 1e-6 }, { 9.995e-10, "n", 1e-9 }, { 0.0, "p", 1e-12 }
    };
    // Decides only for NaN, which fails every comparison; any other magnitude meets the last row's
    // 0.0.
    const Prefix* chosen = &prefixes[6];
    for (const auto& prefix : prefixes)
        if (magnitude >= prefix.atLeast)
        {
            chosen = &prefix;
            break;
        }

    const double scaled = value / chosen->factor;
    const double scaledMagnitude = std::abs (scaled);
    int decimals = scaledMagnitude >= 100.0 ? 0 : scaledMagnitude >= 10.0 ? 1 : 2;
    if (magnitude < 9.995e-13)
        decimals = 2;
    const auto number = decimals == 0 ? juce::String (scaled) : juce::String (scaled, decimals);
    // One prefix holds bytes beyond ASCII, which a juce::String must be told to read as UTF-8.
    return number + " " + juce::String::fromUTF8 (chosen->text) + unit;
}
} // namespace nq::plugins::graph
