#pragma once

#include "nq/services/mixing/MixerService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/mixing/SendService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/mixer/ChannelStrip.h"
#include "nq/ui/mixer/LevelMeter.h"
#include "nq/ui/plugins/PluginWindow.h"
#include "nq/ui/plugins/PluginWindowPlaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace nq::ui
{
/** The mixer of the lower zone: one channel strip per visible track side by side in a
    horizontally scrolling area and a fixed master section at the right. It also owns every
    plug-in editor window of the program, one per insert or instrument id, whoever asked for
    it. Message thread only. */
class MixConsole
    : public juce::Component
    , private services::TrackService::Listener
    , private services::MixerService::Listener
    , private services::PluginService::Listener
    , private services::SendService::Listener
    , private services::ProjectService::Listener
    , private juce::Timer
{
public:
    static constexpr int stripWidth = 104;
    static constexpr int masterWidth = 120;

    MixConsole (services::ProjectService&, services::TrackService&, services::MixerService&, services::PluginService&,
                services::SendService&);
    ~MixConsole() override;

    /** A failed operation's message, for the owner to show. */
    std::function<void (const juce::String& message)> onError;
    /** A strip's name was clicked. */
    std::function<void (te::AudioTrack&)> onTrackSelected;
    /** A key no control of a plug-in window used (the main window's commands); answers whether
        it was used. */
    std::function<bool (const juce::KeyPress&)> onPluginWindowKey;
    /** The window the plug-in windows stay above (the main window); none keeps them free. */
    std::function<juce::Component*()> pluginWindowOwner;

    /** Shows the editor of an insert or instrument: brings its window to the front when it is
        open, else opens one. */
    void openInsertEditor (const juce::String& itemId);

    /** Makes one strip per visible track anew. */
    void rebuildStrips();
    /** Has every strip and the master fader read the services again. */
    void refreshStrips();
    void layoutStrips();
    /** Closes the windows whose insert or instrument is gone from every track. */
    void closeOrphanedPluginWindows();

    // the parts, for the owner's layout checks and for tests
    int getNumStrips() const noexcept { return (int)strips.size(); }
    ChannelStrip& getStrip (int index) noexcept { return *strips[(size_t)index]; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getStripContainer() noexcept { return container; }
    juce::Label& getMasterLabel() noexcept { return masterLabel; }
    juce::Slider& getMasterFader() noexcept { return masterFader; }
    LevelMeter& getMasterMeter() noexcept { return masterMeter; }
    /** The open plug-in window of an id, or null. */
    PluginWindow* findPluginWindow (const juce::String& itemId) const;
    int getNumPluginWindows() const noexcept { return (int)pluginWindows.size(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    void tracksChanged() override;
    void contentChanged() override;
    void mixerChanged() override;
    void insertsChanged() override;
    void sendsChanged() override;
    void projectChanged() override;
    void showMasterVolume();

    services::ProjectService& projectService;
    services::TrackService& trackService;
    services::MixerService& mixerService;
    services::PluginService& pluginService;
    services::SendService& sendService;

    juce::Viewport viewport;
    juce::Component container;
    std::vector<std::unique_ptr<ChannelStrip>> strips;
    juce::Label masterLabel;
    juce::Slider masterFader;
    LevelMeter masterMeter;
    PluginWindowPlaces pluginWindowPlaces;
    std::map<juce::String, std::unique_ptr<PluginWindow>> pluginWindows;
    /** Closes every plug-in window, keeping where each was. */
    void closeAllPluginWindows();
};
} // namespace nq::ui
