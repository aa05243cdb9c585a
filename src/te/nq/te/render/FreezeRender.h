#pragma once

#include "nq/te/model/TrackFreeze.h"

#include "nq/core/Error.h"

namespace nq::te
{
class AudioTrack;

/** The render of AudioTrack::setFrozen (true): the track's chain up to its freeze point (with every
    track routed into it) into its freeze file, then the frozen flag. A failed or stopped render
    leaves the track unfrozen with no freeze file. Message thread. */
nq::core::Result<void> freezeTrack (AudioTrack&, FreezeType);
} // namespace nq::te
