/*
 * Answers from one static table: descriptions are built from each row's info, and an instance
 * comes from the factory of the first row whose unique id matches.
 */
#include "nq/plugins/PluginCatalog.h"

namespace nq::plugins
{

const std::vector<PluginCatalog::Entry>& PluginCatalog::entries()
{
    // Initialised on the first call, once even when threads race for it, so callers may keep the
    // reference.
    static const std::vector<Entry> table = makeCatalogEntries();
    return table;
}

juce::Array<juce::PluginDescription> PluginCatalog::getDescriptions()
{
    juce::Array<juce::PluginDescription> descriptions;

    for (const auto& entry : entries())
        descriptions.add (InternalPlugin::makeDescription (entry.info));

    return descriptions;
}

bool PluginCatalog::isInternal (const juce::PluginDescription& description)
{
    return description.pluginFormatName == "NQ";
}

std::unique_ptr<juce::AudioPluginInstance> PluginCatalog::createInstance (const juce::PluginDescription& description)
{
    if (!isInternal (description))
        return nullptr;

    for (const auto& entry : entries())
        if (entry.info.uniqueId == description.uniqueId)
            return entry.factory();

    return nullptr;
}

} // namespace nq::plugins
