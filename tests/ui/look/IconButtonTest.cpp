/*
 * Checks how an icon button paints and when it asks to be repainted. Buttons are set up directly,
 * painted into transparent images by paintButton and examined either at single pixels with
 * sameColour or by the centre of a colour's pixels with centreOf. The state and layout tests also
 * collect their images on a strip that is saved as a snapshot. The repaint test paints nothing
 * itself and counts invalidations through an attached image cache.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/ui/look/IconButton.h"

#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{

namespace theme = nq::plugins::ui::theme;
using nq::ui::Icon;
using nq::ui::IconButton;

juce::Image paintButton (IconButton& button)
{
    // The last argument clears the image to transparent, so the alpha of a faded background can be
    // read back from it.
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    button.paintEntireComponent (g, false);
    return image;
}

// Compares channel by channel, alpha included. JUCE keeps ARGB pixels premultiplied, so at alpha
// 0.4 a channel comes back in steps of about 2.5, which the default tolerance of 3 absorbs.
bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

/** Centre of the pixels painted in (nearly) the colour, or nothing when there are none. */
std::optional<juce::Point<float>> centreOf (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> within)
{
    juce::Point<float> sum;
    int count = 0;

    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            if (sameColour (image.getPixelAt (x, y), colour, 8))
            {
                // Half a pixel is added to get from a pixel's corner to its middle: columns 50 to
                // 69 average to 60.0 and not 59.5.
                sum += { (float)x + 0.5f, (float)y + 0.5f };
                ++count;
            }

    // Also keeps the division below from running with a count of zero.
    if (count == 0)
        return std::nullopt;

    return sum / (float)count;
}

TEST (IconButton, NameTooltipAndStartingState)
{
    IconButton labelled (Icon::play, "Start playback", "Play");
    EXPECT_EQ (labelled.getButtonText(), "Play");
    EXPECT_EQ (labelled.getTooltip(), "Start playback");
    EXPECT_EQ (labelled.getOnColour(), theme::accent);
    EXPECT_FALSE (labelled.isCompact());

    // With an empty label the button text falls back to the tooltip text, so the button still has
    // a name.
    IconButton bare (Icon::stop, "Stop", {});
    EXPECT_EQ (bare.getButtonText(), "Stop");
}

TEST (IconButton, BackgroundFollowsToggleThenPressThenHoverAndFadesWhenDisabled)
{
    struct Case
    {
        bool toggled;
        juce::Button::ButtonState state;
        bool enabled;
        juce::Colour background;
        juce::Colour icon;
        const char* what;
    };

    const auto onColour = juce::Colour (0xFF22AA55);
    // The order of precedence shows in the rows: toggled on gives onColour whether hovered or
    // pressed, and pressed replaces the hover colour. Disabling keeps the toggle's colour but
    // fades it to 40 %.
    const Case cases[] = {
        { false, juce::Button::buttonNormal, true, theme::backgroundElevated, theme::textPrimary, "normal" },
        { false, juce::Button::buttonOver, true, theme::backgroundElevated.brighter (0.15f), theme::textPrimary,
          "hover" },
        { false, juce::Button::buttonDown, true, theme::borderStrong, theme::textPrimary, "pressed" },
        { true, juce::Button::buttonNormal, true, onColour, theme::textPrimary, "on" },
        { true, juce::Button::buttonOver, true, onColour, theme::textPrimary, "on, hover" },
        { true, juce::Button::buttonDown, true, onColour, theme::textPrimary, "on, pressed" },
        { false, juce::Button::buttonNormal, false, theme::backgroundElevated.withAlpha (0.4f), theme::textDisabled,
          "disabled" },
        { true, juce::Button::buttonNormal, false, onColour.withAlpha (0.4f), theme::textDisabled, "disabled, on" },
    };

    auto strip = nq::test::makeBackdrop (40 * (int)std::size (cases), 40, theme::backgroundPanel);
    juce::Graphics sheet (strip);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        IconButton button (Icon::stop, "Stop", {});
        button.setOnColour (onColour);
        button.setSize (40, 40);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        // Set last, because a JUCE button works out its state anew from the mouse when its
        // enablement changes, which would undo a state set earlier.
        button.setState (c.state);

        const auto image = paintButton (button);
        // The stop square fills the middle; the background shows near the left edge.
        EXPECT_TRUE (sameColour (image.getPixelAt (4, 20), c.background))
            << c.what << ": " << image.getPixelAt (4, 20).toDisplayString (true);
        EXPECT_TRUE (sameColour (image.getPixelAt (20, 20), c.icon))
            << c.what << ": " << image.getPixelAt (20, 20).toDisplayString (true);

        // The cases stand side by side, 40 px apart: case 3 begins at x 120.
        sheet.drawImageAt (image, 40 * (int)i, 0);
    }

    EXPECT_TRUE (nq::test::saveSnapshot (strip, "icon-button-states"));
}

TEST (IconButton, IconAloneIsCentredAndALabelSitsBesideIt)
{
    struct Case
    {
        juce::String label;
        bool compact;
        juce::Point<float> iconCentre;
        bool textShown;
    };

    // On a 120 x 24 button: alone, the icon fills the centred 24 x 24 square; with a label it takes
    // (4, 2, 20, 20) and the text starts two pixels to its right.
    const Case cases[] = {
        { {}, false, { 60.0f, 12.0f }, false },
        { "Record", true, { 60.0f, 12.0f }, false },
        { "Record", false, { 14.0f, 12.0f }, true },
    };

    auto strip = nq::test::makeBackdrop (120, 24 * (int)std::size (cases), theme::backgroundPanel);
    juce::Graphics sheet (strip);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        IconButton button (Icon::record, "Record", c.label);
        button.setCompact (c.compact);
        button.setSize (120, 24);
        const auto image = paintButton (button);
        SCOPED_TRACE (c.label + (c.compact ? " compact" : ""));

        // The icon is the only thing within 13 pixels of its centre (the record disc has radius 7 at this size).
        const auto iconArea = juce::Rectangle<int> (26, 24).withCentre (c.iconCentre.toInt());
        const auto centre = centreOf (image, theme::textPrimary, iconArea);
        ASSERT_TRUE (centre.has_value());
        EXPECT_NEAR (centre->x, c.iconCentre.x, 0.6f);
        EXPECT_NEAR (centre->y, c.iconCentre.y, 0.6f);

        // With text the search starts at x 26, where the text begins. Without it, it starts at x
        // 74, just past the centred icon, which would otherwise be taken for text.
        const auto textArea = juce::Rectangle<int> (26, 0, 94, 24)
                                  .getIntersection (juce::Rectangle<int> (120, 24).withLeft (c.textShown ? 26 : 74));
        // Works both ways: text must be found when it is expected and must be absent when it is
        // not.
        EXPECT_EQ (centreOf (image, theme::textPrimary, textArea).has_value(), c.textShown);

        sheet.drawImageAt (image, 0, 24 * (int)i);
    }

    EXPECT_TRUE (nq::test::saveSnapshot (strip, "icon-button-layouts"));
}

/** Stands in for a component's image cache: every repaint of the component invalidates it first. */
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return count(); }
    bool invalidate (const juce::Rectangle<int>&) override { return count(); }
    void releaseResources() override {}

    // Returning false ends the repaint here, so it goes no further up to a parent or window. The
    // count is all that is needed.
    bool count()
    {
        ++repaints;
        return false;
    }

    int repaints = 0;
};

TEST (IconButton, RepaintsOnEveryChangeButNotForTheSameCompactMode)
{
    IconButton button (Icon::play, "Play", "Play");
    button.setBounds (0, 0, 80, 24);
    // JUCE drops repaints of an invisible component before they reach the cache, so without this
    // the count would stay at 0.
    button.setVisible (true);
    // The button takes ownership when it is attached and deletes the counter with itself, so there
    // is no delete here.
    auto* counter = new RepaintCounter();
    button.setCachedComponentImage (counter);

    // Repaints asked for by one change.
    auto repaintsOf = [&] (const std::function<void()>& change)
    {
        // Only the difference is used, so the repaint caused by attaching the counter does not
        // matter.
        const auto before = counter->repaints;
        change();
        return counter->repaints - before;
    };

    // A new button is not compact, so this asks for the mode it already has.
    EXPECT_EQ (repaintsOf ([&] { button.setCompact (false); }), 0);
    EXPECT_EQ (repaintsOf ([&] { button.setCompact (true); }), 1);
    EXPECT_TRUE (button.isCompact());
    EXPECT_EQ (repaintsOf ([&] { button.setCompact (true); }), 0);
    EXPECT_EQ (repaintsOf ([&] { button.setCompact (false); }), 1);
    // The icon, label and colour are the ones the button already has, yet each setter repaints
    // exactly once: only setCompact compares with the old value.
    EXPECT_EQ (repaintsOf ([&] { button.setIcon (Icon::play); }), 1);
    EXPECT_EQ (repaintsOf ([&] { button.setLabel ("Play"); }), 1);
    EXPECT_EQ (repaintsOf ([&] { button.setOnColour (theme::accent); }), 1);
    EXPECT_EQ (button.getIcon(), Icon::play);
    EXPECT_EQ (button.getLabel(), "Play");
}

TEST (IconButton, LongLabelIsShortenedWithinTheButton)
{
    IconButton button (Icon::save, "Save", "A label far too long for this small button");
    button.setSize (80, 24);
    const auto image = paintButton (button);

    // Nothing of the text reaches the last four pixels (the right margin).
    EXPECT_FALSE (centreOf (image, theme::textPrimary, { 76, 0, 4, 24 }).has_value());
    // Makes sure that text was painted at all, as a button without any would also leave the margin
    // free.
    EXPECT_TRUE (centreOf (image, theme::textPrimary, { 26, 0, 50, 24 }).has_value());
}

} // namespace
