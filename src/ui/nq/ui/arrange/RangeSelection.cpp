/*
 * Sorts the ends with min and max, so 8.0 and 3.5 give 3.5 to 8.0.
 */
#include "nq/ui/arrange/RangeSelection.h"

#include <algorithm>

namespace nq::ui
{
RangeSelection RangeSelection::between (double oneEnd, double otherEnd, juce::Array<te::AudioTrack*> coveredTracks)
{
    return { std::min (oneEnd, otherEnd), std::max (oneEnd, otherEnd), std::move (coveredTracks) };
}
} // namespace nq::ui
