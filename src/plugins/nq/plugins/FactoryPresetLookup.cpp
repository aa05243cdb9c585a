#include "nq/plugins/FactoryPresetLookup.h"

#include "nq/plugins/presets/BuiltInPresets.h"

namespace nq::plugins
{

namespace
{
// Programs ask the built-in preset table unless a program or a test installed a table of its own.
FactoryPresetProvider& installedProvider()
{
    static FactoryPresetProvider provider;
    return provider;
}
}

void setFactoryPresetProvider (FactoryPresetProvider provider)
{
    installedProvider() = std::move (provider);
}

std::vector<FactoryPreset> factoryPresetsFor (const juce::String& pluginName)
{
    if (const auto& provider = installedProvider())
        return provider (pluginName);

    return presets::builtInPresetsFor (pluginName);
}

} // namespace nq::plugins
