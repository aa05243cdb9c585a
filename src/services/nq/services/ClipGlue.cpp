// Gluing clips of one track into one clip.
#include "nq/services/ClipService.h"

#include "nq/services/ProjectService.h"
#include "nq/services/ServiceError.h"

#include <nq/te/AudioTrack.h>
#include <nq/te/Edit.h>
#include <nq/te/MidiClip.h>

#include <set>

namespace nq::services
{
core::Result<juce::String> ClipService::mergeClips (const Ids& ids)
{
    if (auto unlocked = checkUnlocked (ids); !unlocked)
        return std::unexpected (unlocked.error());
    if (!project.hasProject())
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    juce::Array<te::Clip*> found;
    for (const auto& id : ids)
        if (auto* clip = findClip (id))
            found.addIfNotAlreadyThere (clip);
    if (found.size() < 2)
        return serviceError (core::ErrorCode::invalidRequest, "Select at least two clips to glue.");

    auto* track = dynamic_cast<te::AudioTrack*> (found.getFirst()->getClipTrack());
    if (track == nullptr)
        return serviceError (core::ErrorCode::failed, "The clip is not on any track.");
    const bool midi = found.getFirst()->isMidi();
    for (auto* clip : found)
    {
        if (clip->getClipTrack() != track)
            return serviceError (core::ErrorCode::invalidRequest, "Only clips on the same track can be glued.");
        if (clip->isMidi() != midi)
            return serviceError (core::ErrorCode::invalidRequest, "Audio and MIDI clips cannot be joined.");
    }
    std::stable_sort (found.begin(), found.end(), [] (auto* a, auto* b)
                      { return a->getStart() < b->getStart(); });

    if (!midi)
    {
        if (project.getProjectFolder() == juce::File())
            return serviceError (core::ErrorCode::invalidRequest, "Gluing needs a saved project.");
        // Rendering the clips into one file needs the engine's offline renderer.
        return serviceError (core::ErrorCode::notAvailable, "Gluing audio clips is not available in this version.");
    }

    project.beginUndoStep (TRANS ("Glue MIDI clips"));
    std::set<juce::String> before;
    for (auto* clip : track->getClips())
        before.insert (clip->itemID.toString());

    juce::Array<te::MidiClip*> midiClips;
    for (auto* clip : found)
        midiClips.add (static_cast<te::MidiClip*> (clip));
    if (auto merged = te::mergeMidiClips (midiClips, nullptr); merged.failed())
        return core::fail (core::ErrorCode::failed, merged.getErrorMessage().toStdString());

    const auto after = track->getClips();
    for (int i = after.size(); --i >= 0;)
        if (before.count (after[i]->itemID.toString()) == 0)
            return after[i]->itemID.toString();
    return serviceError (core::ErrorCode::failed, "Glued clip not found.");
}
} // namespace nq::services
