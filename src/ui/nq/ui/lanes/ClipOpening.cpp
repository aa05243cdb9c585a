/*
 * Carries out bake and MIDI clip commands that need several services and editors at once. Opening
 * a clip picks the editor by the clip's track, and inserting a clip ends in that same opening
 * path. Failed bakes and failed inserts reach the user as text through the ErrorSink passed in; no
 * state is kept between calls.
 */
#include "nq/ui/lanes/ClipOpening.h"

#include "nq/services/mixing/BakeService.h"
#include "nq/services/midi/DrumMapService.h"
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/ui/arrange/ArrangeView.h"
#include "nq/ui/editors/DrumEditor.h"
#include "nq/ui/editors/KeyEditor.h"
#include "nq/ui/editors/ListEditor.h"

namespace nq::ui
{
namespace
{
void showFailure (const core::Error& error, const ErrorSink& showError)
{
    if (showError)
        showError (juce::String::fromUTF8 (error.message.c_str()));
}
} // namespace

void performBake (UiServices& services, te::AudioTrack* track, BakeAction action, int insertCount,
                  const ErrorSink& showError)
{
    if (track == nullptr)
        return;
    core::Result<void> result;
    switch (action)
    {
        case BakeAction::bakeTrack: result = services.bakeService.bakeTrack (*track); break;
        case BakeAction::bakeInserts: result = services.bakeService.bakeInserts (*track, insertCount); break;
        case BakeAction::unbake: result = services.bakeService.unbake (*track); break;
        // A number outside the three actions ends here without a message.
        default: return;
    }
    // the user stopped the render: nothing to tell
    if (!result && result.error().code != core::ErrorCode::cancelled)
        showFailure (result.error(), showError);
}

void openMidiClip (UiServices& services, MidiEditors& editors, const juce::String& clipId)
{
    // Set ahead of the drum map check, so the list editor follows on both paths.
    editors.listEditor.setClip (clipId);
    // The order of the two tests matters: the clip is dereferenced only once the lookup has
    // succeeded. An unknown clip falls through to the key editor.
    if (const auto clip = services.midiClipService.getClip (clipId);
        clip && services.drumMapService.getMapForTrack (clip->trackId).has_value())
    {
        // The editor gets its clip before its tab is brought to the front.
        editors.drumEditor.setClip (clipId);
        if (editors.showLowerZoneTab)
            editors.showLowerZoneTab (drumEditorTab);
        return;
    }
    editors.keyEditor.setClip (clipId);
    if (editors.showLowerZoneTab)
        editors.showLowerZoneTab (keyEditorTab);
}

void followSelectedMidiClip (UiServices& services, ListEditor& listEditor, const juce::StringArray& selectedClipIds)
{
    // A clip already shown is not set again, and an empty or multiple selection leaves the list
    // editor as it is.
    if (selectedClipIds.size() != 1 || selectedClipIds[0] == listEditor.getClipId())
        return;
    // An id the MIDI clip service does not find changes nothing in the list editor.
    if (services.midiClipService.getClip (selectedClipIds[0]))
        listEditor.setClip (selectedClipIds[0]);
}

void insertMidiClipAtCursor (UiServices& services, ArrangeView& arrangeView, MidiEditors& editors,
                             const ErrorSink& showError)
{
    auto* track = arrangeView.getSelectedTrack();
    // The audio kind is only a placeholder for "no track", so that getTrackInfo is not called
    // through a null pointer; the check below refuses both cases with one message.
    const auto kind = track != nullptr ? services.trackService.getTrackInfo (*track).kind : services::TrackKind::audio;
    if (track == nullptr || (kind != services::TrackKind::instrument && kind != services::TrackKind::externalMidi))
    {
        if (showError)
            showError (TRANS ("Please select an instrument or MIDI track first."));
        return;
    }
    const auto start = services.transportService.getPositionSeconds();
    // The bar length is asked for at the play position, so the new clip is as long as a bar is
    // there.
    const auto length = services.timelineService.barLengthSeconds (start);
    const auto created = services.midiClipService.createEmptyClip (*track, start, length);
    if (!created)
    {
        showFailure (created.error(), showError);
        return;
    }
    openMidiClip (services, editors, *created);
}
} // namespace nq::ui
