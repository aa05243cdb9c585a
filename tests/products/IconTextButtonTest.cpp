/*
 * Checks the width the button asks for and where its content lands when painted. Layout is judged
 * from pixels: paint() renders the button into an image with everything but text and icon made
 * transparent, then inkColumns() and maxAlpha() measure what is left. No reference images are
 * needed, but positions need tolerances for glyph shapes and antialiasing.
 */
#include "nq/plugins/ui/IconTextButton.h"

#include <gtest/gtest.h>

namespace
{
using nq::plugins::ui::IconTextButton;

juce::Path cross()
{
    juce::Path p;
    p.startNewSubPath (0.0f, 0.0f);
    p.lineTo (1.0f, 1.0f);
    p.startNewSubPath (1.0f, 0.0f);
    p.lineTo (0.0f, 1.0f);
    return p;
}

/** The button painted on a black ground in white ink, without the look and feel's background. */
juce::Image paint (IconTextButton& button)
{
    // Both toggle states get the same colours, so the result does not depend on the button being
    // on or off.
    for (const int id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId })
        button.setColour (id, juce::Colours::transparentBlack);
    button.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    for (const int id : { juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        button.setColour (id, juce::Colours::white);
    // The image starts fully transparent, so the alpha of a pixel measures drawn ink alone.
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    button.paintEntireComponent (g, false);
    return image;
}

/** The horizontal extent of the drawn ink, [first, last] column. */
std::pair<int, int> inkColumns (const juce::Image& image)
{
    // With no ink the result is { width, -1 }, a first column beyond the last. Alpha of 40 or less
    // counts as no ink, which keeps faint antialiased edges from widening the extent.
    int first = image.getWidth(), last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 40)
            {
                first = std::min (first, x);
                last = std::max (last, x);
            }
    return { first, last };
}

int maxAlpha (const juce::Image& image)
{
    int alpha = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            alpha = std::max (alpha, static_cast<int> (image.getPixelAt (x, y).getAlpha()));
    return alpha;
}

TEST (IconTextButton, IdealWidthAddsTextIconAndMargins)
{
    IconTextButton textOnly ("Mixer", {});
    const int textWidth = juce::roundToInt (juce::Font (15.0f).getStringWidthFloat ("Mixer"));
    EXPECT_EQ (textOnly.getIdealWidth (28), textWidth + 8 + 12);
    IconTextButton iconOnly ({}, cross());
    EXPECT_EQ (iconOnly.getIdealWidth (28), 16 + 16);
    IconTextButton both ("Mixer", cross());
    // The margins count once: text alone takes textWidth + 20 and the icon alone 32, but together
    // they take textWidth + 40, not textWidth + 52.
    EXPECT_EQ (both.getIdealWidth (28), textWidth + 8 + 16 + 16);
}

TEST (IconTextButton, CentresAloneAndPutsTheTextAfterTheIcon)
{
    IconTextButton empty;
    empty.setSize (90, 26);
    // Also shows that paint() leaves no background or outline behind, on which the other
    // measurements rely.
    EXPECT_EQ (maxAlpha (paint (empty)), 0);

    IconTextButton iconOnly ({}, cross());
    iconOnly.setSize (90, 26);
    const auto [iconFirst, iconLast] = inkColumns (paint (iconOnly));
    // Half of the width of 90 is 45. Columns are inclusive, so ink over the full width, 0 to 89,
    // would give 44.5, well inside the tolerance.
    EXPECT_NEAR ((iconFirst + iconLast) / 2.0, 45.0, 1.5);

    // Starts with text only, so that textLast records where centred text ends before the icon is
    // added.
    IconTextButton both ("Room", {});
    both.setSize (90, 26);
    const auto [textFirst, textLast] = inkColumns (paint (both));
    EXPECT_NEAR ((textFirst + textLast) / 2.0, 45.0, 2.5);
    both.setIcon (cross());
    const auto [first, last] = inkColumns (paint (both));
    EXPECT_LE (first, 8); // the icon starts the content at x 6
    // Centred content would have grown to both sides. Ending further left than the centred text
    // shows that icon and text are laid out from the left edge.
    EXPECT_LT (last, textLast);

    // Disabled: ink at 45 % of its alpha.
    const int enabledAlpha = maxAlpha (paint (both));
    both.setEnabled (false);
    // With an enabled alpha of 255 the target is 114.75, so 112 to 117 pass.
    EXPECT_NEAR (maxAlpha (paint (both)), 0.45 * enabledAlpha, 3.0);
}
} // namespace
