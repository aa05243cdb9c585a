// Creating, copying, deleting and renaming tracks.
#include "nq/services/tracks/TrackService.h"

#include "nq/services/mixing/BakeLock.h"
#include "nq/services/ServiceError.h"
#include "nq/services/tracks/TrackProperties.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/FolderTrack.h"
#include "nq/te/model/TrackInsertPoint.h"
#include "nq/te/model/TrackUtilities.h"

namespace nq::services
{
namespace
{
// Every new folder starts with this colour, while audio tracks take theirs from the palette by
// position.
const juce::Colour folderColour { 0xff8a93a6 };
}

// Opens no undo step, so a caller can make the new track part of a larger one. The engine is asked
// for one track more than it has, and the last in the list is taken as the new one.
core::Result<te::AudioTrack*> TrackService::appendAudioTrack (const juce::String& name, int channels)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    // The old count is also the zero-based position of the new track, which picks its colour
    // below: with 16 tracks present, 16 % 16 starts again at colour 0.
    const int existing = te::getAudioTracks (*edit).size();
    edit->ensureNumberOfAudioTracks (existing + 1);
    const auto tracks = te::getAudioTracks (*edit);
    if (tracks.isEmpty())
        return serviceError (core::ErrorCode::failed, "Could not create the track.");

    auto* track = tracks.getLast();
    if (name.isNotEmpty())
        track->setName (name);
    // Anything but 1 is stored as stereo, so 0 or 6 becomes 2.
    track->state.setProperty (trackProperties::channels, channels == 1 ? 1 : 2, edit->getUndoManagerPtr());
    track->setColour (trackPalette()[existing % 16]);
    return track;
}

core::Result<te::AudioTrack*> TrackService::createAudioTrack (const juce::String& name, int channels)
{
    project.beginUndoStep (TRANS ("Add track"));
    return appendAudioTrack (name, channels);
}

// A group is a stereo audio track with a marker property. The marker is set without opening
// another undo step, so it belongs to the one createAudioTrack began. A successful result also
// means that an edit is open, which the dereference below relies on.
core::Result<te::AudioTrack*> TrackService::createGroupTrack (const juce::String& name)
{
    auto track = createAudioTrack (name, 2);
    if (track)
        (*track)->state.setProperty (trackProperties::group, true, project.getEdit()->getUndoManagerPtr());
    return track;
}

// The folder goes after all existing tracks, and an empty name falls back to a translated default.
core::Result<te::FolderTrack*> TrackService::createFolderTrack (const juce::String& name)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    project.beginUndoStep (TRANS ("Add folder track"));
    auto* folder = edit->insertNewFolderTrack (te::TrackInsertPoint::getEndOfTracks (*edit), nullptr, false);
    if (folder == nullptr)
        return serviceError (core::ErrorCode::failed, "Could not create the folder track.");

    folder->setName (name.isNotEmpty() ? name : TRANS ("Folder"));
    folder->setColour (folderColour);
    return folder;
}

// The baked check comes before the undo step, so a refusal leaves the history alone.
core::Result<te::AudioTrack*> TrackService::duplicateTrack (te::AudioTrack& track)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    if (bakeLock::isBaked (track))
        return serviceError (core::ErrorCode::invalidRequest,
                             "Baked tracks cannot be duplicated. Please unbake the track first.");

    project.beginUndoStep (TRANS ("Duplicate track"));
    // The false places the copy directly after the original. copyTrack returns a general track,
    // hence the cast.
    auto* copy = dynamic_cast<te::AudioTrack*> (edit->copyTrack (track, te::TrackInsertPoint (track, false)));
    if (copy == nullptr)
        return serviceError (core::ErrorCode::failed, "Could not copy the track.");

    // The whole pattern is translated, so a language can put the name where it needs it; "Bass"
    // gives "Bass copy" in English.
    copy->setName (plugins::i18n::format (TRANS ("{name} copy"), { { "name", track.getName() } }));
    return copy;
}

// Without an open project nothing is deleted.
void TrackService::deleteTrack (te::AudioTrack& track)
{
    project.beginUndoStep (TRANS ("Delete track"));
    if (auto* edit = project.getEdit())
        edit->deleteTrack (&track);
}

void TrackService::setTrackName (te::AudioTrack& track, const juce::String& name)
{
    project.beginUndoStep (TRANS ("Rename track"));
    track.setName (name);
}

void TrackService::setTrackColour (te::AudioTrack& track, juce::Colour colour)
{
    project.beginUndoStep (TRANS ("Track color"));
    track.setColour (colour);
}

// Hidden audio tracks stay in the edit but get no row in getTrackList.
void TrackService::setHidden (te::AudioTrack& track, bool hide)
{
    project.beginUndoStep (hide ? TRANS ("Hide track") : TRANS ("Show track"));
    track.setHidden (hide);
}

// Mute and solo of a track begin no undo step here, unlike setFolderMuted and setFolderSolo.
void TrackService::setMuted (te::AudioTrack& track, bool muted) { track.setMute (muted); }
void TrackService::setSolo (te::AudioTrack& track, bool solo) { track.setSolo (solo); }
} // namespace nq::services
