/*
 * Samples the response across the plot's width into two paths, an open line and a closed area down
 * to 0 dB, which paint only draws. The paths are cached, so a change in what the response reads
 * shows up only after refresh. A new scale goes through the same route.
 */
#include "nq/plugins/ui/CurveView.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::plugins::ui
{

namespace
{
// How far beyond the scale a curve may still be drawn before it is cut.
constexpr float overshootDb = 6.0f;
}

CurveView::CurveView (Response responseFunction) : response (std::move (responseFunction))
{
    setInterceptsMouseClicks (false, false);
}

void CurveView::setScale (const FrequencyScale& newScale)
{
    scale = newScale;
    refresh();
}

void CurveView::refresh()
{
    rebuild();
    repaint();
}

void CurveView::rebuild()
{
    curve.clear();
    fill.clear();

    // Both paths are already cleared here, so without a response or an area nothing stale is
    // painted.
    if (response == nullptr || scale.isEmpty())
        return;

    const auto zeroY = scale.yForDb (0.0f);
    const auto points = static_cast<int> (scale.area.getWidth());

    // Both ends are included: a 300-pixel area gives 301 points, one pixel apart.
    for (int i = 0; i <= points; ++i)
    {
        const auto x = scale.area.getX() + static_cast<float> (i);
        const auto db =
            juce::jlimit (scale.minDb - overshootDb, scale.maxDb + overshootDb, response (scale.frequencyForX (x)));
        const auto y = scale.yForDb (db);

        if (i == 0)
        {
            curve.startNewSubPath (x, y);
            fill.startNewSubPath (x, zeroY);
            fill.lineTo (x, y);
        }
        else
        {
            curve.lineTo (x, y);
            fill.lineTo (x, y);
        }
    }

    // Dropping to the 0 dB line at the right edge makes the closing edge run along that line.
    fill.lineTo (scale.area.getRight(), zeroY);
    fill.closeSubPath();
}

void CurveView::paint (juce::Graphics& g)
{
    g.setColour (theme::solo.withAlpha (0.15f));
    g.fillPath (fill);
    g.setColour (theme::solo);
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace nq::plugins::ui
