/*
 * Draws the program's alert boxes in place of the framework's own painting. The work is done in
 * layers: outline, clipped background, optional icon, then the text laid out by the caller, so
 * each step relies on the colour and clip set before it.
 */
#include "nq/ui/look/NqLookAndFeel.h"

namespace nq::ui
{
void NqLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                  juce::TextLayout& textLayout)
{
    constexpr float cornerSize = 4.0f;
    // The framework leaves this column left of the text when the box has an icon.
    constexpr int iconColumn = 80;

    // The 2 px outline is centred on the box's edge. The clip and the fill that follow start 1 px
    // further in, so the background covers the inner part and a thin rim stays visible.
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);
    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    int iconSpace = 0;
    if (const auto type = alert.getAlertType(); type != juce::MessageBoxIconType::NoIcon)
    {
        // With bounds starting at (1, 1) the icon spans x 15 to 67, which leaves it inside the 80
        // px column before the text.
        const auto area =
            juce::Rectangle<float> (14.0f, 22.0f, 52.0f, 52.0f).translated ((float)bounds.getX(), (float)bounds.getY());
        juce::Path icon;
        juce::Colour colour;
        juce::juce_wchar character;
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                              area.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
            colour = juce::Colour (0x66ff2a00);
            character = '!';
        }
        else
        {
            // Every type other than a warning gets the round shape; only the character tells
            // information from a question.
            icon.addEllipse (area);
            colour = juce::Colour (0xff00b0b9).withAlpha (0.4f);
            character = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
        }
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText ({ area.getHeight() * 0.7f, juce::Font::bold }, juce::String::charToString (character),
                              area.getX(), area.getY() + area.getHeight() * 0.15f, area.getWidth(),
                              area.getHeight() * 0.85f, juce::Justification::centred, false);
        // The character's outline joins the same path as the shape. Even-odd filling then cuts it
        // out as a hole, so the background shows through; with non-zero winding the character
        // could vanish into the shape.
        glyphs.createPath (icon);
        icon.setUsingNonZeroWinding (false);
        g.setColour (colour);
        g.fillPath (icon);
        iconSpace = iconColumn;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    const juce::Rectangle<int> text (bounds.getX() + iconSpace, 30, bounds.getWidth(),
                                     bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, text.toFloat());
}
} // namespace nq::ui
