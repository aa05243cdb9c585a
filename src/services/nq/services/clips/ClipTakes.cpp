// Takes of a clip: listing, choosing, comping a range, unpacking and cleaning up.
#include "nq/services/clips/ClipService.h"

#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"

#include "nq/te/model/ClipTrack.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/WaveAudioClip.h"

namespace nq::services
{
namespace
{
constexpr double compOverlap = 0.01; // seconds a comped part overlaps its neighbours

// Drops everything up to the first ". ", so "2. Verse" gives "Verse" and "3. Mr. X" gives "Mr. X".
// A description without that separator gives an empty name.
juce::String takeName (const juce::String& description)
{
    return description.contains (". ") ? description.fromFirstOccurrenceOf (". ", false, false) : juce::String();
}

// Take indices count from 0, so with three takes 0 to 2 pass and -1 and 3 fail.
bool takeExists (const te::Clip& clip, int index) { return index >= 0 && index < clip.getNumTakes (true); }
} // namespace

core::Result<void> ClipService::setShowingTakes (const juce::String& id, bool show)
{
    auto* clip = findClip (id);
    if (clip == nullptr)
        return serviceError (core::ErrorCode::notFound, "Clip not found.");
    clip->setShowingTakes (show);
    clip->changed();
    return {};
}

// An unknown id gives an empty list, not an error.
juce::Array<TakeInfo> ClipService::getTakes (const juce::String& id) const
{
    juce::Array<TakeInfo> takes;
    if (auto* clip = findClip (id))
    {
        const auto descriptions = clip->getTakeDescriptions();
        const int current = clip->getCurrentTake();
        for (int i = 0; i < descriptions.size(); ++i)
            takes.add ({ i, takeName (descriptions[i]), i == current });
    }
    return takes;
}

core::Result<void> ClipService::setCurrentTake (const juce::String& id, int takeIndex)
{
    if (auto unlocked = checkUnlocked ({ id }); !unlocked)
        return unlocked;
    auto* clip = findClip (id);
    if (clip == nullptr)
        return serviceError (core::ErrorCode::notFound, "Clip not found.");
    if (!takeExists (*clip, takeIndex))
        return serviceError (core::ErrorCode::invalidRequest, "Take does not exist.");
    project.beginUndoStep (TRANS ("Select take"));
    clip->setCurrentTake (takeIndex);
    return {};
}

// Isolates the range as a clip of its own by splitting at its end and then at its start, and
// switches only that part to the take. The checks come first, so a bad id, take or range changes
// nothing.
core::Result<juce::String> ClipService::useTakeForRange (const juce::String& id, int takeIndex, double start,
                                                         double end)
{
    if (auto unlocked = checkUnlocked ({ id }); !unlocked)
        return std::unexpected (unlocked.error());
    auto* clip = findClip (id);
    if (clip == nullptr)
        return serviceError (core::ErrorCode::notFound, "Clip not found.");
    if (!takeExists (*clip, takeIndex))
        return serviceError (core::ErrorCode::invalidRequest, "Take does not exist.");
    auto* track = clip->getClipTrack();
    if (track == nullptr)
        return serviceError (core::ErrorCode::failed, "The clip is not on any track.");

    // The range is clamped to the clip: for a clip at 2..10 s, a range of 0..5 s becomes 2..5 s. A
    // range wholly outside ends up with s not below e and is refused.
    const double s = std::max (clip->getStart(), start);
    const double e = std::min (clip->getEnd(), end);
    if (!(s < e))
        return serviceError (core::ErrorCode::invalidRequest, "The range is not inside the clip.");

    project.beginUndoStep (TRANS ("Take for range"));
    // Remembered before the split, since afterwards the clip itself ends at e and the comparison
    // would no longer tell whether a right-hand part exists.
    const bool splitAtEnd = clip->getEnd() > e;
    if (splitAtEnd)
        track->splitClip (*clip, e);

    auto* middle = clip;
    // When the range begins at the clip's start there is nothing to split off, and the clip itself
    // becomes the middle part.
    if (s > clip->getStart())
    {
        middle = track->splitClip (*clip, s);
        if (middle == nullptr)
            return serviceError (core::ErrorCode::failed, "Could not split the clip.");
        middle->setCurrentTake (takeIndex);
        // The start moves 10 ms earlier only if the clip has at least that much material before
        // its current start. For a range of 4..6 s inside a longer clip, the middle part then runs
        // from 3.99 s to 6.01 s.
        if (middle->getOffset() >= compOverlap)
            middle->setStart (middle->getStart() - compOverlap, true, false);
    }
    else
    {
        middle->setCurrentTake (takeIndex);
    }

    // Only needed when a part follows; otherwise the clip keeps its original end.
    if (splitAtEnd)
        middle->setEnd (middle->getEnd() + compOverlap, true);
    // After a split at the start this is the id of the new clip, not the one passed in, so callers
    // must go on with the returned id.
    return middle->itemID.toString();
}

core::Result<void> ClipService::unpackTakes (const juce::String& id)
{
    if (auto unlocked = checkUnlocked ({ id }); !unlocked)
        return unlocked;
    auto* clip = findClip (id);
    if (clip == nullptr)
        return serviceError (core::ErrorCode::notFound, "Clip not found.");
    if (clip->getNumTakes (true) <= 1)
        return serviceError (core::ErrorCode::invalidRequest, "The clip has no takes.");

    project.beginUndoStep (TRANS ("Distribute takes"));
    // The returned managers are not used; the calls are made for their effect before the takes are
    // unpacked.
    if (auto* wave = dynamic_cast<te::WaveAudioClip*> (clip))
        wave->getCompManager();
    else if (auto* midi = dynamic_cast<te::MidiClip*> (clip))
        midi->getCompManager();
    clip->unpackTakes (false);
    return {};
}

core::Result<void> ClipService::deleteUnusedTakes (const juce::String& id)
{
    if (auto unlocked = checkUnlocked ({ id }); !unlocked)
        return unlocked;
    // A missing clip also fails this cast, so it gets the same error as a clip that is not audio.
    auto* wave = dynamic_cast<te::WaveAudioClip*> (findClip (id));
    if (wave == nullptr)
        return serviceError (core::ErrorCode::invalidRequest,
                             "Deleting unused takes is only available for audio clips.");
    project.beginUndoStep (TRANS ("Clean up takes"));
    wave->deleteAllUnusedTakes (false);
    return {};
}
} // namespace nq::services
