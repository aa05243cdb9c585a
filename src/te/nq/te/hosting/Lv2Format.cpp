/*
 * Narrows JUCE's LV2 search to chosen folders. The folders come from LV2_PATH or JUCE's defaults,
 * and a search keeps only those of JUCE's results that a separate lilv world also finds in the
 * given folders.
 */
#include "nq/te/hosting/Lv2Format.h"

#include <lilv/lilv.h>

namespace nq::te
{
namespace
{
// Trimmed, so a variable of blanks counts as not set.
juce::String lv2PathVariable() { return juce::SystemStats::getEnvironmentVariable ("LV2_PATH", {}).trim(); }
} // namespace

Lv2Format::Lv2Format()
{
    // JUCE loads only its own default folders when created; plug-ins met through
    // LV2_PATH must be known too, or a scan worker could not describe them.
    if (lv2PathVariable().isNotEmpty())
        juce::LV2PluginFormat::searchPathsForPlugins (getDefaultLocationsToSearch(), true);
}

juce::FileSearchPath Lv2Format::getDefaultLocationsToSearch()
{
    const auto variable = lv2PathVariable();
    if (variable.isEmpty())
        return juce::LV2PluginFormat::getDefaultLocationsToSearch();

    juce::FileSearchPath folders;
    for (const auto& folder : juce::StringArray::fromTokens (variable, ":", {}))
        if (folder.isNotEmpty())
            folders.add (juce::File (folder));
    return folders;
}

juce::StringArray Lv2Format::searchPathsForPlugins (const juce::FileSearchPath& folders, bool recursive,
                                                    bool allowAsync)
{
    // JUCE's search still runs, since it is what makes the plug-ins loadable; this list only
    // filters its result, whose order is kept.
    const auto inside = pluginIdentifiersIn (folders);
    juce::StringArray found;
    for (const auto& identifier : juce::LV2PluginFormat::searchPathsForPlugins (folders, recursive, allowAsync))
        if (inside.contains (identifier))
            found.add (identifier);
    return found;
}

juce::StringArray Lv2Format::pluginIdentifiersIn (const juce::FileSearchPath& folders)
{
    juce::StringArray identifiers;
    if (folders.getNumPaths() == 0)
        return identifiers;

    // A world of its own that sees only these folders.
    std::unique_ptr<LilvWorld, decltype (&lilv_world_free)> world (lilv_world_new(), &lilv_world_free);
    if (world == nullptr)
        return identifiers;

    auto* path = lilv_new_string (world.get(), folders.toStringWithSeparator (":").toRawUTF8());
    // The path must be set before lilv_world_load_all, which reads it; it applies to this world
    // alone and leaves the environment as it is.
    lilv_world_set_option (world.get(), LILV_OPTION_LV2_PATH, path);
    lilv_node_free (path);
    lilv_world_load_all (world.get());

    // The collection and its URIs belong to the world, so they are copied into JUCE strings before
    // the world is freed on return.
    const auto* plugins = lilv_world_get_all_plugins (world.get());
    LILV_FOREACH (plugins, i, plugins)
    identifiers.add (juce::String::fromUTF8 (lilv_node_as_uri (lilv_plugin_get_uri (lilv_plugins_get (plugins, i)))));
    return identifiers;
}
} // namespace nq::te
