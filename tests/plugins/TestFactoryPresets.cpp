// This program's preset table, installed in place of the library's before any test runs.
#include "nq/plugins/FactoryPresetLookup.h"
#include "nq/plugins/presets/BuiltInPresets.h"

namespace nq::plugins
{
namespace
{
std::vector<FactoryPreset> testPresetsFor (const juce::String& pluginName)
{
    // The real presets where there are any, and one for each other built-in effect, so that program 0 can be tested.
    if (auto builtIn = presets::builtInPresetsFor (pluginName); !builtIn.empty())
        return builtIn;

    if (pluginName.startsWith ("NQ ") && pluginName != "NQ Trim" && pluginName != "NQ Meter")
        return { { "Test Preset", {} } };

    if (pluginName != "Test Plugin")
        return {};

    return {
        { "Bright", { { "gain", 6.0f }, { "mode", 2.0f }, { "sidechain", 0.0f } } },
        { "Quiet", { { "gain", -12.0f }, { "missing", 3.0f } } },
        { "Engaged", { { "enabled", 1.0f } } },
    };
}

// Installed while the program starts, before main runs any test.
const bool installed = (setFactoryPresetProvider (testPresetsFor), true);
} // namespace
} // namespace nq::plugins
