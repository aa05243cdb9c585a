#include "nq/plugins/FactoryPresetLookup.h"

namespace nq::plugins
{

namespace
{
// The table lives with the built-in plug-ins, which the foundation does not know: whoever hosts them installs it.
FactoryPresetProvider& installedProvider()
{
    static FactoryPresetProvider provider;
    return provider;
}
}

void setFactoryPresetProvider (FactoryPresetProvider provider) { installedProvider() = std::move (provider); }

std::vector<FactoryPreset> factoryPresetsFor (const juce::String& pluginName)
{
    if (const auto& provider = installedProvider())
        return provider (pluginName);

    return {};
}

} // namespace nq::plugins
