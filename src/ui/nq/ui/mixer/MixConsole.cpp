/*
 * Lays out the channel strips and the master section and keeps the open plug-in windows in a map
 * by item id. Service notifications drive it: a change of the tracks rebuilds the strips, while
 * content, mixer, insert and send changes only refresh them. Track and insert changes then also
 * close the windows whose item is gone. A 30 Hz timer feeds the master meter and polls the strips
 * while the console shows. Each path that closes a window hands it to pluginWindowPlaces before
 * destroying it.
 */
#include "nq/ui/mixer/MixConsole.h"

#include "nq/ui/window/WindowStacking.h"

#include "nq/engine/EngineContext.h"
#include "nq/services/project/ProjectService.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/ui/mixer/StripControls.h"

#include <set>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

MixConsole::MixConsole (services::ProjectService& project, services::TrackService& tracks,
                        services::MixerService& mixer, services::PluginService& plugins, services::SendService& sends)
    : projectService (project), trackService (tracks), mixerService (mixer), pluginService (plugins),
      sendService (sends), pluginWindowPlaces (project.getEngineContext().getPropertyStorage())
{
    // The false leaves ownership here: the container is a member, so the viewport must not delete
    // it.
    viewport.setViewedComponent (&container, false);
    viewport.setScrollBarsShown (true, true); // each only when the strips do not fit
    addAndMakeVisible (viewport);

    masterLabel.setText (TRANS ("Master"), juce::dontSendNotification);
    masterLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    masterLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (masterLabel);

    masterFader.setSliderStyle (juce::Slider::LinearVertical);
    masterFader.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 56, 18);
    masterFader.setRange (faderFloorDb, 6.0, 0.1);
    masterFader.setSkewFactorFromMidPoint (-12.0);
    masterFader.setDoubleClickReturnValue (true, 0.0);
    masterFader.setTextValueSuffix (" dB");
    masterFader.onValueChange = [this]
    {
        const auto db = (float)masterFader.getValue();
        // The bottom of the fader means silence, so -60 is sent as -100 dB; -59.9 is sent as it
        // is.
        mixerService.setMasterVolumeDb (db <= faderFloorDb ? silenceDb : db);
    };
    masterFader.onDragStart = [this] { mixerService.beginChange (TRANS ("Volume")); };
    addAndMakeVisible (masterFader);
    addAndMakeVisible (masterMeter);

    projectService.addListener (this);
    trackService.addListener (*this);
    mixerService.addListener (*this);
    pluginService.addListener (*this);
    sendService.addListener (*this);

    rebuildStrips();
    startTimerHz (30);
}

MixConsole::~MixConsole()
{
    stopTimer();
    // Closed explicitly, because letting the map destroy its windows would not remember their
    // places.
    closeAllPluginWindows();
    projectService.removeListener (this);
    trackService.removeListener (*this);
    mixerService.removeListener (*this);
    pluginService.removeListener (*this);
    sendService.removeListener (*this);
}

void MixConsole::rebuildStrips()
{
    // Strips are bound to their track when made, so a changed track list needs new ones;
    // refreshStrips() cannot move a strip to another track.
    strips.clear();
    for (auto* track : trackService.getVisibleTracks())
    {
        auto strip = std::make_unique<ChannelStrip> (trackService, mixerService, pluginService, sendService, *track,
                                                     trackService.getTrackInfo (*track).colour);
        strip->onOpenInsert = [this] (const juce::String& id) { openInsertEditor (id); };
        // Captures a plain track pointer, which is valid only as long as the track exists. That is
        // why tracksChanged() has to rebuild the strips.
        strip->onSelect = [this, track]
        {
            if (onTrackSelected)
                onTrackSelected (*track);
        };
        // onError is looked up when the message arrives, not now: the constructor already builds
        // strips, before the owner can have set any callback.
        strip->onError = [this] (const juce::String& message)
        {
            if (onError)
                onError (message);
        };
        container.addAndMakeVisible (*strip);
        strips.push_back (std::move (strip));
    }
    showMasterVolume();
    layoutStrips();
}

void MixConsole::refreshStrips()
{
    for (auto& strip : strips)
        strip->refresh();
    showMasterVolume();
}

void MixConsole::showMasterVolume()
{
    // Silence at -100 dB shows as -60, the fader's lowest value. Without dontSendNotification,
    // showing the volume would set it again through onValueChange.
    masterFader.setValue (juce::jlimit (faderFloorDb, 6.0f, mixerService.getMasterVolumeDb()),
                          juce::dontSendNotification);
}

void MixConsole::layoutStrips()
{
    // the width first: it decides whether the scroll bar takes its share of the height
    const auto width = stripWidth * (int)strips.size();
    // The tallest minimum of all strips counts, since they share one height. Starting at 1 covers
    // a console without strips.
    int needed = 1;
    for (const auto& strip : strips)
        needed = juce::jmax (needed, strip->getMinimumHeight());
    container.setSize (width, juce::jmax (1, container.getHeight()));
    // a console lower than its strips scrolls, so the faders and mute/solo stay reachable; the
    // second pass counts the scroll bar the first one may have brought
    auto height = juce::jmax (needed, viewport.getMaximumVisibleHeight());
    for (int pass = 0; pass < 2; ++pass)
    {
        container.setSize (width, height);
        // If the strips need 400 px and the viewport shows 300, the height stays 400 and the
        // console scrolls. If they need only 200, they fill the 300, less a horizontal scroll bar
        // if there is one.
        height = juce::jmax (needed, viewport.getMaximumVisibleHeight());
    }
    container.setSize (width, height);
    for (size_t i = 0; i < strips.size(); ++i)
        strips[i]->setBounds (stripWidth * (int)i, 0, stripWidth, height);
}

void MixConsole::resized()
{
    // below the 1-px top line; Rectangle clamps every size at 0
    auto area = getLocalBounds().withTrimmedTop (1);
    // The master section is served first: a console 100 px wide gives it everything and leaves the
    // viewport no width. At the full 120, the border leaves 104 px: 14 for the meter, 4 for the
    // gap and 86 for the fader.
    auto master = area.removeFromRight (juce::jmin (masterWidth, area.getWidth())).reduced (8);
    masterLabel.setBounds (master.removeFromTop (20));
    master.removeFromTop (4);
    const auto meterArea = master.removeFromRight (juce::jmin (14, master.getWidth()));
    // The meter ends 22 px above the fader's lower edge, beside the track and not beside the 18 px
    // value box.
    masterMeter.setBounds (meterArea.withHeight (juce::jmax (0, meterArea.getHeight() - 22)));
    master.removeFromRight (4);
    masterFader.setBounds (master);

    viewport.setBounds (area);
    layoutStrips();
}

void MixConsole::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundBase);
    g.setColour (theme::borderStrong);
    g.fillRect (0, 0, getWidth(), 1);
    // The same limit as in resized(), so the background matches the master section on a narrow
    // console too.
    const auto masterArea = juce::jmin (masterWidth, getWidth());
    g.setColour (theme::backgroundElevated);
    g.fillRect (getWidth() - masterArea, 0, masterArea, getHeight());
}

void MixConsole::timerCallback()
{
    const auto levels = mixerService.getMasterLevels();
    masterMeter.setLevels (levels.left, levels.right);
    // One look at whether the console shows for all strips: the window system answers it
    // with a round trip to the X server.
    if (!strips.empty() && isShowing())
        for (auto& strip : strips)
            strip->poll();
}

void MixConsole::tracksChanged()
{
    rebuildStrips();
    closeOrphanedPluginWindows();
}

void MixConsole::contentChanged() { refreshStrips(); }
void MixConsole::mixerChanged() { refreshStrips(); }
void MixConsole::sendsChanged() { refreshStrips(); }

void MixConsole::insertsChanged()
{
    refreshStrips();
    closeOrphanedPluginWindows();
}

// Leaves the strips alone and closes every window without checking which items still exist.
void MixConsole::projectChanged() { closeAllPluginWindows(); }

void MixConsole::closeAllPluginWindows()
{
    for (const auto& entry : pluginWindows)
        pluginWindowPlaces.remember (*entry.second);
    pluginWindows.clear();
}

PluginWindow* MixConsole::findPluginWindow (const juce::String& itemId) const
{
    const auto found = pluginWindows.find (itemId);
    return found == pluginWindows.end() ? nullptr : found->second.get();
}

// Keeps at most one window per id: an open one is raised, and only otherwise is an editor created.
void MixConsole::openInsertEditor (const juce::String& itemId)
{
    if (auto* open = findPluginWindow (itemId))
    {
        bringToFront (*open);
        return;
    }

    // On failure the message is logged and handed on, and no map entry is made, so the next call
    // tries again.
    auto editor = pluginService.createEditor (itemId);
    if (!editor)
    {
        const auto message = juce::String::fromUTF8 (editor.error().message.c_str());
        juce::Logger::writeToLog ("Plugin-Fenster: " + message);
        if (onError)
            onError (message);
        return;
    }

    // Read before the editor is moved into the window. The place is looked up by this name, so two
    // inserts of the same plug-in name ask for the same place.
    const auto title = (*editor)->getAudioProcessor()->getName();
    auto window =
        std::make_unique<PluginWindow> (title, std::move (*editor), pluginWindowOwner ? pluginWindowOwner() : nullptr,
                                        pluginWindowPlaces.findPlace (title));
    window->onUnusedKey = [this] (const juce::KeyPress& key) { return onPluginWindowKey && onPluginWindowKey (key); };
    // The id is captured by value because the handler outlives this call. It looks the entry up
    // again and does nothing if it has already gone.
    window->onClose = [this, itemId]
    {
        // the window goes with its entry: take it out first, touch nothing of it afterwards
        const auto found = pluginWindows.find (itemId);
        if (found == pluginWindows.end())
            return;
        auto closing = std::move (found->second);
        pluginWindows.erase (found);
        pluginWindowPlaces.remember (*closing);
        // Destroys the window and with it this handler and its captures, so it has to stay the
        // last statement.
        closing.reset();
    };
    pluginWindows[itemId] = std::move (window);
}

void MixConsole::closeOrphanedPluginWindows()
{
    std::set<juce::String> live;
    // Goes through the audio tracks, not only the visible ones the strips use, so hiding a track
    // does not by itself close its plug-in windows.
    for (auto* track : trackService.getAudioTracks())
    {
        for (const auto& insert : pluginService.getInserts (*track))
            live.insert (insert.id);
        if (const auto instrument = pluginService.getInstrument (*track))
            live.insert (instrument->id);
    }
    // The place is remembered inside the test, while the window still exists; erase_if destroys it
    // once the test answers true.
    std::erase_if (pluginWindows,
                   [this, &live] (const auto& entry)
                   {
                       if (live.count (entry.first) != 0)
                           return false;
                       pluginWindowPlaces.remember (*entry.second);
                       return true;
                   });
}
} // namespace nq::ui
