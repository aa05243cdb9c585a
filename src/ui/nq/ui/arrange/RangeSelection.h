#pragma once

#include <juce_core/juce_core.h>

namespace nq::te
{
class AudioTrack;
}

namespace nq::ui
{
/** A time span across track rows, made with the range tool; the arrangement holds at most
    one. The start never lies after the end. */
struct RangeSelection
{
    double startSeconds = 0.0;
    double endSeconds = 0.0;
    /** The tracks whose rows the range covers, top to bottom. */
    juce::Array<te::AudioTrack*> tracks;

    /** The span between two ends of a drag in either direction; a drag of no width gives
        equal ends. */
    static RangeSelection between (double oneEnd, double otherEnd, juce::Array<te::AudioTrack*> coveredTracks);
};
} // namespace nq::ui
