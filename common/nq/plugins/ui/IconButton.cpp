/*
 * Strokes a unit-square icon scaled into an inset area of the button, over a raised ground while
 * hovered or pressed, in a colour that shows the disabled, toggled or plain state.
 */
#include "nq/plugins/ui/IconButton.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::plugins::ui
{
IconButton::IconButton (juce::Path iconPath, const juce::String& tooltip, bool toggles)
    : juce::Button (tooltip), icon (std::move (iconPath))
{
    setTooltip (tooltip);
    setClickingTogglesState (toggles);
}

juce::Rectangle<float> IconButton::iconArea (juce::Rectangle<float> bounds)
{
    // The inset comes from the width on both axes: 30 by 20 gives an icon area of 18 by 8.
    const auto inset = 0.2f * bounds.getWidth();
    return { bounds.getX() + inset, bounds.getY() + inset, std::max (0.0f, bounds.getWidth() - 2.0f * inset),
             std::max (0.0f, bounds.getHeight() - 2.0f * inset) };
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();

    if (highlighted || down)
    {
        g.setColour (theme::backgroundElevated);
        g.fillRoundedRectangle (bounds, 4.0f);
    }

    if (!isEnabled())
        g.setColour (theme::textDisabled);
    else if (getToggleState())
        g.setColour (theme::accent);
    else
        g.setColour (theme::textSecondary);

    const auto area = iconArea (bounds);
    const auto transform =
        juce::AffineTransform::scale (area.getWidth(), area.getHeight()).translated (area.getX(), area.getY());
    // The transform acts on the path's points before stroking, so the line stays 1.6 thick at any
    // button size.
    g.strokePath (icon, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  transform);
}
} // namespace nq::plugins::ui
