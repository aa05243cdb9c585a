/*
 * Paints the look and feel's button background, then an optional icon and the text in one ink
 * colour. The painting and the ideal width share one font rule, so a width asked for a height fits
 * the text drawn at it.
 */
#include "nq/plugins/ui/IconTextButton.h"

#include <algorithm>
#include <cmath>

namespace nq::plugins::ui
{
namespace
{
// Text grows with the button up to 15: a height of 20 gives 11.6, and from 26 upwards the limit
// applies.
juce::Font textFont (int height) { return juce::Font (std::min (15.0f, 0.58f * static_cast<float> (height))); }
} // namespace

IconTextButton::IconTextButton (const juce::String& text, juce::Path newIcon)
    : juce::TextButton (text), icon (std::move (newIcon))
{
}

void IconTextButton::setIcon (juce::Path newIcon)
{
    icon = std::move (newIcon);
    repaint();
}

int IconTextButton::getIdealWidth (int height) const
{
    const auto text = getButtonText();
    int width = text.isEmpty() ? 0 : juce::roundToInt (textFont (height).getStringWidthFloat (text)) + 8;
    // The fixed parts stand for margins and the gap after the icon. At height 24 an icon alone
    // needs 13 + 16 = 29.
    width += icon.isEmpty() ? 12 : juce::roundToInt (0.56f * static_cast<float> (height)) + 16;
    return width;
}

void IconTextButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool on = getToggleState();
    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, findColour (on ? buttonOnColourId : buttonColourId), highlighted, down);

    auto ink = findColour (on ? textColourOnId : textColourOffId);
    if (!isEnabled())
        ink = ink.withMultipliedAlpha (0.45f);

    const auto bounds = getLocalBounds().toFloat();
    const float areaHeight = std::max (0.0f, bounds.getHeight() - 6.0f);
    auto area = juce::Rectangle<float> (bounds.getX() + 6.0f, bounds.getY() + 3.0f,
                                        std::max (0.0f, bounds.getWidth() - 12.0f), areaHeight);
    // At height 24 the area is 18 high and the icon 12.96; from a height of about 29 it stays at
    // 16.
    const float iconSize = std::min (16.0f, 0.72f * areaHeight);
    const auto text = getButtonText();

    if (!icon.isEmpty())
    {
        const float top = area.getY() + (area.getHeight() - iconSize) / 2.0f;
        juce::Rectangle<float> slot;
        if (text.isNotEmpty())
        {
            // The icon takes its slot and a gap of 3 from the left, and the text gets what
            // remains. The limits keep the area from going negative in a narrow button.
            slot = area.removeFromLeft (std::min (area.getWidth(), iconSize + 2.0f));
            area.removeFromLeft (std::min (area.getWidth(), 3.0f));
        }
        else
        {
            slot = area;
        }
        const auto target = juce::Rectangle<float> (slot.getCentreX() - iconSize / 2.0f, top, iconSize, iconSize);
        // A copy is scaled, so the stored icon stays in the unit square for the next paint.
        juce::Path scaled (icon);
        scaled.applyTransform (
            juce::AffineTransform::scale (iconSize, iconSize).translated (target.getX(), target.getY()));
        g.setColour (ink);
        g.strokePath (scaled, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (text.isEmpty())
        return;

    g.setColour (ink);
    g.setFont (textFont (getHeight()));
    // The text may be squeezed to 80 percent of its width before it is shortened.
    g.drawFittedText (text, area.toNearestInt(),
                      icon.isEmpty() ? juce::Justification::centred : juce::Justification::centredLeft, 1, 0.8f);
}
} // namespace nq::plugins::ui
