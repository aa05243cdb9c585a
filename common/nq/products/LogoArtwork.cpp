/*
 * Paints a logo of fixed size into a new image: a gradient badge with the name's upper-case
 * initial, and the full name beside it.
 */
#include "nq/products/LogoArtwork.h"

#include "nq/plugins/ui/FontOptions.h"

namespace nq::products
{
namespace
{
constexpr int logoWidth = 320;
constexpr int logoHeight = 96;
} // namespace

juce::Image drawProductLogo (const juce::String& name, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, logoWidth, logoHeight, true);
    juce::Graphics g (image);

    const juce::Rectangle<float> badge (8.0f, 8.0f, 80.0f, 80.0f);
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.3f), badge.getTopLeft(), colour.darker (0.4f),
                                             badge.getBottomRight(), false));
    g.fillRoundedRectangle (badge, 18.0f);

    g.setColour (juce::Colours::white);
    g.setFont (plugins::ui::makeFont (54.0f, juce::Font::bold));
    g.drawText (name.substring (0, 1).toUpperCase(), badge, juce::Justification::centred, false);

    g.setFont (plugins::ui::makeFont (44.0f, juce::Font::bold));
    // The name starts 16 pixels after the badge's right edge at 88 and may run to 312. A minimum
    // scale of 1 keeps long names from being squeezed.
    g.drawFittedText (name, 104, 8, logoWidth - 112, 80, juce::Justification::centredLeft, 1, 1.0f);
    return image;
}
} // namespace nq::products
