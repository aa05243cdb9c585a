/*
 * Holds the arithmetic of Warp mode as static functions without state: the range a dragged marker
 * may take, the phase of the beat grid and the note lengths of the grid box.
 */
#include "nq/ui/editors/SampleWarpMode.h"

#include <algorithm>
#include <cmath>

namespace nq::ui
{
using dsp::warp::WarpMarker;

namespace
{
// Slightly inside the map's limit of 4, so a dragged marker never makes a list the map rejects.
constexpr double maxStretch = 3.996;
} // namespace

SampleWarpMode::WarpLimits SampleWarpMode::warpDragLimits (WarpMarker previous, double s, WarpMarker next)
{
    const double dP = s - previous.sourceSeconds, dN = next.sourceSeconds - s;
    // Stretch is warped length over source length. With neighbours at (0, 0) and (2, 2) and s = 1,
    // the limits are about 0.25 and 1.75.
    return { std::max (next.warpedSeconds - maxStretch * dN, previous.warpedSeconds + dP / maxStretch),
             std::min (next.warpedSeconds - dN / maxStretch, previous.warpedSeconds + maxStretch * dP) };
}

double SampleWarpMode::quantizeGridOffset (double clipOffset, double speedRatio, double clipStart, double spacing)
{
    double offset = std::fmod (clipOffset - speedRatio * clipStart, spacing);
    // fmod keeps the dividend's sign: offset 0, ratio 1, start 1.3 and spacing 0.5 give -0.3,
    // which becomes 0.2.
    if (offset < 0.0)
        offset += spacing;
    return offset;
}

double SampleWarpMode::gridBeats (int itemIndex)
{
    constexpr double beats[] { 1.0, 0.5, 0.25, 0.125, 1.0 / 3.0, 1.0 / 6.0 };
    return beats[juce::jlimit (0, 5, itemIndex)];
}

} // namespace nq::ui
