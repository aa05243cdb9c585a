#include "nq/te/playback/AutoCrossfade.h"

namespace nq::te
{
void applyAutoCrossfades (std::vector<PlannedClip>& clips, const std::vector<bool>& crossfades)
{
    jassert (clips.size() == crossfades.size());
    for (size_t i = 0; i < clips.size(); ++i)
        for (size_t j = 0; j < clips.size(); ++j)
        {
            auto& first = clips[i];
            auto& second = clips[j];
            if (i == j || !crossfades[i] || !crossfades[j])
                continue;
            // a clip lying wholly inside another (or starting with it) has no side to fade over
            if (!(first.start < second.start && second.start < first.end && first.end < second.end))
                continue;
            auto overlap = first.end - second.start;
            first.fadeOut = juce::jmax (first.fadeOut, overlap);
            second.fadeIn = juce::jmax (second.fadeIn, overlap);
        }
}
} // namespace nq::te
