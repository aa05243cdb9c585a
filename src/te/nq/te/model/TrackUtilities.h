#pragma once

#include "nq/te/model/EditItemID.h"

#include <juce_core/juce_core.h>

namespace nq::te
{
class Edit;
class Track;
class AudioTrack;
class FolderTrack;
class Clip;

/** Every track in depth-first order: each top-level track, then what lies inside it. */
juce::Array<Track*> getAllTracks (const Edit&);
/** The tracks directly under the edit, in order. */
juce::Array<Track*> getTopLevelTracks (const Edit&);
/** Every audio track, at any depth, in depth-first order. */
juce::Array<AudioTrack*> getAudioTracks (const Edit&);
juce::Array<FolderTrack*> getFolderTracks (const Edit&);

Track* findTrackForID (const Edit&, EditItemID);
AudioTrack* findAudioTrackForID (const Edit&, EditItemID);
/** The clip with that id on any clip track, or null. */
Clip* findClipForID (const Edit&, EditItemID);
} // namespace nq::te
