/*
 * Draws one fader per band and turns mouse positions into parameter changes. The mouse handlers
 * never write gainDb themselves: they set the value through a band's ParameterAttachment, whose
 * callback stores the new gain and repaints, so host automation and the mouse take the same path
 * to the screen. faderArea is the shared geometry from which bandAt, gainAt, yFor and paint all
 * work.
 */
#include "nq/plugins/effects/filters/GraphicEqView.h"

#include "nq/plugins/effects/filters/GraphicEqProcessor.h"
#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::plugins
{

GraphicEqView::GraphicEqView (GraphicEqProcessor& processor)
{
    const auto count = processor.getNumBands();

    for (std::size_t i = 0; i < count; ++i)
    {
        auto* parameter = processor.getParameterState().getParameter (GraphicEqProcessor::bandParameterId (i));
        if (parameter == nullptr)
            continue;

        // Each Band has its own heap allocation, so the entry pointer held by the callback stays
        // valid when the vector grows.
        auto band = std::make_unique<Band>();
        band->parameter = parameter;
        band->label = GraphicEqProcessor::bandLabel (count, i);

        auto* entry = band.get();
        band->attachment = std::make_unique<juce::ParameterAttachment> (*parameter,
                                                                        [this, entry] (float value)
                                                                        {
                                                                            entry->gainDb = value;
                                                                            repaint();
                                                                        });
        // The callback reaches the band through entry rather than entries, so it can run before
        // the band is added to the vector.
        band->attachment->sendInitialUpdate();
        entries.push_back (std::move (band));
    }

    setTooltip (juce::translate (
        "Drag a fader, or drag across the faders to draw a curve. Double-click resets a band to 0 dB"));
}

GraphicEqView::~GraphicEqView() = default;

float GraphicEqView::getBandGainDb (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumBands()) ? entries[static_cast<size_t> (index)]->gainDb : 0.0f;
}

// Leaves 28 pixels on the left, 6 above and 22 below: a view 200 high has faders from y 6 to 178.
// A view smaller than the margins gets a size of zero, not a negative one.
juce::Rectangle<float> GraphicEqView::faderArea() const noexcept
{
    const auto bounds = getLocalBounds().toFloat();
    return { bounds.getX() + 28.0f, bounds.getY() + 6.0f, juce::jmax (0.0f, bounds.getWidth() - 28.0f),
             juce::jmax (0.0f, bounds.getHeight() - 28.0f) };
}

bool GraphicEqView::hasArea() const noexcept
{
    const auto area = faderArea();
    return area.getWidth() > 0.0f && area.getHeight() > 0.0f && !entries.empty();
}

// With 10 bands across 300 pixels each is 30 wide, so x = 100 lies 72 into the area and gives 2.4,
// band 2. The right edge gives 10, which jmin holds to 9. With no bands the result is still 0,
// which is no valid index, so callers check hasArea first.
int GraphicEqView::bandAt (float x) const noexcept
{
    const auto area = faderArea();
    const auto count = getNumBands();
    if (count == 0 || !(area.getWidth() > 0.0f))
        return 0;

    const auto position = (x - area.getX()) / (area.getWidth() / static_cast<float> (count));
    if (!std::isfinite (position) || position < 0.0f)
        return 0;

    return juce::jmin (count - 1, static_cast<int> (position));
}

// A quarter of the way down gives 12 - 24 * 0.25 = 6 dB. A NaN y fails both comparisons and comes
// out as NaN, which setFromMouse rejects.
float GraphicEqView::gainAt (float y) const noexcept
{
    const auto area = faderArea();
    if (!(area.getHeight() > 0.0f))
        return 0.0f;

    const auto t = (y - area.getY()) / area.getHeight();
    if (t < 0.0f)
        return 12.0f;
    if (t > 1.0f)
        return -12.0f;
    return 12.0f - 24.0f * t;
}

// Inverse of gainAt within the area, but without its limits: a gain beyond 12 dB either way lands
// outside the faders.
float GraphicEqView::yFor (float dB) const noexcept
{
    const auto area = faderArea();
    return area.getY() + (12.0f - dB) / 24.0f * area.getHeight();
}

// Needs hasArea to be true, since the index from bandAt is used unchecked, and an open gesture on
// the band it sets.
void GraphicEqView::setFromMouse (const juce::MouseEvent& event)
{
    const auto dB = gainAt (event.position.y);
    if (!std::isfinite (dB))
        return;

    entries[static_cast<size_t> (bandAt (event.position.x))]->attachment->setValueAsPartOfGesture (dB);
}

void GraphicEqView::mouseDown (const juce::MouseEvent& event)
{
    // Without a fader area a press has no band and no height to mean.
    if (!hasArea())
        return;

    // A sweep can reach any band, so every band's gesture opens at the press and stays open until
    // mouseUp.
    for (auto& band : entries)
        band->attachment->beginGesture();

    dragging = true;
    setFromMouse (event);
}

void GraphicEqView::mouseDrag (const juce::MouseEvent& event)
{
    if (dragging && hasArea())
        setFromMouse (event);
}

void GraphicEqView::mouseUp (const juce::MouseEvent&)
{
    // Tests dragging and not hasArea, so the gestures are closed even if the view lost its area
    // during the drag.
    if (!dragging)
        return;

    dragging = false;
    for (auto& band : entries)
        band->attachment->endGesture();
}

void GraphicEqView::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (!hasArea())
        return;

    // JUCE calls this after mouseUp, when the drag's gestures have ended, so this complete gesture
    // does not nest inside one of them.
    entries[static_cast<size_t> (bandAt (event.position.x))]->attachment->setValueAsCompleteGesture (0.0f);
}

void GraphicEqView::paint (juce::Graphics& g)
{
    const auto area = faderArea();
    const auto count = getNumBands();
    if (count == 0 || area.isEmpty())
        return;

    // The same division as in bandAt, so a fader is drawn across the x range that selects it.
    const auto bandWidth = area.getWidth() / static_cast<float> (count);
    const auto zero = yFor (0.0f);
    g.setFont (ui::makeFont (10.0f));

    for (const auto level : { 12, 6, 0, -6, -12 })
    {
        const auto y = yFor (static_cast<float> (level));
        g.setColour (level == 0 ? ui::theme::borderStrong : ui::theme::gridBeat);
        g.drawHorizontalLine (juce::roundToInt (y), area.getX(), area.getRight());
        g.setColour (ui::theme::textSecondary);
        g.drawText (juce::String (level), juce::Rectangle<float> (0.0f, y - 7.0f, 22.0f, 14.0f),
                    juce::Justification::centredRight);
    }

    for (int i = 0; i < count; ++i)
    {
        const auto& band = *entries[static_cast<size_t> (i)];
        const auto centre = area.getX() + (static_cast<float> (i) + 0.5f) * bandWidth;
        const auto y = yFor (band.gainDb);
        const auto track = juce::jmin (0.3f * bandWidth, 6.0f);

        g.setColour (ui::theme::backgroundInput);
        g.fillRoundedRectangle (centre - track / 2.0f, area.getY(), track, area.getHeight(), track / 2.0f);

        g.setColour (ui::theme::accent);
        // The bar runs between the 0 dB line and the gain. Taking the smaller y as its top serves
        // both signs: a boost starts at the cap, a cut at the zero line.
        g.fillRect (centre - track / 2.0f, juce::jmin (zero, y), track, std::abs (y - zero));

        // Leaves a gap between neighbouring caps: a band 30 wide gets the full 18, one 12 wide
        // gets 8.
        const auto cap = juce::jmin (bandWidth - 4.0f, 18.0f);
        g.setColour (ui::theme::textPrimary);
        g.fillRoundedRectangle (centre - cap / 2.0f, y - 3.0f, cap, 6.0f, 2.0f);

        g.setColour (ui::theme::textSecondary);
        g.drawFittedText (band.label, juce::roundToInt (centre - bandWidth / 2.0f),
                          juce::roundToInt (static_cast<float> (getHeight()) - 16.0f), juce::roundToInt (bandWidth), 16,
                          juce::Justification::centred, 1, 0.55f);
    }
}

} // namespace nq::plugins
