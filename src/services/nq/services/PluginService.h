#pragma once

#include "nq/services/PluginInfo.h"
#include "nq/services/ProjectService.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace nq::engine
{
class EngineContext;
}

namespace nq::services
{
/** The plug-in catalogue over the engine's known-plug-in list: what can be inserted, in a
    fixed order with the user's preferences merged in, and the scans that fill the list.
    Message thread only; scans block until the last file is done. */
class PluginService : public ProjectService::Listener
{
public:
    PluginService (engine::EngineContext& engineContext, ProjectService& projectService);
    ~PluginService() override;

    /** Instruments (true) or effects (false), hidden ones left out. */
    juce::Array<PluginInfo> getAvailablePlugins (bool instruments) const;
    juce::Array<PluginInfo> getAvailableEffects() const { return getAvailablePlugins (false); }
    juce::Array<PluginInfo> getAvailableInstruments() const { return getAvailablePlugins (true); }
    /** Every entry, hidden ones included. */
    juce::Array<PluginInfo> getAllPlugins() const;

    static const juce::StringArray& getGroupNames();

    /** Scans every format that can scan, over its default folders; the progress function hears
        "<format>: <file>" while the scan goes on. */
    ScanResult scanAllFormats (const std::function<void (const juce::String&)>& progress = {});

    /** Scans the given plug-in files or bundles; returns how many plug-in types became known. */
    int addPluginFiles (const juce::Array<juce::File>& files);

    /** The file that names the plug-in being scanned, so one that crashed the scan is skipped next time. */
    juce::File getDeadMansPedalFile() const;
    juce::AudioPluginFormatManager& getFormatManager() const;
    juce::KnownPluginList& getKnownPluginList() const;

    void projectChanged() override;

private:
    juce::Array<PluginInfo> collectPlugins (std::optional<bool> instrumentFilter, bool includeHidden) const;
    juce::var loadPluginPrefs() const;

    engine::EngineContext& engineContext;
    ProjectService& project;
};
} // namespace nq::services
