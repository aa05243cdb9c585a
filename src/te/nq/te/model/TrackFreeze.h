#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace nq::te
{
class Track;
class AudioTrack;

/** How a track is frozen: together with the tracks routed into it, or on its own. */
enum class FreezeType
{
    groupFreeze = 0,
    individualFreeze = 1
};

/** The track's frozen flag of that kind, kept on its node ("frozen", "frozenIndividually"),
    so it is saved and undone with the edit. */
bool isFrozen (const Track&, FreezeType);
void setFrozen (Track&, bool shouldBeFrozen, FreezeType, juce::UndoManager*);

/** How many plug-ins of the track's list a freeze renders: those before its freeze point,
    all of them when it has none. */
int frozenChainLength (const AudioTrack&);

/** Where the track's freeze (bake) render lives: a ".freeze" file in its edit's temporary folder. */
juce::File getFreezeFileForTrack (const AudioTrack&);

/** The audio tracks whose output reaches this one, directly or through other tracks. */
juce::Array<AudioTrack*> getTracksFeeding (const AudioTrack&);
} // namespace nq::te
