/*
 * Compares the current plug-ins with fixtures on disk, one gtest parameter for each name listed in
 * plugins.txt. The name selects the plug-in through makePlugin, and the name as changed by
 * fixtureNameOf selects its three fixture files. One test compares the parameter descriptions
 * position by position; the other loads the saved state and compares normalised values. A
 * parameter that is inserted, removed, reordered or given another default therefore shows up as a
 * failure.
 */
#include "nq/test/ParameterDump.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/drums/DrumsProcessor.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/plugins/PluginCatalog.h"
#include "nq/wave/WaveProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

// The files under storedstates/ were written by an earlier build (fixturewriter/StateFixtureWriter.cpp): each
// plug-in's parameter list, a state with every parameter moved off its default, and the values that build read
// back from that state. Hosts keep states by id and automation by index, so both must hold for every product and
// built-in.
namespace
{
const juce::File folder { NQ_STORED_STATES_DIR };

// Tries the four products first, then the catalogue. A name neither knows gives nullptr, which
// both tests assert on before they use the plug-in, so a line added to plugins.txt needs a match
// here.
std::unique_ptr<juce::AudioProcessor> makePlugin (const juce::String& name)
{
    if (name == "Brasko")
        return std::make_unique<nq::ampsim::AmpSimProcessor>();
    if (name == "Ondrel")
        return std::make_unique<nq::wave::WaveProcessor>();
    if (name == "Kettavo")
        return std::make_unique<nq::drums::DrumsProcessor>();
    if (name == "Sostavo")
        return std::make_unique<nq::piano::PianoProcessor>();
    for (const auto& entry : nq::plugins::PluginCatalog::entries())
        if (entry.info.name == name)
            return entry.factory();
    return nullptr;
}

std::vector<std::string> pluginNames()
{
    juce::StringArray lines;
    lines.addLines (folder.getChildFile ("plugins.txt").loadFileAsString());
    // A blank line left in would become a test for a plug-in with no name.
    lines.removeEmptyStrings();
    std::vector<std::string> names;
    for (const auto& line : lines)
        names.push_back (line.toStdString());
    return names;
}

juce::var readJson (const juce::String& file) { return juce::JSON::parse (folder.getChildFile (file)); }

// The tolerance is relative to the expected value b but never below 1.0e-6: for 20000 it is 0.02,
// for 0.5 it stays 0.000001.
bool near (double a, double b) { return std::abs (a - b) <= 1.0e-6 * std::max (1.0, std::abs (b)); }

class EarlierStates : public testing::TestWithParam<std::string>
{
protected:
    juce::String name() const { return juce::String (GetParam()); }
    juce::String base() const { return nq::test::fixtureNameOf (name()); }
};
} // namespace

TEST_P (EarlierStates, ParametersKeepTheirIdsOrderRangesAndDefaults)
{
    auto plugin = makePlugin (name());
    ASSERT_NE (plugin, nullptr) << name();
    const auto expected = readJson (base() + ".parameters.json");
    const auto actual = nq::test::describeParameters (*plugin);
    ASSERT_TRUE (expected.isArray());
    // The counts must agree first, since the loop reads both lists with the same index.
    ASSERT_EQ (actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
    {
        auto* want = expected[i].getDynamicObject();
        auto* have = actual[i].getDynamicObject();
        ASSERT_TRUE (want != nullptr && have != nullptr);
        // a property one list has and the other lacks shows too
        EXPECT_EQ (have->getProperties().size(), want->getProperties().size()) << i;
        for (const auto& property : want->getProperties())
        {
            const auto& value = have->getProperty (property.name);
            // The type in the fixture picks the comparison: doubles may differ by rounding, while
            // integers, booleans and text must print the same.
            if (property.value.isDouble())
                EXPECT_TRUE (near ((double)value, (double)property.value))
                    << "parameter " << i << " (" << expected[i]["id"].toString() << ") " << property.name.toString()
                    << ": " << value.toString() << " instead of " << property.value.toString();
            else
                EXPECT_EQ (value.toString(), property.value.toString())
                    << "parameter " << i << " (" << expected[i]["id"].toString() << ") " << property.name.toString();
        }
    }
}

TEST_P (EarlierStates, AStateSavedEarlierLoadsEveryValue)
{
    auto plugin = makePlugin (name());
    ASSERT_NE (plugin, nullptr) << name();
    juce::MemoryBlock state;
    ASSERT_TRUE (folder.getChildFile (base() + ".state").loadFileAsData (state));
    plugin->setStateInformation (state.getData(), (int)state.getSize());

    const auto expected = readJson (base() + ".values.json");
    const auto& parameters = plugin->getParameters();
    ASSERT_TRUE (expected.isArray());
    ASSERT_EQ (parameters.size(), expected.size());
    int moved = 0;
    for (int i = 0; i < parameters.size(); ++i)
    {
        // getValue() is JUCE's normalised 0 to 1 value, so the fixture holds normalised numbers as
        // well.
        const auto want = (float)expected[i]["value"];
        EXPECT_NEAR (parameters[i]->getValue(), want, 1.0e-5f)
            << "parameter " << i << " (" << expected[i]["id"].toString() << ")";
        moved += std::abs (want - parameters[i]->getDefaultValue()) > 1.0e-5f ? 1 : 0;
    }
    // the fixture tests something only where the state moved values off their defaults
    if (!parameters.isEmpty())
    {
        // Integer division: with 9 parameters at least 5 must have moved, with 1 that one must. A
        // plug-in without parameters skips this, since 0 > 0 would fail.
        EXPECT_GT (moved, parameters.size() / 2);
    }
}

// gtest accepts only letters, digits and underscores in these names and wants them unique, so the
// fixture name is used and not the raw plug-in name.
INSTANTIATE_TEST_SUITE_P (EveryProductAndBuiltIn, EarlierStates, testing::ValuesIn (pluginNames()),
                          [] (const auto& test)
                          { return nq::test::fixtureNameOf (juce::String (test.param)).toStdString(); });
