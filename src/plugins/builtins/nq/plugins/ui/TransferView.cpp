/*
 * Plots a transfer function on two linear axes and redraws it on a timer, so a function that reads
 * changing values stays current without anyone reporting a change. Positions go through plotArea,
 * xFor and yFor, which work from the component's present bounds, so a resize needs no extra step.
 * paint lays down background, grid and labels first, then clips to the plot and adds the diagonal,
 * the curve and the live point.
 */
#include "nq/plugins/ui/TransferView.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::plugins::ui
{

TransferView::TransferView (Transfer transferToDraw, Axis x, Axis y, LivePoint live)
    : transfer (std::move (transferToDraw)), xAxis (std::move (x)), yAxis (std::move (y)), livePoint (std::move (live))
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

TransferView::~TransferView() { stopTimer(); }

void TransferView::timerCallback() { repaint(); }

juce::Rectangle<float> TransferView::plotArea() const
{
    // Label room comes off first, then a 6 px margin on each side: a 300 by 200 component gives x
    // 36, y 6, width 258 and height 167. The lower bound of 0 keeps a very small component from
    // getting a negative size.
    auto bounds = getLocalBounds().toFloat();
    bounds.removeFromLeft (30.0f);
    bounds.removeFromBottom (21.0f);
    const auto width = std::max (0.0f, bounds.getWidth() - 12.0f);
    const auto height = std::max (0.0f, bounds.getHeight() - 12.0f);
    return { bounds.getX() + 6.0f, bounds.getY() + 6.0f, width, height };
}

float TransferView::xFor (float value) const
{
    const auto p = plotArea();
    return p.getX() + (value - xAxis.min) / (xAxis.max - xAxis.min) * p.getWidth();
}

float TransferView::yFor (float value) const
{
    // Pixel y grows downwards, so the value is measured up from the bottom edge: on a -60..0 axis,
    // -30 lands halfway up.
    const auto p = plotArea();
    return p.getBottom() - (value - yAxis.min) / (yAxis.max - yAxis.min) * p.getHeight();
}

std::vector<juce::Point<float>> TransferView::curvePoints() const
{
    // At least 2 steps even for a plot without width, so the division below is defined and paint
    // can take the first point. j runs up to n itself, so both axis ends are sampled.
    const auto n = std::max (2, juce::roundToInt (plotArea().getWidth()));
    std::vector<juce::Point<float>> points;
    points.reserve ((size_t)n + 1);

    for (int j = 0; j <= n; ++j)
    {
        const auto v = (xAxis.max - xAxis.min) * (float)j / (float)n + xAxis.min;
        points.emplace_back (xFor (v), yFor (transfer (v)));
    }

    return points;
}

juce::String TransferView::tickText (float value) { return juce::String (value, 0, false); }

void TransferView::paint (juce::Graphics& g)
{
    const auto p = plotArea();
    g.setFont (makeFont (10.0f));
    g.setColour (theme::backgroundInput);
    g.fillRect (p);

    for (const auto v : xAxis.ticks)
    {
        const auto x = xFor (v);
        g.setColour (theme::gridBeat);
        g.drawVerticalLine (juce::roundToInt (x), p.getY(), p.getBottom());
        g.setColour (theme::textSecondary);
        g.drawText (tickText (v), juce::Rectangle<float> (x - 20.0f, p.getBottom() + 2.0f, 40.0f, 12.0f),
                    juce::Justification::centred, true);
    }

    for (const auto v : yAxis.ticks)
    {
        const auto y = yFor (v);
        g.setColour (theme::gridBeat);
        g.drawHorizontalLine (juce::roundToInt (y), p.getX(), p.getRight());
        g.setColour (theme::textSecondary);
        g.drawText (tickText (v), juce::Rectangle<float> (0.0f, y - 6.0f, 26.0f, 12.0f),
                    juce::Justification::centredRight, true);
    }

    g.setColour (theme::textSecondary);
    g.drawText (xAxis.label, juce::Rectangle<float> (p.getX(), p.getBottom() + 12.0f, p.getWidth(), 12.0f),
                juce::Justification::centredRight, true);
    g.drawText (yAxis.label, juce::Rectangle<float> (p.getX() + 4.0f, p.getY() + 2.0f, p.getWidth(), 12.0f),
                juce::Justification::topLeft, true);

    // Results beyond the y range map outside the plot; the clip keeps them off the labels, which
    // therefore have to be drawn before it.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (p.toNearestInt());

    g.setColour (theme::borderStrong);
    // The x range serves for both coordinates, so the line marks output equal to input even when
    // the y axis has another range.
    g.drawLine (xFor (xAxis.min), yFor (xAxis.min), xFor (xAxis.max), yFor (xAxis.max), 1.0f);

    juce::Path curve;
    const auto points = curvePoints();
    curve.startNewSubPath (points.front());
    for (size_t i = 1; i < points.size(); ++i)
        curve.lineTo (points[i]);
    g.setColour (theme::accent);
    g.strokePath (curve, juce::PathStrokeType (2.0f));

    if (livePoint)
        if (const auto point = livePoint())
        {
            // The point comes in axis units, not pixels; 3.5 is half the dot's size and centres
            // it.
            g.setColour (theme::solo);
            g.fillEllipse (xFor (point->x) - 3.5f, yFor (point->y) - 3.5f, 7.0f, 7.0f);
        }
}

} // namespace nq::plugins::ui
