/*
 * Each onset becomes a marker that joins the list only if WarpMap::isValid accepts the whole list
 * so far, so onsets must arrive in ascending order: a late or repeated one is dropped.
 */
#include "nq/dsp/warp/OnsetQuantizer.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::warp
{
std::vector<WarpMarker> quantizeOnsets (std::span<const double> onsets, double sourceLength, double gridSpacing,
                                        double gridOffset, float strength, double tolerance)
{
    constexpr double epsilon = 1.0e-9;
    std::vector<WarpMarker> markers;
    if (!(gridSpacing > 0.0))
        return markers;
    const double amount = static_cast<double> (std::clamp (strength, 0.0f, 1.0f));
    for (const double t : onsets)
    {
        if (!(t > epsilon) || !(t < sourceLength - epsilon))
            continue;
        const double line = std::round ((t - gridOffset) / gridSpacing) * gridSpacing + gridOffset;
        const double shift = line - t;
        markers.push_back (std::abs (shift) <= tolerance ? WarpMarker { t, t + amount * shift } : WarpMarker { t, t });
        if (!WarpMap::isValid (markers, sourceLength))
            markers.pop_back();
    }
    return markers;
}
} // namespace nq::dsp::warp
