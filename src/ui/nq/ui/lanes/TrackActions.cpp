/*
 * Carries out the track commands of the menus and the tool bar: it creates tracks, hides and shows
 * them, and opens the pop-ups that lead there. The functions keep no state; they read the current
 * lists from the services handed in and pass the change on. performTrackMenuItem() takes a menu
 * id, while the pop-up functions act in a callback once the user has chosen. Ids of list entries
 * are positions, so the code that builds a menu and the code that reads its id must go by the same
 * list order. Failed creations end in the error sink.
 */
#include "nq/ui/lanes/TrackActions.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/services/content/ContentService.h"
#include "nq/services/midi/ExternalMidiService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/mixing/RackService.h"
#include "nq/services/tracks/SamplerService.h"
#include "nq/services/mixing/SendService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/arrange/ArrangeView.h"
#include "nq/ui/window/FileChooserSeam.h"
#include "nq/ui/window/MenuSeam.h"
#include "nq/ui/plugins/PluginMenu.h"

namespace nq::ui
{
namespace
{
using plugins::i18n::numbered;

// Audio, group, MIDI and instrument names share this count, so with three tracks in the list the
// next group is "Group 4" even if it is the first group.
int audioTrackCount (UiServices& services) { return services.trackService.getAudioTracks().size(); }

// Silent on success, and also when no sink was given. The template lets one helper take results
// with different values, since only the error is read.
template <typename T>
void report (const core::Result<T>& result, const ErrorSink& showError)
{
    if (!result && showError)
        showError (juce::String::fromUTF8 (result.error().message.c_str()));
}

// The name is made before the track exists, so the new track is not part of the count.
void createInstrument (UiServices& services, const services::PluginInfo& plugin, const ErrorSink& showError)
{
    report (services.trackService.createInstrumentTrack (nextInstrumentTrackName (services, plugin.name),
                                                         plugin.identifier),
            showError);
}

// Null stands for no selected track; then nothing happens.
void hideTrack (UiServices& services, te::AudioTrack* track)
{
    if (track != nullptr)
        services.trackService.setHidden (*track, true);
}

// The callback holds its own copy of showError, because the chooser may answer after the caller's
// reference has gone.
void addSamplerTrackFromFile (UiServices& services, const ErrorSink& showError)
{
    FileChooserRequest request;
    request.title = TRANS ("Sample for the sampler track");
    request.filePatterns = "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // The services outlive every window; a project closed meanwhile is the service's to report.
    chooseFiles (request,
                 [&services, showError] (juce::Array<juce::File> files)
                 {
                     // The list is empty when the chooser was closed without a file; then no track
                     // is created.
                     if (!files.isEmpty())
                         report (services.samplerService.createSamplerTrack (files.getFirst()), showError);
                 });
}
} // namespace

// Hidden tracks are included. The index of an entry becomes its menu id and later leads back to
// the track, so the order must stay that of getAudioTracks().
std::vector<TrackVisibilityEntry> trackVisibilityEntries (UiServices& services)
{
    std::vector<TrackVisibilityEntry> entries;
    for (auto* track : services.trackService.getAudioTracks())
    {
        const auto info = services.trackService.getTrackInfo (*track);
        entries.push_back ({ info.name, info.hidden });
    }
    return entries;
}

void addTrackVisibilityItems (juce::PopupMenu& menu, const std::vector<TrackVisibilityEntry>& entries)
{
    bool anyHidden = false;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Entry 2 gets the id 4002. The tick means visible and is therefore the inverse of hidden.
        menu.addItem (firstTrackVisibilityId + static_cast<int> (i), entries[i].name, true, !entries[i].hidden);
        anyHidden = anyHidden || entries[i].hidden;
    }
    // The row is disabled and only informs; it has the id -1 because 0 stands for a menu closed
    // without a choice.
    if (entries.empty())
        menu.addItem (-1, TRANS ("No tracks"), false);
    menu.addSeparator();
    menu.addItem (showAllTracksId, TRANS ("Show all"), anyHidden);
}

// The number is the count plus one, not a search for the highest number in use.
juce::String nextAudioTrackName (UiServices& services)
{
    return numbered ("Audio {number}", audioTrackCount (services) + 1);
}

juce::String nextGroupTrackName (UiServices& services)
{
    return numbered ("Group {number}", audioTrackCount (services) + 1);
}

// Counted from the FX tracks alone, so with one of them the next is "FX 2" however many audio
// tracks there are. Folders are counted by themselves in the same way.
juce::String nextFxTrackName (UiServices& services)
{
    return numbered ("FX {number}", services.sendService.getFxTracks().size() + 1);
}

juce::String nextFolderTrackName (UiServices& services)
{
    return numbered ("Folder {number}", services.trackService.getFolders().size() + 1);
}

juce::String nextMidiTrackName (UiServices& services)
{
    return numbered ("MIDI {number}", audioTrackCount (services) + 1);
}

// The number comes from the count of audio tracks and does not say how often this plug-in is in
// use.
juce::String nextInstrumentTrackName (UiServices& services, const juce::String& pluginName)
{
    return pluginName + " " + juce::String (audioTrackCount (services) + 1);
}

void addAudioTrack (UiServices& services, int channels, const ErrorSink& showError)
{
    report (services.trackService.createAudioTrack (nextAudioTrackName (services), channels), showError);
}

void addGroupTrack (UiServices& services, const ErrorSink& showError)
{
    report (services.trackService.createGroupTrack (nextGroupTrackName (services)), showError);
}

void addFxTrack (UiServices& services, const ErrorSink& showError)
{
    report (services.sendService.createFxTrack (nextFxTrackName (services)), showError);
}

void addFolderTrack (UiServices& services, const ErrorSink& showError)
{
    report (services.trackService.createFolderTrack (nextFolderTrackName (services)), showError);
}

// The item ids double as the channel count, 1 for mono and 2 for stereo, so the result goes to
// addAudioTrack() unchanged.
void showAddTrackMenu (UiServices& services, juce::Component& button, ErrorSink showError)
{
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Audio track mono (one input channel)"));
    menu.addItem (2, TRANS ("Audio track stereo (channel pair)"));
    // The callback captures services by copy; mutable lets it pass that copy on as a non-const
    // reference.
    showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&button),
              [services, safeButton = juce::Component::SafePointer (&button), showError] (int result) mutable
              {
                  if (safeButton != nullptr && (result == 1 || result == 2))
                      addAudioTrack (services, result, showError);
              });
}

void showAddInstrumentMenu (UiServices& services, juce::Component& button, ErrorSink showError)
{
    const auto instruments = services.pluginService.getAvailableInstruments();
    showMenu (
        buildPluginMenu (instruments, 1), juce::PopupMenu::Options().withTargetComponent (&button),
        [services, safeButton = juce::Component::SafePointer (&button), instruments, showError] (int result) mutable
        {
            // The first plug-in has the id 1, so result 3 is entry 2 of the captured list. The
            // range test drops 0 and anything past the end.
            if (safeButton != nullptr && result >= 1 && result <= instruments.size())
                createInstrument (services, instruments.getReference (result - 1), showError);
        });
}

void showTrackVisibilityMenu (UiServices& services, juce::Component& button, std::function<void (int)> onChosen)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (TRANS ("Visible tracks (tick = visible)"));
    addTrackVisibilityItems (menu, trackVisibilityEntries (services));
    showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&button),
              [safeButton = juce::Component::SafePointer (&button), onChosen = std::move (onChosen)] (int result)
              {
                  // Drops 0 and the id -1 of the "No tracks" row. The rest, 28 and 4000 upwards,
                  // are ids that performTrackMenuItem() understands.
                  if (safeButton != nullptr && result > 0 && onChosen)
                      onChosen (result);
              });
}

// The id 4002 leads to index 2. The new state is the opposite of what the service reports now, not
// of the tick the menu showed.
void toggleTrackVisibility (UiServices& services, int itemId)
{
    const auto tracks = services.trackService.getAudioTracks();
    const auto index = itemId - firstTrackVisibilityId;
    if (index < 0 || index >= tracks.size())
        return;
    auto& track = *tracks.getUnchecked (index);
    services.trackService.setHidden (track, !services.trackService.getTrackInfo (track).hidden);
}

void showAllTracks (UiServices& services)
{
    for (auto* track : services.trackService.getAudioTracks())
        if (services.trackService.getTrackInfo (*track).hidden)
            services.trackService.setHidden (*track, false);
}

// Tries the fixed ids first, then the ranges: 1000 to 1999 for plug-in instruments, 4000 to 8999
// for visibility, 10000 and above for content instruments. True means that the id was recognised,
// not that the action worked; failures go to showError.
bool performTrackMenuItem (UiServices& services, ArrangeView& arrangeView, int itemId, const ErrorSink& showError)
{
    switch (itemId)
    {
        case 65: addAudioTrack (services, 1, showError); return true;
        case 66: addAudioTrack (services, 2, showError); return true;
        case 67: addGroupTrack (services, showError); return true;
        case 68: addFxTrack (services, showError); return true;
        case 69: addFolderTrack (services, showError); return true;
        case 36:
            report (services.externalMidiService.createMidiTrack (nextMidiTrackName (services)), showError);
            return true;
        case 37: addSamplerTrackFromFile (services, showError); return true;
        // Passes an empty File straight on, where item 37 first lets the user choose one.
        case 38: report (services.samplerService.createSamplerTrack (juce::File()), showError); return true;
        case 27: hideTrack (services, arrangeView.getSelectedTrack()); return true;
        case showAllTracksId: showAllTracks (services); return true;
        default: break;
    }

    if (itemId >= 1000 && itemId < 2000)
    {
        const auto instruments = services.pluginService.getAvailableInstruments();
        // One formula serves both halves of the range: 1003 and 1503 both give index 3, the first
        // for an instrument track, the second for a rack instrument. Each half has room for 500
        // plug-ins.
        const auto index = itemId % 500;
        if (index < instruments.size())
        {
            const auto& plugin = instruments.getReference (index);
            if (itemId < 1500)
                createInstrument (services, plugin, showError);
            else
                report (services.rackService.createRackInstrument (plugin.identifier, plugin.name), showError);
        }
        return true;
    }
    if (itemId >= firstTrackVisibilityId && itemId < 9000)
    {
        toggleTrackVisibility (services, itemId);
        return true;
    }
    if (itemId >= 10000)
    {
        const auto instruments = services.contentService.getInstruments();
        // The difference cannot be negative after the test above, so the cast does not wrap; 10002
        // is entry 2.
        const auto index = static_cast<size_t> (itemId - 10000);
        if (index < instruments.size())
            report (services.samplerService.createTrackFromSfz (instruments[index].file, instruments[index].name),
                    showError);
        return true;
    }
    // Ids between the ranges, such as 2500 or 9500, end here.
    return false;
}
} // namespace nq::ui
