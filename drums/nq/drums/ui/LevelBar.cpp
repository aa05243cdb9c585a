/*
 * Polls a level function from a timer and turns the readings into a falling bar and a held marker.
 * Each tick runs advance, which updates level, peak and holdSeconds and asks for a repaint only
 * when a value moved by more than 0.05 dB in that step; paint just reads them.
 */
#include "nq/drums/ui/LevelBar.h"

#include "nq/plugins/ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
namespace theme = plugins::ui::theme;

LevelBar::LevelBar (std::function<float()> levelSource) : source (std::move (levelSource))
{
    setTooltip (juce::translate ("Level of this channel while playing (peak, dB)"));
    startTimerHz (30);
}

void LevelBar::advance (float dt)
{
    const float in = source ? source() : -100.0f;
    const float oldLevel = level, oldPeak = peak;
    level = std::max ({ level - 24.0f * dt, -100.0f, in });
    // A reading equal to the marker also renews the hold, so a steady tone keeps it in place.
    if (in >= peak)
    {
        peak = in;
        holdSeconds = 1.0f;
    }
    else
    {
        holdSeconds -= dt;
        if (holdSeconds <= 0.0f)
            peak = std::max (level, peak - 36.0f * dt);
    }
    if (std::abs (level - oldLevel) > 0.05f || std::abs (peak - oldPeak) > 0.05f)
        repaint();
}

void LevelBar::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    // Maps dB to a share of the height, clamped at both ends: -60 gives 0, -27 gives 0.5, 0 gives
    // 0.909 and +6 gives 1.
    const auto f = [] (float v) { return std::clamp ((v + 60.0f) / 66.0f, 0.0f, 1.0f); };

    g.setColour (theme::backgroundInput);
    g.fillRoundedRectangle (b, 2.0f);

    if (level > -60.0f)
    {
        g.setColour (level > 0.0f     ? theme::meterClip
                     : level > -6.0f  ? theme::meterHigh
                     : level > -18.0f ? theme::meterMid
                                      : theme::meterLow);
        g.fillRoundedRectangle (x, y + h - f (level) * h, w, f (level) * h, 2.0f);
    }
    if (peak > -60.0f)
    {
        g.setColour (peak > 0.0f ? theme::meterClip : juce::Colours::white.withAlpha (0.8f));
        g.fillRect (x, y + h - f (peak) * h - 0.75f, w, 1.5f);
    }
    g.setColour (theme::textSecondary.withAlpha (0.5f));
    g.fillRect (x, y + h - h * 60.0f / 66.0f, w, 1.0f);
}
} // namespace nq::drums
