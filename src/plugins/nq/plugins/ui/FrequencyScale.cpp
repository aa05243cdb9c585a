/*
 * Converts between plot pixels and Hz or dB; only the pixel-to-value directions clamp to the
 * range.
 */
#include "nq/plugins/ui/FrequencyScale.h"

#include <cmath>

namespace nq::plugins::ui
{

float FrequencyScale::xForFrequency (float hz) const noexcept
{
    // Equal ratios take equal widths: from 20 to 20000 Hz, 200 Hz lies a third of the way across.
    // hz must be above zero.
    return area.getX() + std::log (hz / minHz) / std::log (maxHz / minHz) * area.getWidth();
}

float FrequencyScale::frequencyForX (float x) const noexcept
{
    const auto t = juce::jlimit (0.0f, 1.0f, (x - area.getX()) / area.getWidth());
    return minHz * std::pow (maxHz / minHz, t);
}

float FrequencyScale::yForDb (float db) const noexcept
{
    return area.getY() + area.getHeight() - (db - minDb) / (maxDb - minDb) * area.getHeight();
}

float FrequencyScale::dbForY (float y) const noexcept
{
    const auto t = juce::jlimit (0.0f, 1.0f, (area.getY() + area.getHeight() - y) / area.getHeight());
    return minDb + t * (maxDb - minDb);
}

} // namespace nq::plugins::ui
