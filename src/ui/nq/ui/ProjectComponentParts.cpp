// The window's actions whose parts live in classes of their own: the tool bar, the transport
// bar, the command table and key bindings, track creation, settings, the undo history, the MIDI
// mappings and the update check. Each forwards to its part; one without its part does nothing.

#include "nq/ui/ProjectComponent.h"

#include "nq/services/TrackService.h"

namespace nq::ui
{
juce::Button* ProjectComponent::toolbarButton (ToolbarButton)
{
    return nullptr;
}

void ProjectComponent::transportCapture() {}
void ProjectComponent::transportStepBars (int) {}
void ProjectComponent::transportJumpToLocator (bool) {}
void ProjectComponent::transportSetLocator (bool) {}
void ProjectComponent::transportTogglePunch() {}
void ProjectComponent::createSamplerTrackFromLibrary (int) {}
void ProjectComponent::chooseLanguage (int) {}
void ProjectComponent::toggleTrackVisibility (int) {}
void ProjectComponent::createRackInstrument (const services::PluginInfo&) {}
void ProjectComponent::createInstrumentTrack (const services::PluginInfo&) {}
void ProjectComponent::performTrackItem (int) {}
void ProjectComponent::showProjectSettings() {}
void ProjectComponent::showAudioSettings() {}
void ProjectComponent::showPluginManager() {}
void ProjectComponent::showUndoHistory() {}
void ProjectComponent::showMidiMappings() {}
void ProjectComponent::insertMidiClipAtCursor() {}
void ProjectComponent::checkForUpdates (bool) {}
void ProjectComponent::openWebsitePage (const juce::String&) {}
void ProjectComponent::showAbout() {}
juce::Component* ProjectComponent::newMenuTarget() { return nullptr; }
juce::Component* ProjectComponent::recentMenuTarget() { return nullptr; }

void ProjectComponent::showAllTracks()
{
    auto& tracks = services.trackService;
    for (auto* track : tracks.getAudioTracks())
        if (tracks.getTrackInfo (*track).hidden)
            tracks.setHidden (*track, false);
}
} // namespace nq::ui
