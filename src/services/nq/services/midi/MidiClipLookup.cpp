/*
 * Resolves a clip id in two stages, the lookup in the open edit and then the lock of the clip's
 * track, and hands out a clip for editing when both pass. Readers such as MidiClipService::getClip
 * use the lookup alone, so they also work on locked tracks.
 */
#include "nq/services/midi/MidiClipLookup.h"

#include "nq/services/ServiceError.h"
#include "nq/services/mixing/BakeLock.h"
#include "nq/services/project/ProjectService.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/TrackUtilities.h"

namespace nq::services
{
te::MidiClip* findMidiClip (ProjectService& project, const juce::String& clipId)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return nullptr;
    return dynamic_cast<te::MidiClip*> (te::findClipForID (*edit, te::EditItemID::fromString (clipId)));
}

core::Result<void> checkMidiClipUnlocked (const te::MidiClip& clip)
{
    // A clip whose track is not an audio track has no lock to check and passes.
    if (auto* track = dynamic_cast<te::AudioTrack*> (clip.getClipTrack()))
        return bakeLock::checkClipsUnlocked (*track);
    return {};
}

core::Result<te::MidiClip*> editableMidiClip (ProjectService& project, const juce::String& clipId)
{
    auto* clip = findMidiClip (project, clipId);
    if (clip == nullptr)
        return serviceError (core::ErrorCode::notFound, "MIDI clip not found.");
    if (auto unlocked = checkMidiClipUnlocked (*clip); !unlocked)
        return std::unexpected (unlocked.error());
    return clip;
}
} // namespace nq::services
