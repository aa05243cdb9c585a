#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::te
{
/** JUCE's LV2 format with two changes a host is expected to make: the folders to
    search come from LV2_PATH when it is set, and a scan of some folders lists only
    the plug-ins whose bundles lie inside them (JUCE's own lists every plug-in it
    has ever loaded, the system's folders included). */
class Lv2Format : public juce::LV2PluginFormat
{
public:
    Lv2Format();

    juce::FileSearchPath getDefaultLocationsToSearch() override;
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath& folders, bool recursive,
                                             bool allowPluginsWhichRequireAsynchronousInstantiation = false) override;

    /** The identifiers of the plug-ins in bundles inside the folders, read from their
        manifests alone: no plug-in library is loaded. */
    static juce::StringArray pluginIdentifiersIn (const juce::FileSearchPath& folders);
};
} // namespace nq::te
