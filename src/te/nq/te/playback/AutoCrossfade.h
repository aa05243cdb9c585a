#pragma once

#include "nq/te/playback/PlaybackPlan.h"

#include <vector>

namespace nq::te
{
/** Overlapping audio clips of one track fade into each other: where a clip starts inside an earlier
    one and runs past its end, and both have their automatic crossfade on, the earlier one fades out
    and the later one fades in across the overlap (linear, so equal material keeps its level). A
    longer fade of the clip's own is kept. `crossfades[i]` is clip i's switch. */
void applyAutoCrossfades (std::vector<PlannedClip>& clips, const std::vector<bool>& crossfades);
} // namespace nq::te
