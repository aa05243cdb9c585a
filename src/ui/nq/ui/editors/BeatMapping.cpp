/*
 * Converts between beats and x, with both divisions guarded against a zoom of zero or less.
 */
#include "nq/ui/editors/BeatMapping.h"

#include <cmath>

namespace nq::ui
{
int BeatMapping::beatsToX (double beats) const noexcept
{
    // Only the beat distance is rounded, so scrolling shifts every x by the same whole pixels.
    return originX + static_cast<int> (std::lround (beats * pixelsPerBeat));
}

double BeatMapping::beatsToExactX (double beats) const noexcept { return originX + beats * pixelsPerBeat; }

double BeatMapping::xToBeats (double x) const noexcept
{
    return pixelsPerBeat > 0.0 ? (x - originX) / pixelsPerBeat : 0.0;
}

double BeatMapping::beatsForPixels (double pixels) const noexcept
{
    return pixelsPerBeat > 0.0 ? pixels / pixelsPerBeat : 0.0;
}
} // namespace nq::ui
