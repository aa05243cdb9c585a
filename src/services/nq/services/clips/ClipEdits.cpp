// Finding clips, the bake-lock check and the edits of single clips and groups of clips.
#include "nq/services/clips/ClipService.h"

#include "nq/services/mixing/BakeLock.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"

#include "nq/files/FileWrite.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/WaveAudioClip.h"

#include <cmath>

namespace nq::services
{
namespace
{
// stretchClip() refuses a shorter length, while trimClip() moves the end to keep this much.
constexpr double shortestClip = 0.01; // seconds
// Edges closer than this count as unmoved in trimClip(), so rounding alone opens no undo step.
constexpr double sameEdgeEpsilon = 1e-6; // seconds

// Only a disabled mode is replaced; a mode already chosen for the clip is kept.
void ensureStretchMode (te::AudioClipBase& clip)
{
    if (clip.getTimeStretchMode() == te::TimeStretcher::disabled)
        clip.setTimeStretchMode (te::TimeStretcher::signalsmithDefault);
}

core::Result<void> clipNotFound() { return serviceError (core::ErrorCode::notFound, "Clip not found."); }
} // namespace

ClipService::ClipService (ProjectService& projectToUse) : project (projectToUse) {}

// Null without an open edit as well as for an unknown id. Clips are looked up by id in each
// method, and group edits skip the ids that find nothing.
te::Clip* ClipService::findClip (const juce::String& id) const
{
    auto* edit = project.getEdit();
    return edit != nullptr ? te::findClipForID (*edit, te::EditItemID::fromString (id)) : nullptr;
}

// setFades() and setGainDb() open no undo step of their own. A caller can open one here and let a
// row of such changes fall into it.
void ClipService::beginChange (const juce::String& undoStepName) { project.beginUndoStep (undoStepName); }

// The first locked track refuses the whole group, and callers ask before they change anything, so
// a group is not edited in part. Ids without a clip and clips on no audio track pass; the methods
// deal with those themselves.
core::Result<void> ClipService::checkUnlocked (const Ids& ids) const
{
    for (const auto& id : ids)
        if (auto* clip = findClip (id))
            if (auto* track = dynamic_cast<te::AudioTrack*> (clip->getClipTrack()))
                if (auto unlocked = bakeLock::checkClipsUnlocked (*track); !unlocked)
                    return unlocked;
    return {};
}

// Gives the file that clips should refer to, which is not always the one passed in: a file from
// outside the project folder is copied into "Audio", and the copy is returned. In each successful
// case the returned file is the one registered with the project.
core::Result<juce::File> ClipService::ensureInProject (const juce::File& file)
{
    const auto folder = project.hasProject() ? project.getProjectFolder() : juce::File();
    // Without a project folder there is nowhere to copy to, and a file inside the folder is
    // already in place; both are used where they are.
    if (folder == juce::File() || file.isAChildOf (folder))
    {
        project.registerProjectFile (file);
        return file;
    }

    const auto audioFolder = folder.getChildFile ("Audio");
    audioFolder.createDirectory();
    // Keeps existing files: when "kick.wav" is taken, the copy becomes "kick2.wav".
    const auto target = audioFolder.getChildFile (file.getFileName()).getNonexistentSibling (false);
    if (auto copied = files::copyFile (file, target); !copied)
        return serviceError (core::ErrorCode::fileAccess, "Could not copy the file into the project: {path}",
                             { { "path", file.getFullPathName() } }, copied.error());
    project.registerProjectFile (target);
    return target;
}

ClipService::Ids ClipService::getClipsInRange (const juce::Array<te::AudioTrack*>& tracks, double start,
                                               double end) const
{
    Ids ids;
    for (auto* track : tracks)
        for (auto* clip : track->getClips())
            if (clip->getEnd() > start && clip->getStart() < end)
                ids.add (clip->itemID.toString());
    return ids;
}

core::Result<void> ClipService::deleteClips (const Ids& ids)
{
    if (auto unlocked = checkUnlocked (ids); !unlocked)
        return unlocked;
    project.beginUndoStep (TRANS ("Delete clips"));
    for (const auto& id : ids)
        if (auto* clip = findClip (id))
            clip->removeFromParent();
    return {};
}

core::Result<void> ClipService::setPitch (const Ids& ids, float semitones)
{
    if (auto unlocked = checkUnlocked (ids); !unlocked)
        return unlocked;
    project.beginUndoStep (TRANS ("Pitch"));

    // Limited to two octaves either way; a value that is not finite means no pitch change.
    const float limited = std::isfinite (semitones) ? juce::jlimit (-24.0f, 24.0f, semitones) : 0.0f;
    bool anyAudio = false;
    for (const auto& id : ids)
        if (auto* clip = dynamic_cast<te::AudioClipBase*> (findClip (id)))
        {
            ensureStretchMode (*clip);
            clip->setPitchChange (limited);
            anyAudio = true;
        }

    if (!anyAudio)
        return serviceError (core::ErrorCode::invalidRequest, "Pitch is only available for audio clips.");
    return {};
}

// Clips that are not audio are skipped without an error, unlike in setPitch(). While a clip is
// reversed, AudioEditService refuses to change its warp markers or pitch edits.
core::Result<void> ClipService::setClipsReversed (const Ids& ids, bool reversed)
{
    if (auto unlocked = checkUnlocked (ids); !unlocked)
        return unlocked;
    project.beginUndoStep (reversed ? TRANS ("Reverse") : TRANS ("Unreverse"));
    for (const auto& id : ids)
        if (auto* clip = dynamic_cast<te::AudioClipBase*> (findClip (id)))
            clip->setIsReversed (reversed);
    return {};
}

// Sets the given state and does not toggle, so a mixed selection ends up uniform. It applies to
// MIDI and audio clips.
core::Result<void> ClipService::setClipsMuted (const Ids& ids, bool muted)
{
    if (auto unlocked = checkUnlocked (ids); !unlocked)
        return unlocked;
    project.beginUndoStep (muted ? TRANS ("Mute clips") : TRANS ("Unmute clips"));
    for (const auto& id : ids)
        if (auto* clip = findClip (id))
            clip->setMuted (muted);
    return {};
}

core::Result<void> ClipService::moveClip (const juce::String& id, double newStart)
{
    if (auto unlocked = checkUnlocked ({ id }); !unlocked)
        return unlocked;
    project.beginUndoStep (TRANS ("Move clip"));
    auto* clip = findClip (id);
    if (clip == nullptr)
        return clipNotFound();
    // The comparison sends negative starts and NaN to 0.
    clip->setStart (newStart > 0.0 ? newStart : 0.0, false, true);
    return {};
}

core::Result<void> ClipService::splitClip (const juce::String& id, double time)
{
    if (auto unlocked = checkUnlocked ({ id }); !unlocked)
        return unlocked;
    project.beginUndoStep (TRANS ("Split clip"));
    auto* clip = findClip (id);
    if (clip == nullptr)
        return clipNotFound();
    auto* track = clip->getClipTrack();
    if (track == nullptr)
        return serviceError (core::ErrorCode::failed, "The clip is not on any track.");
    // A time outside the clip, or exactly at its end, leaves it whole and still counts as success.
    if (clip->getStart() <= time && time < clip->getEnd())
        track->splitClip (*clip, time);
    return {};
}

core::Result<void> ClipService::deleteClip (const juce::String& id)
{
    if (auto unlocked = checkUnlocked ({ id }); !unlocked)
        return unlocked;
    project.beginUndoStep (TRANS ("Delete clip"));
    auto* clip = findClip (id);
    if (clip == nullptr)
        return clipNotFound();
    clip->removeFromParent();
    return {};
}

core::Result<void> ClipService::stretchClip (const juce::String& id, double newLength)
{
    if (auto unlocked = checkUnlocked ({ id }); !unlocked)
        return unlocked;
    auto* clip = dynamic_cast<te::AudioClipBase*> (findClip (id));
    if (clip == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "Stretching is only available for audio clips.");
    // With auto tempo on, the length follows from the tempo, so a length set here would contradict
    // it.
    if (clip->getAutoTempo())
        return serviceError (
            core::ErrorCode::invalidRequest,
            "The clip follows the project tempo, so the tempo determines its length. Turn off \"Follow tempo\" first.");

    const double presentLength = clip->getEnd() - clip->getStart();
    // Both tests are negated so that NaN fails as well. This also keeps the division below from
    // meeting a zero length.
    if (!(newLength >= shortestClip) || !(presentLength > 0.0))
        return serviceError (core::ErrorCode::invalidRequest, "Too short.");

    // Present length times present speed is the length at normal speed, so the limits refer to
    // that and do not add up over several stretches. A clip of 4 seconds at speed 1 stretched to 8
    // gets 4 * 1 / 8 = 0.5; back to 4 seconds it gets 8 * 0.5 / 4 = 1. Half a second would need 8
    // and is refused.
    const double ratio = presentLength * clip->getSpeedRatio() / newLength;
    if (!(ratio >= 0.25 && ratio <= 4.0))
        return serviceError (core::ErrorCode::invalidRequest,
                             "Stretching works from a quarter up to four times the length.");

    project.beginUndoStep (TRANS ("Stretch clip"));
    ensureStretchMode (*clip);
    clip->setSpeedRatio (ratio);
    clip->setLength (newLength, true);
    return {};
}

core::Result<void> ClipService::trimClip (const juce::String& id, double newStart, double newEnd)
{
    if (auto unlocked = checkUnlocked ({ id }); !unlocked)
        return unlocked;
    auto* clip = findClip (id);
    if (clip == nullptr)
        return clipNotFound();
    // Edges that are not finite are ignored and reported as success.
    if (!std::isfinite (newStart) || !std::isfinite (newEnd))
        return {};

    // The start cannot go back beyond the beginning of the content or of the timeline. A clip at 5
    // with offset 2 can start at 3 at the earliest; one at 1 with offset 2 stops at 0.
    const double earliest = std::max (0.0, clip->getStart() - clip->getOffset());
    const double start = std::max (newStart, earliest);
    // The start takes precedence: a new start of 3 with a new end of 2 gives a clip from 3 to
    // 3.01.
    const double end = std::max (newEnd, start + shortestClip);
    const bool startMoves = std::abs (start - clip->getStart()) >= sameEdgeEpsilon;
    if (!startMoves && std::abs (end - clip->getEnd()) < sameEdgeEpsilon)
        return {};

    project.beginUndoStep (TRANS ("Trim clip"));
    // The start is set before the end, so the end written last is the one that holds. The flags
    // are the reverse of those in moveClip(), which shifts the clip as a whole.
    if (startMoves)
        clip->setStart (start, true, false);
    clip->setEnd (end, true);
    return {};
}

core::Result<void> ClipService::setFades (const juce::String& id, double fadeIn, double fadeOut)
{
    if (auto unlocked = checkUnlocked ({ id }); !unlocked)
        return unlocked;
    auto* clip = dynamic_cast<te::AudioClipBase*> (findClip (id));
    if (clip == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "Fades are only available for audio clips.");

    const double length = clip->getPosition().getLength();
    const double in = std::isfinite (fadeIn) ? juce::jlimit (0.0, length, fadeIn) : 0.0;
    // The fade-in takes its share first and the fade-out gets what is left, so the two never
    // overlap. In a clip of 4 seconds, fades of 3 and 2 become 3 and 1. Values that are not finite
    // count as no fade.
    const double out = std::isfinite (fadeOut) ? juce::jlimit (0.0, length - in, fadeOut) : 0.0;
    clip->setFadeIn (in);
    clip->setFadeOut (out);
    return {};
}

core::Result<void> ClipService::setGainDb (const juce::String& id, float gainDb)
{
    if (auto unlocked = checkUnlocked ({ id }); !unlocked)
        return unlocked;
    auto* clip = dynamic_cast<te::AudioClipBase*> (findClip (id));
    if (clip == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "Clip gain is only available for audio clips.");
    // Limited to 24 dB either way; a gain that is not finite becomes 0 dB, which leaves the level
    // unchanged.
    clip->setGainDB (std::isfinite (gainDb) ? juce::jlimit (-24.0f, 24.0f, gainDb) : 0.0f);
    return {};
}
} // namespace nq::services
