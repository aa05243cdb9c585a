/*
 * Calculates the pitch mode's view range, drag shift and audition stop time from plain values,
 * without touching the editor or any member.
 */
#include "nq/ui/editors/SamplePitchMode.h"

#include <algorithm>
#include <cmath>

namespace nq::ui
{
namespace
{
constexpr double longestAuditionSeconds = 5.0;
} // namespace

std::optional<SamplePitchMode::PitchView> SamplePitchMode::fittedPitchRange (const std::vector<float>& levels)
{
    if (levels.empty())
        return std::nullopt;
    const auto [lo, hi] = std::minmax_element (levels.begin(), levels.end());
    // Three semitones of room on each side, at least 12 in all. Levels 57.2 and 64.8 give 65 - 57
    // + 6 = 14, centred on 61, so the view starts at 54.
    const float span = std::max (12.0f, std::ceil (*hi) - std::floor (*lo) + 6.0f);
    return PitchView { juce::jlimit (0.0f, 127.0f - span, (*lo + *hi) / 2.0f - span / 2.0f), span };
}

float SamplePitchMode::dragShiftSemitones (float pixelsDown, float rowHeight, bool fine)
{
    const float d = -pixelsDown / rowHeight;
    // With rows of 10 px, 24 px up gives 2.4, rounded to 2.
    return fine ? d : std::round (d);
}

juce::uint32 SamplePitchMode::auditionStopTime (juce::uint32 nowMs, double durationSeconds)
{
    const auto ms =
        durationSeconds > longestAuditionSeconds ? (juce::uint32)5000 : (juce::uint32) (durationSeconds * 1000.0);
    const auto stop = nowMs + ms;
    // The 32-bit sum can wrap to exactly 0, which would mean that no audition is running.
    return stop == 0 ? 1 : stop;
}

} // namespace nq::ui
