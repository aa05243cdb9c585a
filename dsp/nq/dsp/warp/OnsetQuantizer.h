#pragma once

#include "nq/dsp/warp/WarpMap.h"

#include <span>
#include <vector>

namespace nq::dsp::warp
{
/** Warp markers that pull each onset within `tolerance` of the nearest grid
    line towards it by `strength` (0..1); others stay pinned where they are.
    Markers that would make the list unplayable are dropped one by one; no end
    marker is added. */
std::vector<WarpMarker> quantizeOnsets (std::span<const double> onsets, double sourceLength, double gridSpacing,
                                        double gridOffset, float strength, double tolerance);
} // namespace nq::dsp::warp
