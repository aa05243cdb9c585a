/*
 * Tests the text side of part values: formatValue writes a number with its unit, parseValue reads
 * what a player types, and shownValue picks between a choice and a formatted number. The
 * round-trip test joins the first two, so a change to the written form must still be readable by
 * the parser. Channel numbers taken from part ids and the lookups of Description are covered as
 * well.
 */
#include "nq/ampsim/schematic/Description.h"

#include "SchematicTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace nq::ampsim::schematic;

using nq::ampsim::test::utf8;

TEST (PartValues, FormatsWithEngineeringPrefixesAndADecimalComma)
{
    struct Row
    {
        double value;
        const char* unit;
        const char* text;
    };
    // Rounding comes before the choice of prefix: 999.5 Ω becomes "1 kΩ", while 999.4 stays "999,4
    // Ω". Volts take no kilo, so 1500 V is left as it is. Numbers in dB or without a unit get two
    // decimals below 10, one from 10 and none at 100. A value far below a picofarad ends as "0
    // pF".
    for (const auto& row :
         { Row { 100000.0, "Ω", "100 kΩ" },   Row { 1500.0, "Ω", "1,5 kΩ" },  Row { 999.6, "Ω", "1 kΩ" },
           Row { 999.5, "Ω", "1 kΩ" },        Row { 999.4, "Ω", "999,4 Ω" },  Row { 0.0, "Ω", "0 Ω" },
           Row { 2.2e-5, "F", "22 µF" },      Row { 4.7e-10, "F", "470 pF" }, Row { 3e-13, "F", "0,3 pF" },
           Row { 1e-20, "F", "0 pF" },        Row { 0.05, "A", "50 mA" },     Row { 20.0, "Hz", "20 Hz" },
           Row { 6.3, "V", "6,3 V" },         Row { -3.5, "V", "-3,5 V" },    Row { 1500.0, "V", "1500 V" },
           Row { 470.0, "V", "470 V" },       Row { 3.0, "dB", "3,00 dB" },   Row { 12.5, "dB", "12,5 dB" },
           Row { 0.5, "", "0,50" },           Row { 5.0, "", "5,00" },        Row { 100.0, "", "100" },
           Row { 123400.0, "Ω", "123,4 kΩ" }, Row { 2e6, "Ω", "2 MΩ" } })
    {
        EXPECT_EQ (formatValue (row.value, utf8 (row.unit)), utf8 (row.text)) << row.value << " " << row.unit;
    }
}

TEST (PartValues, ParsesWhatPeopleType)
{
    struct Row
    {
        const char* text;
        std::optional<double> value;
    };
    // Case separates mega from milli: "2 M" is 2e6 and "2 m" is 0.002, whereas both k and K mean
    // 1000. A comma works as the decimal sign. An unknown suffix as in "1x" rejects the whole text
    // instead of returning 1, and a prefix or unit without digits is no value either.
    for (const auto& row :
         { Row { "4,7k", 4700.0 }, Row { "100nF", 1e-7 }, Row { "1 MΩ", 1e6 }, Row { "12 mV", 0.012 },
           Row { "2 M", 2e6 }, Row { "2 m", 0.002 }, Row { "5 µF", 5e-6 }, Row { "5uF", 5e-6 }, Row { "1 kHz", 1000.0 },
           Row { "-3 dB", -3.0 }, Row { "470", 470.0 }, Row { "22K ohm", 22000.0 }, Row { "3p", 3e-12 },
           Row { "abc", std::nullopt }, Row { "k", std::nullopt }, Row { "", std::nullopt },
           Row { "  Ω ", std::nullopt }, Row { "1x", std::nullopt } })
    {
        const auto parsed = parseValue (utf8 (row.text));
        ASSERT_EQ (parsed.has_value(), row.value.has_value()) << row.text;
        if (row.value)
        {
            // The tolerance grows with the value, and the absolute value keeps it positive for -3
            // dB.
            EXPECT_NEAR (*parsed, *row.value, std::abs (*row.value) * 1e-12) << row.text;
        }
    }
}

TEST (PartValues, ParsingTheFormattedTextGivesTheValueBack)
{
    for (const char* unit : { "Ω", "F", "V", "A", "Hz", "dB", "H", "" })
        for (const double value : { 0.0, 1.0, 4.7, 33.0, 470.0, 2200.0, 68000.0, 1.5e6, 2.2e-5, 4.7e-10, 0.012, -6.0 })
        {
            const auto text = formatValue (value, utf8 (unit));
            const auto parsed = parseValue (text);
            ASSERT_TRUE (parsed.has_value()) << text;
            // The text keeps three significant digits (two decimals below 10 for plain numbers).
            EXPECT_NEAR (*parsed, value, std::max (std::abs (value) * 5e-3, 5e-3)) << text;
        }
}

TEST (PartValues, ChannelOfReadsTheNumberAfterCh)
{
    struct Row
    {
        const char* id;
        int channel;
    };
    // Ids that do not begin with "ch" give -1. After "ch" the digits are read as a number, and
    // where there are none, as in "ch" or "chorus", the result is channel 0.
    for (const auto& row :
         { Row { "ch0.s1.ra", 0 }, Row { "ch2.nfb", 2 }, Row { "ch12.tone.r1", 12 }, Row { "pa.vb", -1 },
           Row { "drv.s0.ra", -1 }, Row { "psu.c1", -1 }, Row { "ch", 0 }, Row { "chorus", 0 }, Row { "master", -1 } })
        EXPECT_EQ (channelOf (row.id), row.channel) << row.id;
}

TEST (PartValues, ShownValueIsTheChoiceOrTheFormattedNumber)
{
    Component choice;
    choice.choices = { "12AX7", "12AT7", "EF86" };
    // The value is rounded to the nearest index and limited to the list: 1.4 gives index 1, 1.6
    // gives 2, -3 gives 0 and 9 gives the last, 2.
    for (const auto& [value, text] : { std::pair { 1.4, "12AT7" }, std::pair { 1.6, "EF86" },
                                       std::pair { -3.0, "12AX7" }, std::pair { 9.0, "EF86" } })
    {
        choice.value = value;
        EXPECT_EQ (shownValue (choice), text);
    }
    Component resistor;
    resistor.unit = utf8 ("Ω");
    resistor.value = 1500.0;
    EXPECT_EQ (shownValue (resistor), utf8 ("1,5 kΩ"));

    Description description;
    description.components = { resistor, choice };
    description.components[0].id = "a";
    description.components[1].id = "b";
    description.sections.push_back ({ "in", Section::Type::terminal, "Input", {}, {} });
    // The lookups return a pointer into the description's own vectors, or null for an unknown id.
    // Ids are case-sensitive, so "B" does not find "b".
    EXPECT_EQ (description.find ("b"), &description.components[1]);
    EXPECT_EQ (description.find ("B"), nullptr);
    EXPECT_EQ (description.findSection ("in"), &description.sections[0]);
    EXPECT_EQ (description.findSection ("out"), nullptr);
}
} // namespace
