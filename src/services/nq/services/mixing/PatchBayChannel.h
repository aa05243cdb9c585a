#pragma once

#include "nq/core/Error.h"

namespace nq::te
{
class AudioTrack;
}

namespace nq::services
{
class ProjectService;

/** Sends all that a MIDI track plays out on `channel` (1..16) through the track's patch bay and
    keeps the channel in the track's node, as one undo step. Refuses a channel out of range and a
    track that lost its patch bay. */
core::Result<void> setPatchBayChannel (ProjectService&, te::AudioTrack&, int channel);
} // namespace nq::services
