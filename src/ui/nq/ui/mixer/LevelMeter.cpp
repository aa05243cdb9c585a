/*
 * Turns two levels in dB into bars with falling peak marks. setLevels() updates the channel
 * states, reduces them through drawnNow() to whole pixels and asks for a repaint only if those
 * differ from the last ones, while paint() draws from the channel states themselves. Both go
 * through proportionForDb(), so the comparison and the picture share one scale.
 */
#include "nq/ui/mixer/LevelMeter.h"

#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::ui
{

namespace theme = nq::plugins::ui::theme;

namespace
{
constexpr float silenceFloorDb = -100.0f;
} // namespace

void LevelMeter::setLevels (float leftDb, float rightDb)
{
    const float levels[2] = { leftDb, rightDb };

    for (int i = 0; i < 2; ++i)
    {
        auto& channel = channels[i];
        channel.level = levels[i];
        // A steady level holds the mark on it, rather than letting it drop and jump back each tick.
        const auto fallen = juce::jmax (silenceFloorDb, channel.peak - 0.4f);
        // A peak of -10 dB with a level of -30 dB moves to -10.4 dB. The comparison is false for a
        // NaN level, so the mark just goes on falling.
        channel.peak = levels[i] > fallen ? levels[i] : fallen;
    }

    const auto now = drawnNow();
    // drawn is empty before the first call and then equals nothing, so that call repaints.
    if (drawn == now)
        return;
    drawn = now;
    repaint();
}

// A mark is a pixel height from 0 up, or -1 for none and -2 for clipping, which no height can
// equal.
LevelMeter::Drawn LevelMeter::drawnNow() const
{
    // Two pixels less, as paint() leaves one free at the top and one at the bottom.
    const auto height = (float)juce::jmax (0, getHeight() - 2);
    Drawn now;
    for (int i = 0; i < 2; ++i)
    {
        const auto& channel = channels[i];
        now.bar[i] = juce::roundToInt (height * proportionForDb (channel.level));
        // no mark at or below -60 dB; a clipping mark is drawn in its own colour
        now.mark[i] = channel.peak <= -60.0f ? -1
                      : channel.peak >= 0.0f ? -2
                                             : juce::roundToInt (height * proportionForDb (channel.peak));
    }
    return now;
}

float LevelMeter::proportionForDb (float db) noexcept
{
    // A NaN level must not reach the drawing: it counts as silence.
    if (std::isnan (db))
        return 0.0f;

    // Linear in dB: -30 gives 0.5, -18 gives 0.7 and -6 gives 0.9.
    return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
}

void LevelMeter::drawChannel (juce::Graphics& g, juce::Rectangle<float> column, const Channel& channel)
{
    const auto h = column.getHeight();
    const auto bottom = column.getBottom();
    const auto a = h * proportionForDb (channel.level);
    const auto b = h * proportionForDb (-18.0f);
    const auto c = h * proportionForDb (-6.0f);

    // One band between two heights measured up from the column's bottom.
    auto band = [&] (float from, float to, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillRect (column.getX(), bottom - to, column.getWidth(), to - from);
    };

    // Each band ends at the level or at its own upper limit, whichever is lower. For a height of
    // 100 and -12 dB, a is 80, b 70 and c 90: the low band fills 0 to 70, the middle one 70 to 80,
    // and the high one is skipped.
    if (const auto top = juce::jmin (a, b); top > 0.0f)
        band (0.0f, top, theme::meterLow);

    if (const auto top = juce::jmin (a, c); top > b)
        band (b, top, theme::meterMid);

    if (const auto top = juce::jmin (a, h); top > c)
        band (c, top, theme::meterHigh);

    if (channel.peak > -60.0f)
    {
        const auto centre = bottom - h * proportionForDb (channel.peak);
        g.setColour (channel.peak >= 0.0f ? theme::meterClip : theme::textPrimary);
        g.fillRect (column.getX(), centre - 1.0f, column.getWidth(), 2.0f);
    }
}

void LevelMeter::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (theme::backgroundInput);
    g.fillRoundedRectangle (bounds, 2.0f);

    const auto area = bounds.reduced (0.0f, 1.0f);
    const auto width = area.getWidth();
    // The clamps keep narrow widths from going negative: 14 px split into 6, a gap of 2 and 6,
    // while 1 px leaves both columns empty.
    const auto leftWidth = juce::jlimit (0.0f, width, (width - 2.0f) / 2.0f);
    const auto gap = juce::jmin (2.0f, width - leftWidth);
    const auto rightWidth = juce::jmax (0.0f, width - leftWidth - gap);

    drawChannel (g, area.withWidth (leftWidth), channels[0]);
    drawChannel (g, { area.getX() + leftWidth + gap, area.getY(), rightWidth, area.getHeight() }, channels[1]);
}

} // namespace nq::ui
