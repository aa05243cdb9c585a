#pragma once

#include "nq/core/Error.h"

#include <juce_data_structures/juce_data_structures.h>

namespace nq::te
{
class AudioTrack;
}

/** Whether a track, its clips or one of its plug-ins may be edited under a bake, and the
    error that refuses the edit. Reads only; message thread. */
namespace nq::services::bakeLock
{
/** The track itself is frozen by an individual freeze. */
bool isBaked (const te::AudioTrack&);
/** The first baked track along the track's output chain (the track itself not tested);
    null when none is met within 64 steps. */
te::AudioTrack* findBakedDestination (const te::AudioTrack&);
/** The track is baked or feeds a baked track. */
bool areClipsLocked (const te::AudioTrack&);
/** A plug-in entry is locked when frozen itself (ahead of a freeze point), or when its track
    feeds a baked group. The track's own bake does not lock the effects after its freeze point. */
bool isPluginLocked (te::AudioTrack* ownerTrack, const juce::ValueTree& pluginState);
/** The refusal for an edit of the track's clips. */
core::Error lockedError (const te::AudioTrack&);
core::Result<void> checkClipsUnlocked (const te::AudioTrack&);
} // namespace nq::services::bakeLock
