/*
 * Polls a value function from a timer, stores the reading when it has moved enough, and paints bar
 * and text from that stored reading. Painting never calls the function itself, so the bar and the
 * number always agree.
 */
#include "nq/plugins/ui/Meter.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::plugins::ui
{

namespace
{
constexpr int labelStrip = 16;
constexpr int valueStrip = 18;
constexpr float repaintStepDb = 0.05f;

// The limits are exclusive and tested from the loudest down: -1.0 dB is still meterHigh, -0.9 is
// meterClip.
juce::Colour levelColour (float db)
{
    if (db > -1.0f)
        return theme::meterClip;
    if (db > -6.0f)
        return theme::meterHigh;
    if (db > -18.0f)
        return theme::meterMid;
    return theme::meterLow;
}
}

Meter::Meter (Style meterStyle, std::function<float()> valueFunction, juce::String meterLabel)
    : style (meterStyle), valueDb (std::move (valueFunction)), label (std::move (meterLabel))
{
    setTooltip (label);
    // Polling goes on for the meter's whole life, so what valueDb reads must outlive the meter.
    startTimerHz (30);
}

// At 60 by 200 the label takes 16 and the value 18, leaving a bar at (8, 20) of 44 by 158. In
// small bounds the label gets its height first and the bar shrinks to zero rather than going
// negative.
juce::Rectangle<float> Meter::barBounds (juce::Rectangle<int> bounds)
{
    const auto labelHeight = juce::jmin (labelStrip, bounds.getHeight());
    const auto valueHeight = juce::jmin (valueStrip, bounds.getHeight() - labelHeight);
    return juce::Rectangle<int> (bounds.getX() + 8, bounds.getY() + labelHeight + 4,
                                 juce::jmax (0, bounds.getWidth() - 16),
                                 juce::jmax (0, bounds.getHeight() - labelHeight - valueHeight - 8))
        .toFloat();
}

void Meter::timerCallback()
{
    const auto value = valueDb != nullptr ? valueDb() : 0.0f;

    // The comparison is with the last stored value, not the last poll, so slow drift still shows:
    // from 0, readings of 0.02 and 0.04 are skipped and 0.06 repaints.
    if (std::abs (value - lastValueDb) >= repaintStepDb)
    {
        lastValueDb = value;
        repaint();
    }
}

void Meter::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto labelHeight = juce::jmin (labelStrip, bounds.getHeight());
    const auto valueHeight = juce::jmin (valueStrip, bounds.getHeight() - labelHeight);
    const auto bar = barBounds (bounds);
    const auto v = lastValueDb;

    g.setFont (makeFont (12.0f));
    g.setColour (theme::textSecondary);
    g.drawText (label, bounds.withHeight (labelHeight), juce::Justification::centred, false);

    g.setColour (theme::backgroundInput);
    g.fillRoundedRectangle (bar, 2.0f);

    if (style == Style::level)
    {
        // Maps -60..0 dB to 0..1, filled from the bottom: -15 dB fills three quarters. Below -60
        // nothing is drawn, and above 0 the bar stays full.
        const auto p = (v + 60.0f) / 60.0f;
        if (p >= 0.0f)
        {
            g.setColour (p > 1.0f ? theme::meterClip : levelColour (v));
            g.fillRoundedRectangle (bar.withTop (bar.getBottom() - juce::jmin (p, 1.0f) * bar.getHeight()), 2.0f);
        }
    }
    else
    {
        // Reduction arrives as negative dB: -6 gives 0.25, a quarter of the bar from the top.
        // Positive readings draw no fill.
        const auto r = -v / 24.0f;
        if (r >= 0.0f)
        {
            g.setColour (theme::accent);
            g.fillRoundedRectangle (bar.withHeight (juce::jmin (r, 1.0f) * bar.getHeight()), 2.0f);
        }
    }

    g.setColour (theme::borderSubtle);
    g.drawRoundedRectangle (bar, 2.0f, 1.0f);

    g.setColour (theme::textPrimary);
    g.drawText (juce::String (v, 1) + " dB", bounds.withTop (bounds.getBottom() - valueHeight),
                juce::Justification::centred, false);
}

} // namespace nq::plugins::ui
