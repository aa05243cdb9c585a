// Copying, cutting, pasting, duplicating and moving groups of clips across tracks.
#include "nq/services/clips/ClipService.h"

#include "nq/services/mixing/BakeLock.h"
#include "nq/services/plugins/PluginStates.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"
#include "nq/services/tracks/TrackProperties.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/TrackUtilities.h"

#include <limits>

namespace nq::services
{
namespace
{
// A track takes either MIDI or audio, not both: an external MIDI track or one with a synth takes
// MIDI clips, any other takes audio clips.
bool takesMidi (te::AudioTrack& track)
{
    return (bool)track.state.getProperty (trackProperties::externalMidi, false) || trackHasSynth (track);
}

// Gives an error in both cases; the flag only picks the text for the kind of clip that was
// refused.
core::Result<void> kindMismatch (bool isMidi)
{
    return isMidi ? serviceError (core::ErrorCode::invalidRequest, "MIDI clips only fit on instrument tracks.")
                  : serviceError (core::ErrorCode::invalidRequest, "Audio clips only fit on audio tracks.");
}
} // namespace

bool ClipService::clipFitsTrack (const te::Clip& clip, te::AudioTrack& track)
{
    return clip.isMidi() == takesMidi (track);
}

// The same rule as clipFitsTrack(), for a clipboard entry that exists only as a state and not yet
// as a clip.
bool ClipService::clipStateFitsTrack (const juce::ValueTree& clipState, te::AudioTrack& track)
{
    return clipState.hasType (te::IDs::MIDICLIP) == takesMidi (track);
}

// Turns clips into copies whose start and track count from the earliest start and the topmost
// track of the group. Clips at 4.0 on track 2 and at 6.5 on track 3 become the entries 0.0 / 0 and
// 2.5 / 1. The smallest offsets are therefore 0, which insertEntries() relies on.
juce::Array<ClipboardEntry> ClipService::makeEntries (const Ids& ids) const
{
    juce::Array<ClipboardEntry> entries;
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return entries;

    const auto tracks = te::getAudioTracks (*edit);
    double earliest = std::numeric_limits<double>::max();
    int topmost = std::numeric_limits<int>::max();
    for (const auto& id : ids)
    {
        auto* clip = findClip (id);
        const int position =
            clip != nullptr ? tracks.indexOf (dynamic_cast<te::AudioTrack*> (clip->getClipTrack())) : -1;
        // Skips ids that find no clip and clips that are on no audio track, so the result can be
        // shorter than ids or empty.
        if (position < 0)
            continue;
        // A ValueTree shares its data when copied, so createCopy() is needed to keep the entry
        // unchanged when the clip is edited or deleted later.
        entries.add ({ clip->state.createCopy(), clip->getStart(), position });
        earliest = std::min (earliest, clip->getStart());
        topmost = std::min (topmost, position);
    }
    // A second pass, because the smallest values are known only after all clips have been seen.
    for (auto& entry : entries)
    {
        entry.start -= earliest;
        entry.trackOffset -= topmost;
    }
    return entries;
}

core::Result<void> ClipService::copyClips (const Ids& ids)
{
    auto entries = makeEntries (ids);
    // The clipboard is replaced only when there is something to copy; a failed copy keeps its
    // former content.
    if (entries.isEmpty())
        return serviceError (core::ErrorCode::invalidRequest, "No clips selected.");
    clipboard = std::move (entries);
    return {};
}

core::Result<void> ClipService::cutClips (const Ids& ids)
{
    if (auto unlocked = checkUnlocked (ids); !unlocked)
        return unlocked;
    // Copied before anything is removed, so when the copy fails no clip is lost and no undo step
    // is opened.
    if (auto copied = copyClips (ids); !copied)
        return copied;
    project.beginUndoStep (TRANS ("Cut clips"));
    for (const auto& id : ids)
        if (auto* clip = findClip (id))
            clip->removeFromParent();
    return {};
}

core::Result<ClipService::Ids> ClipService::pasteClips (te::AudioTrack& target, double time)
{
    // Checks the target track only; insertEntries() checks each track that an entry lands on.
    if (auto unlocked = bakeLock::checkClipsUnlocked (target); !unlocked)
        return std::unexpected (unlocked.error());
    if (clipboard.isEmpty())
        return serviceError (core::ErrorCode::invalidRequest, "The clipboard is empty.");
    project.beginUndoStep (TRANS ("Paste clips"));
    // The comparison sends negative times and NaN to 0.
    return insertEntries (clipboard, target, time > 0.0 ? time : 0.0);
}

// Works on entries of its own and leaves the clipboard alone. The copies start together at the
// latest end of the group: clips at 1 to 3 and 2 to 5 are repeated at 5 to 7 and 6 to 9, so their
// spacing holds and they do not overlap the originals.
core::Result<ClipService::Ids> ClipService::duplicateClips (const Ids& ids)
{
    if (auto unlocked = checkUnlocked (ids); !unlocked)
        return std::unexpected (unlocked.error());
    const auto entries = makeEntries (ids);
    auto* edit = project.getEdit();
    if (entries.isEmpty() || edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No clips selected.");

    const auto tracks = te::getAudioTracks (*edit);
    double latestEnd = 0.0;
    int topmost = -1;
    for (const auto& id : ids)
        if (auto* clip = findClip (id))
        {
            latestEnd = std::max (latestEnd, clip->getEnd());
            const int position = tracks.indexOf (dynamic_cast<te::AudioTrack*> (clip->getClipTrack()));
            // The topmost track of the group becomes the target, so with the track offsets of
            // makeEntries() each copy lands on the track of its original.
            if (position >= 0 && (topmost < 0 || position < topmost))
                topmost = position;
        }
    if (topmost < 0)
        return serviceError (core::ErrorCode::failed, "The clip is not on any track.");

    project.beginUndoStep (TRANS ("Duplicate clips"));
    return insertEntries (entries, *tracks[topmost], latestEnd);
}

core::Result<ClipService::Ids> ClipService::insertEntries (const juce::Array<ClipboardEntry>& entries,
                                                           te::AudioTrack& target, double time)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    const auto tracks = te::getAudioTracks (*edit);
    const int targetPosition = tracks.indexOf (&target);
    if (targetPosition < 0)
        return serviceError (core::ErrorCode::invalidRequest, "Target track does not exist.");

    // Every entry is checked before the first one is inserted, so a refusal changes nothing.
    for (const auto& entry : entries)
    {
        const int position = targetPosition + entry.trackOffset;
        // Only the upper end needs a check, as track offsets are never negative. With five tracks
        // and the fourth as target (position 3), an entry with offset 2 asks for position 5 and is
        // refused.
        if (position >= tracks.size())
            return serviceError (core::ErrorCode::invalidRequest,
                                 "There are not enough tracks below the target track for the copy.");
        auto& destination = *tracks[position];
        if (bakeLock::areClipsLocked (destination))
            return std::unexpected (bakeLock::lockedError (destination));
        // kindMismatch() always holds an error, so the inner condition is met each time; it serves
        // to pass the error on in this method's own result type.
        if (!clipStateFitsTrack (entry.state, destination))
            if (auto refused = kindMismatch (entry.state.hasType (te::IDs::MIDICLIP)); !refused)
                return std::unexpected (refused.error());
    }

    Ids ids;
    for (const auto& entry : entries)
    {
        // A fresh copy per insertion, because remapIDs() changes the tree it is given. The
        // clipboard keeps its entry and can be pasted again, and each paste gets ids of its own,
        // which findClip() needs to tell the clips apart.
        auto copy = entry.state.createCopy();
        te::EditItemID::remapIDs (copy, nullptr, *edit);
        const double start = time + entry.start;
        const double length = copy[te::IDs::length];
        // Start and end are built anew from the paste time; length and offset come from the copied
        // state, so the clip shows the same part of its content.
        const te::ClipPosition position { { start, start + length }, (double)copy[te::IDs::offset] };
        const auto type = copy.hasType (te::IDs::MIDICLIP) ? te::ClipType::midi : te::ClipType::wave;
        auto* clip = tracks[targetPosition + entry.trackOffset]->insertClipWithState (
            copy, copy[te::IDs::name].toString(), type, position, false, false);
        if (clip == nullptr)
            return serviceError (core::ErrorCode::failed, "Could not paste the clip.");
        ids.add (clip->itemID.toString());
    }
    return ids;
}

// Plans first and moves afterwards: every clip's destination is checked for existence, bake lock
// and kind before the first clip changes, so one refusal leaves the whole group where it was.
// checkUnlocked() covers the tracks the clips come from, the loop the tracks they go to.
core::Result<void> ClipService::moveClips (const Ids& ids, double timeDelta, int trackOffset)
{
    if (auto unlocked = checkUnlocked (ids); !unlocked)
        return unlocked;
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    struct Planned
    {
        te::Clip* clip;
        te::AudioTrack* destination;
    };
    juce::Array<Planned> plan;
    const auto tracks = te::getAudioTracks (*edit);
    double earliest = std::numeric_limits<double>::max();

    for (const auto& id : ids)
    {
        auto* clip = findClip (id);
        if (clip == nullptr)
            continue;
        auto* own = dynamic_cast<te::AudioTrack*> (clip->getClipTrack());
        const int position = tracks.indexOf (own);
        if (position < 0)
            return serviceError (core::ErrorCode::failed, "The clip is not on any track.");
        const int destinationPosition = position + trackOffset;
        if (destinationPosition < 0 || destinationPosition >= tracks.size())
            return serviceError (core::ErrorCode::invalidRequest, "There is no track there.");
        auto* destination = tracks[destinationPosition];
        if (bakeLock::areClipsLocked (*destination))
            return std::unexpected (bakeLock::lockedError (*destination));
        // A clip that stays on its own track is not checked for kind, so it can be moved in time
        // whatever the track now takes.
        if (destination != own && !clipFitsTrack (*clip, *destination))
            return kindMismatch (clip->isMidi());
        plan.add ({ clip, destination });
        earliest = std::min (earliest, clip->getStart());
    }

    // No clip found counts as success and opens no undo step.
    if (plan.isEmpty())
        return {};

    // One delta for the whole group, limited so that the earliest clip stops at 0 and the spacing
    // holds. With clips at 1.5 and 4 and a delta of -2, both move by -1.5 and end up at 0 and 2.5.
    // A delta that is not finite counts as 0.
    const double delta = std::max (std::isfinite (timeDelta) ? timeDelta : 0.0, -earliest);
    project.beginUndoStep (trackOffset != 0 ? TRANS ("Move clips to another track") : TRANS ("Move clips"));
    for (auto& planned : plan)
    {
        if (planned.destination != planned.clip->getClipTrack())
            planned.clip->moveTo (*planned.destination);
        planned.clip->setStart (planned.clip->getStart() + delta, false, true);
    }
    return {};
}
} // namespace nq::services
