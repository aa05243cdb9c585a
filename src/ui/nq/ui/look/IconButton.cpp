/*
 * Draws a rounded button with an icon and, unless it is compact or has no label, a text to the
 * right of it. The setters store a value and ask for a repaint, and paintButton reads these values
 * together with the button's own toggle, press and enabled state. getLabelledWidth repeats the
 * margins and the font of paintButton, so the two have to be changed together.
 */
#include "nq/ui/look/IconButton.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::ui
{

namespace theme = nq::plugins::ui::theme;

IconButton::IconButton (Icon iconToShow, const juce::String& tooltip, const juce::String& labelText)
    : juce::Button (labelText.isNotEmpty() ? labelText : tooltip), icon (iconToShow), label (labelText),
      onColour (theme::accent)
{
    setTooltip (tooltip);
}

IconButton::~IconButton() = default;

void IconButton::setOnColour (juce::Colour colour)
{
    onColour = colour;
    repaint();
}

void IconButton::setIcon (Icon newIcon)
{
    icon = newIcon;
    repaint();
}

void IconButton::setLabel (const juce::String& newLabel)
{
    label = newLabel;
    repaint();
}

void IconButton::setCompact (bool shouldBeCompact)
{
    if (compact == shouldBeCompact)
        return;

    compact = shouldBeCompact;
    repaint();
}

int IconButton::getLabelledWidth (int height) const
{
    // the margins and the icon's square of paintButton, then the label in its font
    const auto side = juce::jmax (0, height - 4);
    // For a height of 24 and a label 30.2 wide this is 4 + 20 + 2 + 31 + 4 = 61. Rounding the text
    // up keeps its last letter from being cut off.
    return 4 + side + 2 + juce::roundToInt (std::ceil (juce::Font (12.0f).getStringWidthFloat (label))) + 4;
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto enabled = isEnabled();

    // The toggle state wins over press and hover, so a toggled button keeps its colour under the mouse.
    auto background = theme::backgroundElevated;

    if (getToggleState())
        background = onColour;
    else if (down)
        background = theme::borderStrong;
    else if (highlighted)
        background = theme::backgroundElevated.brighter (0.15f);

    // Fades whichever colour was chosen above, so a disabled button still shows whether it is
    // toggled on.
    if (!enabled)
        background = background.withAlpha (0.4f);

    g.setColour (background);
    // The half-pixel inset keeps the rounded edge inside the bounds. The sizes are held at 0 for a
    // button smaller than a pixel.
    g.fillRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                            juce::jmax (0.0f, bounds.getHeight() - 1.0f), 4.0f);

    const auto iconColour = enabled ? theme::textPrimary : theme::textDisabled;

    if (label.isEmpty() || compact)
    {
        // The largest square that fits, so the icon keeps its proportions in a button of any
        // shape.
        const auto side = juce::jmin (bounds.getWidth(), bounds.getHeight());
        drawIcon (g, icon, juce::Rectangle<float> (side, side).withCentre (bounds.getCentre()), iconColour);
        return;
    }

    const auto innerWidth = juce::jmax (0.0f, bounds.getWidth() - 8.0f);
    const auto innerHeight = juce::jmax (0.0f, bounds.getHeight() - 4.0f);
    const auto side = juce::jmin (innerWidth, innerHeight);
    drawIcon (g, icon, { bounds.getX() + 4.0f, bounds.getY() + 2.0f, side, innerHeight }, iconColour);

    // Takes what the icon and the gap leave over. At a width of 61 and a height of 24 that is 53 -
    // 20 - 2 = 31, just the label's width from getLabelledWidth.
    const juce::Rectangle<float> textArea { bounds.getX() + 4.0f + side + 2.0f, bounds.getY() + 2.0f,
                                            juce::jmax (0.0f, innerWidth - side - 2.0f), innerHeight };
    g.setColour (iconColour);
    g.setFont (juce::Font (12.0f));
    g.drawText (label, textArea, juce::Justification::centredLeft, true);
}

} // namespace nq::ui
