#include "nq/services/midi/MidiClipLookup.h"

#include "nq/services/ServiceError.h"
#include "nq/services/mixing/BakeLock.h"
#include "nq/services/project/ProjectService.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/TrackUtilities.h"

namespace nq::services::midiClipLookup
{
te::MidiClip* find (ProjectService& project, const juce::String& clipId)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return nullptr;
    return dynamic_cast<te::MidiClip*> (te::findClipForID (*edit, te::EditItemID::fromString (clipId)));
}

core::Result<void> checkUnlocked (const te::MidiClip& clip)
{
    if (auto* track = dynamic_cast<te::AudioTrack*> (clip.getClipTrack()))
        return bakeLock::checkClipsUnlocked (*track);
    return {};
}

core::Result<te::MidiClip*> editable (ProjectService& project, const juce::String& clipId)
{
    auto* clip = find (project, clipId);
    if (clip == nullptr)
        return serviceError (core::ErrorCode::notFound, "MIDI clip not found.");
    if (auto unlocked = checkUnlocked (*clip); !unlocked)
        return std::unexpected (unlocked.error());
    return clip;
}
} // namespace nq::services::midiClipLookup
