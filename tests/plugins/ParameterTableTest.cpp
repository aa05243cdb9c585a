/*
 * Declares parameters in a ParameterTable, adds them to a real parameter tree and checks that the
 * table and the tree agree. The order is the same wherever live values are read: fill the table,
 * build the tree from it with treeOf, then attach the table to that tree. Before attaching, reads
 * give the defaults; afterwards they give the tree's current values, guarded against NaN and
 * values out of range. Host is the processor that the tree needs as its owner.
 */
#include "nq/plugins/ParameterTable.h"
#include "nq/test/BareProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using nq::plugins::ParameterSpec;
using nq::plugins::ParameterTable;

namespace
{
struct Host final : nq::test::BareProcessor<>
{
    Host() : BareProcessor (BusesProperties()) {}
    const juce::String getName() const override { return "fx"; }
};

// The tree keeps a reference to the host, so the host must outlive it; the tests declare it first.
// There is no undo manager.
std::unique_ptr<juce::AudioProcessorValueTreeState> treeOf (Host& host, const ParameterTable& table)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    table.addTo (layout);
    return std::make_unique<juce::AudioProcessorValueTreeState> (host, nullptr, "fx", std::move (layout));
}
} // namespace

TEST (ParameterTable, AddAttachAndReadEveryKindFromTheOneTable)
{
    // An entry's index is its position in this list, and later reads rely on it: 0 is time, 3 is
    // voices. The prefix is joined to each id with a dot.
    ParameterTable table ("fx2", { ParameterSpec::number ("time", "Time", { 20.0f, 2000.0f, 1.0f }, 375.0f, "ms"),
                                   ParameterSpec::choice ("mode", "Mode", { "Digital", "Analog" }, 1),
                                   ParameterSpec::toggle ("pingPong", "Ping-pong", true),
                                   ParameterSpec::integer ("voices", "Voices", 1, 8, 6) });
    // Defaults are plain floats for each kind: the choice reads as its index 1 and the toggle as
    // 1.
    for (size_t i = 0; i < table.getSpecs().size(); ++i)
        EXPECT_EQ (table.get (i), table.getSpecs()[i].defaultValue) << "before attaching, entry " << i;
    EXPECT_EQ (table.idOf (0), "fx2.time");

    Host host;
    auto state = treeOf (host, table);

    // Each kind lands in the tree with its id, version hint, default and, for numbers, its unit.
    auto* time = dynamic_cast<juce::AudioParameterFloat*> (state->getParameter ("fx2.time"));
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (state->getParameter ("fx2.mode"));
    auto* pingPong = dynamic_cast<juce::AudioParameterBool*> (state->getParameter ("fx2.pingPong"));
    auto* voices = dynamic_cast<juce::AudioParameterInt*> (state->getParameter ("fx2.voices"));
    ASSERT_TRUE (time != nullptr && mode != nullptr && pingPong != nullptr && voices != nullptr);
    EXPECT_EQ (time->getVersionHint(), 1);
    EXPECT_EQ (time->getLabel(), "ms");
    EXPECT_FLOAT_EQ (time->get(), 375.0f);
    EXPECT_EQ (mode->getIndex(), 1);
    EXPECT_EQ (mode->choices.joinIntoString ("|"), "Digital|Analog");
    EXPECT_TRUE (pingPong->get());
    EXPECT_EQ (voices->get(), 6);
    // Both limits of an integer belong to its range, so voices can be 1 and 8.
    EXPECT_EQ (voices->getRange().getStart(), 1);
    EXPECT_EQ (voices->getRange().getEnd(), 8);

    table.attach (*state);
    // setValueNotifyingHost takes a value from 0 to 1, so 1200 ms and 3 voices are converted
    // first. For the choice and the toggle, 0 already means the first position and off.
    time->setValueNotifyingHost (time->convertTo0to1 (1200.0f));
    mode->setValueNotifyingHost (0.0f);
    pingPong->setValueNotifyingHost (0.0f);
    voices->setValueNotifyingHost (voices->convertTo0to1 (3.0f));
    EXPECT_FLOAT_EQ (table.get (0), 1200.0f);
    // isOn also works on a choice: index 0, "Digital", counts as off.
    EXPECT_FALSE (table.isOn (1));
    EXPECT_FALSE (table.isOn (2));
    EXPECT_FLOAT_EQ (table.get (3), 3.0f);
}

// The built-ins and the products name their parameters without a prefix and give some their own texts.
TEST (ParameterTable, UnprefixedIdsAndOwnTextsReachTheHost)
{
    auto percent = [] (float value, int) { return juce::String (juce::roundToInt (value * 100.0f)) + " %"; };
    auto fromPercent = [] (const juce::String& text) { return text.getFloatValue() / 100.0f; };
    auto asOctave = [] (float value, int) { return juce::String (juce::roundToInt (value)) + " oct"; };
    // With an empty prefix the ids get no dot either. The mix has functions for both directions,
    // while octave gives only the one that makes text.
    ParameterTable table ({},
                          { ParameterSpec::number ("mix", "Mix", { 0.0f, 1.0f }, 0.5f).withText (percent, fromPercent),
                            ParameterSpec::integer ("octave", "Octave", -2, 2, 0).withText (asOctave) });
    EXPECT_EQ (table.idOf (0), "mix");

    Host host;
    auto state = treeOf (host, table);
    auto* mix = state->getParameter ("mix");
    auto* octave = state->getParameter ("octave");
    ASSERT_TRUE (mix != nullptr && octave != nullptr);
    EXPECT_EQ (mix->getText (mix->convertTo0to1 (0.25f), 16), "25 %");
    // getFloatValue reads the leading 80 and ignores the percent sign, and the function divides by
    // 100. getValueForText returns a normalised value, hence the conversion back.
    EXPECT_NEAR (mix->convertFrom0to1 (mix->getValueForText ("80 %")), 0.8f, 1.0e-6f);
    EXPECT_EQ (octave->getText (octave->convertTo0to1 (-1.0f), 16), "-1 oct");
}

// A choice of one position would report 0 / 0 as its value, which a host stores and automates.
TEST (ParameterTable, AChoiceOfOnePositionReportsAFiniteValue)
{
    ParameterTable table ({}, { ParameterSpec::choice ("cab", "Cab", { "Only" }, 0) });
    Host host;
    auto state = treeOf (host, table);
    auto* cab = state->getParameter ("cab");
    ASSERT_NE (cab, nullptr);
    // isfinite is false for NaN as well as for infinity, so it catches a 0 / 0 in the current
    // value and in the default.
    EXPECT_TRUE (std::isfinite (cab->getValue()));
    EXPECT_TRUE (std::isfinite (cab->getDefaultValue()));
}

// A host may leave a value that is not a number, or one beyond the range (a damaged state): every read through
// the table, by index or by typed handle, gets the default for NaN and the nearest bound otherwise.
TEST (ParameterTable, HostValuesOutsideTheRangeReadAsTheTableGuardsThem)
{
    ParameterTable table;
    // Each add function returns a handle that carries the entry's index and fixes the type get
    // returns: float for time, int for voices, bool for pingPong. The handles are valid before the
    // table is attached and then read the defaults.
    const auto time = table.add (ParameterSpec::number ("time", "Time", { 20.0f, 2000.0f }, 375.0f));
    const auto voices = table.addIndex (ParameterSpec::integer ("voices", "Voices", 1, 8, 6));
    const auto pingPong = table.addToggle (ParameterSpec::toggle ("pingPong", "Ping-pong", true));
    EXPECT_EQ (table.get (time), 375.0f);
    EXPECT_EQ (table.get (voices), 6);
    EXPECT_TRUE (table.get (pingPong));

    Host host;
    auto state = treeOf (host, table);
    table.attach (*state);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float stored;
        float time;
        int voices;
        bool pingPong;
    };
    // One stored number goes to all three parameters, and each applies its own range. 700 is valid
    // for time, clamps to 8 for voices and to 1, or on, for pingPong; 0 lies below the first two
    // ranges and gives 20 and 1. NaN has no nearest bound, so it gives 375, 6 and on.
    for (const auto& c :
         { Case { nan, 375.0f, 6, true }, Case { inf, 2000.0f, 8, true }, Case { -inf, 20.0f, 1, false },
           Case { 1.0e30f, 2000.0f, 8, true }, Case { -3.0f, 20.0f, 1, false }, Case { 0.0f, 20.0f, 1, false },
           Case { 700.0f, 700.0f, 8, true } })
    {
        for (const auto* id : { "time", "voices", "pingPong" })
            state->getRawParameterValue (id)->store (c.stored);
        EXPECT_EQ (table.get (time), c.time) << c.stored;
        // A read by plain index must be guarded just like one through the handle.
        EXPECT_EQ (table.get (time.index), c.time) << c.stored;
        EXPECT_EQ (table.get (voices), c.voices) << c.stored;
        EXPECT_EQ (table.get (pingPong), c.pingPong) << c.stored;
    }
}
