/*
 * Checks the function that lays a preset's parsed JSON over a default parameter tree. Each test
 * builds the defaults, passes the "parameters" and "properties" parts, and compares the returned
 * tree with the defaults, which must stay untouched.
 */
#include "nq/plugins/presets/PresetOverlay.h"

#include <gtest/gtest.h>

using nq::plugins::presets::layPresetOverDefaults;

namespace
{
juce::ValueTree defaultState()
{
    juce::ValueTree state ("PARAMETERS");
    for (const char* id : { "gain", "tone" })
    {
        juce::ValueTree parameter ("PARAM");
        parameter.setProperty ("id", id, nullptr);
        parameter.setProperty ("value", 0.5, nullptr);
        state.appendChild (parameter, nullptr);
    }
    state.setProperty ("presetName", "Init", nullptr);
    return state;
}

// An id that is not in the tree reads as 0.0 rather than failing, since a missing child gives an
// empty value.
double valueOf (const juce::ValueTree& state, const char* id)
{
    return static_cast<double> (state.getChildWithProperty ("id", id).getProperty ("value"));
}
} // namespace

TEST (PresetOverlay, NamedParametersAndPropertiesOverrideTheDefaultsAndTheRestKeepThem)
{
    const auto defaults = defaultState();
    // Kept as text because a ValueTree is a handle to shared data: a copied handle would change
    // along with the defaults and hide the change.
    const auto before = defaults.toXmlString();
    const auto preset = juce::JSON::parse (R"({ "parameters": { "gain": 0.9, "unknown": 3 },
                                                 "properties": { "presetName": "Loud", "routing": { "a": [1, 2] } } })");

    const auto state = layPresetOverDefaults (defaults, preset["parameters"], preset["properties"]);

    EXPECT_DOUBLE_EQ (valueOf (state, "gain"), 0.9);
    EXPECT_DOUBLE_EQ (valueOf (state, "tone"), 0.5);
    EXPECT_EQ (state.getNumChildren(), 2) << "an unknown id adds nothing";
    EXPECT_EQ (state["presetName"].toString(), "Loud");
    ASSERT_TRUE (state["routing"].isString()) << "an object is kept as its JSON text";
    // Both sides are printed from parsed JSON on one line, so the spacing of the stored text does
    // not matter.
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (state["routing"].toString()), true),
               juce::JSON::toString (preset["properties"]["routing"], true));
    EXPECT_EQ (defaults.toXmlString(), before) << "the defaults are not changed";
}

TEST (PresetOverlay, MissingOrNonObjectPartsLeaveACopyOfTheDefaults)
{
    const auto defaults = defaultState();
    // No value, a number, a string and an array: none is an object with named members, so each
    // must count as nothing to lay over.
    for (const auto& parameters : { juce::var(), juce::var (3), juce::var ("gain"), juce::JSON::parse ("[1, 2]") })
    {
        const auto state = layPresetOverDefaults (defaults, parameters, parameters);
        EXPECT_TRUE (state.isEquivalentTo (defaults)) << juce::JSON::toString (parameters);
        // Comparing two trees with != asks whether they share the same data, while isEquivalentTo
        // above compares their content.
        EXPECT_NE (state, defaults) << "a copy, not the defaults themselves";
    }
}
