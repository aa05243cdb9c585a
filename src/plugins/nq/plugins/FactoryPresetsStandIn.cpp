// The preset table of the built-in plug-ins lives with their processors; until it exists every plug-in
// has none. A program or a test may install a table of its own instead.
#include "nq/plugins/FactoryPreset.h"

namespace nq::plugins
{

namespace
{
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

    return {};
}

} // namespace nq::plugins
