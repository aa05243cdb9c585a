/*
 * Runs NodeInspector::formatValue over a table of values and units and compares the text, covering
 * prefixes, sign, zero, units beyond ASCII and a missing unit.
 */
#include "nq/plugins/graph/NodeInspector.h"

#include <gtest/gtest.h>

namespace formatvaluetest
{
using nq::plugins::graph::NodeInspector;

TEST (FormatValue, PicksThePrefixThatKeepsTheNumberBelowAThousand)
{
    // 999.6 would round to 1000, so it moves up to 1.00 k; 1e-14 stays in pico as 0.01. The micro
    // sign is a literal of its own because F is a hex digit and would join the escape before it.
    const struct
    {
        double value;
        const char* unit;
        const char* text;
    } cases[] = {
        { 0.0047, "F", "4.70 mF" },
        { 2200, "V", "2.20 kV" },
        { 100000, "Hz", "100 kHz" },
        { 470000, "Hz", "470 kHz" },
        { 999.6, "V", "1.00 kV" },
        { 123.456, "V", "123.456 V" },
        { -2200, "V", "-2.20 kV" },
        { 0, "V", "0.00 V" },
        { 12.345, "", "12.3" },
        { 3.14159, "", "3.14" },
        { 2.5e-10, "F", "250 pF" },
        { 2.2e-8, "F", "22.0 nF" },
        { 1e-6, "F",
          "1.00 \xc2\xb5"
          "F" },
        { 1500000, "\xce\xa9", "1.50 M\xce\xa9" },
        { 1e-14, "F", "0.01 pF" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (NodeInspector::formatValue (c.value, juce::String::fromUTF8 (c.unit)),
                   juce::String::fromUTF8 (c.text))
            << c.value << " " << c.unit;
}
} // namespace formatvaluetest
