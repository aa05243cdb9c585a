/*
 * Plays preview notes by injecting MIDI into a clip's track and remembers each one as a pair of
 * track id and note number. Because ids are kept instead of track pointers, `stopAll` looks each
 * track up again and skips those that have been deleted. A change of project empties the list
 * without sending anything.
 */
#include "nq/services/midi/NotePreviewService.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Clip.h"
#include "nq/te/model/Edit.h"
#include "nq/te/devices/MidiInputDevice.h"
#include "nq/te/model/TrackUtilities.h"

#include <algorithm>

namespace nq::services
{
namespace
{
constexpr int previewChannel = 1;
}

NotePreviewService::NotePreviewService (ProjectService& projectToUse)
    : project (projectToUse), sourceId (te::createUniqueMPESourceID())
{
    project.addListener (this);
}

NotePreviewService::~NotePreviewService()
{
    // Needs the project and the list, so it runs before either goes away.
    stopAll();
    project.removeListener (this);
}

te::AudioTrack* NotePreviewService::findTrackForClip (const juce::String& clipId) const
{
    const auto* edit = project.getEdit();
    if (edit == nullptr)
        return nullptr;
    auto* clip = te::findClipForID (*edit, te::EditItemID::fromString (clipId));
    // A clip on another kind of track also ends up as null here.
    return clip != nullptr ? dynamic_cast<te::AudioTrack*> (clip->getClipTrack()) : nullptr;
}

void NotePreviewService::send (te::AudioTrack& track, const juce::MidiMessage& message)
{
    auto copy = message;
    copy.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    track.injectLiveMidiMessage (copy, sourceId);
}

void NotePreviewService::startNote (const juce::String& clipId, int note, int velocity)
{
    auto* track = findTrackForClip (clipId);
    if (track == nullptr)
        return;

    note = juce::jlimit (0, 127, note);
    // The floor is 1 because MIDI treats a note-on with velocity 0 as a note-off.
    velocity = juce::jlimit (1, 127, velocity);
    const std::pair entry { track->getItemID(), note };

    // The lookup uses the clamped note, so 130 retriggers a sounding 127. Erasing before the new
    // entry is added keeps one entry per pair.
    if (auto it = std::find (sounding.begin(), sounding.end(), entry); it != sounding.end())
    {
        send (*track, juce::MidiMessage::noteOff (previewChannel, note, (juce::uint8)0));
        sounding.erase (it);
    }
    send (*track, juce::MidiMessage::noteOn (previewChannel, note, (juce::uint8)velocity));
    sounding.push_back (entry);
}

void NotePreviewService::stopAll()
{
    if (sounding.empty())
        return;
    if (const auto* edit = project.getEdit())
        for (const auto& [trackId, note] : sounding)
            if (auto* track = te::findAudioTrackForID (*edit, trackId))
                send (*track, juce::MidiMessage::noteOff (previewChannel, note, (juce::uint8)0));
    sounding.clear();
}

// The old project's tracks are gone with it: nothing is left to silence.
void NotePreviewService::projectChanged() { sounding.clear(); }
} // namespace nq::services
