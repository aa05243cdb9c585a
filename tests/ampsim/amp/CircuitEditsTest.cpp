/*
 * Checks the store of circuit edits: how set, remove and clear change it, what counts as equal,
 * and what survives JSON. Edits form an ordered list of id and value under each model, and a model
 * whose last edit goes is dropped. The final test covers a separate helper that takes the channel
 * number from a part id.
 */
#include "nq/ampsim/CircuitEdits.h"
#include "nq/ampsim/schematic/Description.h"

#include <gtest/gtest.h>

using nq::ampsim::CircuitEdits;

TEST (CircuitEdits, SetReplacesTheFirstEditAndRemoveDropsEmptyModels)
{
    CircuitEdits edits;
    EXPECT_TRUE (edits.isEmpty());
    EXPECT_TRUE (edits.forModel ("tweed").empty());

    edits.set ("tweed", "ch0.v1.rp", 100e3);
    edits.set ("tweed", "psu.sag", 0.4);
    // Replaces the value in place: still two edits, with this one at index 0.
    edits.set ("tweed", "ch0.v1.rp", 220e3);
    ASSERT_EQ (edits.forModel ("tweed").size(), 2u);
    EXPECT_EQ (edits.forModel ("tweed")[0], (CircuitEdits::Edit { "ch0.v1.rp", 220e3 }));
    EXPECT_TRUE (edits.has ("tweed", "psu.sag"));
    EXPECT_FALSE (edits.has ("british", "psu.sag"));

    edits.remove ("british", "psu.sag"); // no entry: nothing happens
    edits.remove ("tweed", "ch0.v1.rp");
    edits.remove ("tweed", "psu.sag");
    EXPECT_TRUE (edits.isEmpty());

    edits.set ("a", "x", 1.0);
    edits.set ("b", "x", 1.0);
    edits.clear ("a");
    EXPECT_FALSE (edits.has ("a", "x"));
    EXPECT_TRUE (edits.has ("b", "x"));
}

TEST (CircuitEdits, EqualityNeedsTheSameOrderAndExactValues)
{
    CircuitEdits a, b;
    a.set ("m", "x", 1.0);
    a.set ("m", "y", 2.0);
    b.set ("m", "y", 2.0);
    b.set ("m", "x", 1.0);
    // The same two pairs in another order are unequal.
    EXPECT_NE (a, b);
    b.clear ("m");
    b.set ("m", "x", 1.0);
    b.set ("m", "y", 2.0);
    EXPECT_EQ (a, b);
    // Values are compared without a tolerance.
    b.set ("m", "y", 2.0000001);
    EXPECT_NE (a, b);
}

TEST (CircuitEdits, JsonRoundTripSkipsMalformedEntries)
{
    CircuitEdits edits;
    edits.set ("amp-1", "ch1.v2.rk", 1500.0);
    edits.set ("amp-1", "psu.sag", 0.25);
    edits.set ("pedal", "r3", 47e3);

    CircuitEdits back;
    back.fromVar (juce::JSON::parse (juce::JSON::toString (edits.toVar())));
    EXPECT_EQ (back, edits);

    // Of the six entries under "a" only x and z survive: an empty id, a text value, a missing id
    // and a bare number are skipped. "b" is no array and "c" is empty, so neither yields edits.
    back.fromVar (
        juce::JSON::parse (R"({"a": [{"id": "x", "value": 2}, {"id": "", "value": 1}, {"id": "y", "value": "3"},
                                            {"value": 4}, 5, {"id": "z", "value": 1.5}],
                                       "b": {"id": "x", "value": 1}, "c": []})"));
    ASSERT_EQ (back.forModel ("a").size(), 2u);
    EXPECT_EQ (back.forModel ("a")[1], (CircuitEdits::Edit { "z", 1.5 }));
    EXPECT_TRUE (back.forModel ("b").empty());
    EXPECT_FALSE (back.getModels().contains ("c"));

    // Loading replaces what was there, so the edits of "a" are gone.
    back.fromVar (juce::var ("not an object"));
    EXPECT_TRUE (back.isEmpty());
}

TEST (Schematic, ChannelOfAPartId)
{
    using nq::ampsim::schematic::channelOf;
    // Digits after "ch" give the channel, several if present. Without digits it is 0, and without
    // the prefix -1.
    for (auto [id, channel] : std::vector<std::pair<std::string, int>> { { "ch0.v1.rp", 0 },
                                                                         { "ch2.tone.c1", 2 },
                                                                         { "ch12.x", 12 },
                                                                         { "chx.v1", 0 },
                                                                         { "ch", 0 },
                                                                         { "psu.sag", -1 },
                                                                         { "nfb", -1 } })
        EXPECT_EQ (channelOf (id), channel) << id;
}
