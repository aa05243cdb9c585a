/*
 * Checks the look and feel in two ways: it calls the static geometry helpers with plain numbers,
 * and it paints real components into an image and samples single pixels. The pixel positions are
 * worked out from the same geometry, so a change to a margin or a size needs new coordinates in
 * the painting tests as well. Colours are compared with the theme constants, not with literal
 * values.
 */
#include "Painting.h"

#include "nq/plugins/ui/PluginLookAndFeel.h"
#include "nq/plugins/ui/Theme.h"

#include <gtest/gtest.h>

using nq::plugins::ui::PluginLookAndFeel;
using nq::test::paintInto;
namespace theme = nq::plugins::ui::theme;

TEST (PluginLookAndFeel, KnobGeometryFollowsTheArea)
{
    struct Case
    {
        int size;
        float radius, line, arc, body, pointer;
    };
    const Case cases[] = {
        { 26, 10.0f, 2.0f, 9.0f, 6.0f, 2.7f },
        { 46, 20.0f, 2.4f, 18.8f, 15.2f, 6.84f },
        { 4, 0.0f, 2.0f, -1.0f, -4.0f, -1.8f },
    };
    for (const auto& c : cases)
    {
        const auto k = PluginLookAndFeel::knobGeometry (10, 20, c.size, c.size);
        EXPECT_FLOAT_EQ (k.radius, c.radius) << c.size;
        EXPECT_FLOAT_EQ (k.lineWidth, c.line) << c.size;
        EXPECT_FLOAT_EQ (k.arcRadius, c.arc) << c.size;
        EXPECT_NEAR (k.bodyRadius, c.body, 1e-5f) << c.size;
        EXPECT_NEAR (k.pointerLength, c.pointer, 1e-5f) << c.size;
        // At 6 or below nothing is left after the margin of 3 on each side, so the centre is
        // checked only for larger knobs.
        if (c.size > 6)
        {
            EXPECT_EQ (k.centre, juce::Point<float> (10.0f + c.size * 0.5f, 20.0f + c.size * 0.5f));
        }
    }

    // A wide area uses the smaller side.
    EXPECT_FLOAT_EQ (PluginLookAndFeel::knobGeometry (0, 0, 200, 46).radius, 20.0f);
}

TEST (PluginLookAndFeel, ValueArcStartsAtZeroOnBipolarRanges)
{
    const float start = -2.0f, end = 2.0f;
    struct Case
    {
        double min, max;
        float origin;
    };
    // For -12 to 36, zero lies a quarter of the way along, so the origin is -2 + 0.25 * 4 = -1.
    // Where zero is an end of the range or outside it, the arc begins at the start angle, for -10
    // to 0 as well.
    const Case cases[] = {
        { -24, 24, 0.0f }, { -12, 36, -1.0f }, { 0, 1, start }, { -10, 0, start }, { 1, 10, start }
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (PluginLookAndFeel::knobOriginAngle (c.min, c.max, start, end), c.origin)
            << c.min << ".." << c.max;
}

TEST (PluginLookAndFeel, SwitchAndComboGeometry)
{
    struct Case
    {
        float height, trackHeight, trackWidth;
    };
    // The track is 4 less than the height, at most 18, and 1.8 times as wide as high: a height of
    // 14 gives 10 by 18. Its left edge sits 2 inside the area, here 5 + 2.
    for (auto c : { Case { 40, 18, 32.4f }, Case { 14, 10, 18 }, Case { 22, 18, 32.4f } })
    {
        const auto track = PluginLookAndFeel::switchTrack ({ 5.0f, 0.0f, 200.0f, c.height });
        EXPECT_FLOAT_EQ (track.getHeight(), c.trackHeight);
        EXPECT_FLOAT_EQ (track.getWidth(), c.trackWidth);
        EXPECT_FLOAT_EQ (track.getX(), 7.0f);
        EXPECT_FLOAT_EQ (track.getCentreY(), c.height * 0.5f);
    }

    EXPECT_EQ (PluginLookAndFeel::comboArrowZone (120, 24), juce::Rectangle<float> (101.5f, 6.5f, 12.0f, 11.0f));
    EXPECT_EQ (PluginLookAndFeel::comboArrowZone (20, 40).getWidth(), 7.0f); // at most the box width
}

TEST (PluginLookAndFeel, ThemeColoursOnTheFrameworkIds)
{
    PluginLookAndFeel look;
    const std::pair<int, juce::Colour> cases[] = {
        { juce::ResizableWindow::backgroundColourId, theme::backgroundBase },
        { juce::ComboBox::outlineColourId, theme::borderSubtle },
        { juce::Slider::rotarySliderOutlineColourId, theme::borderStrong },
        { juce::Slider::textBoxHighlightColourId, theme::accentSoft },
        { juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack },
        { juce::TooltipWindow::outlineColourId, theme::borderStrong },
        { juce::PopupMenu::highlightedBackgroundColourId, theme::accent },
    };
    for (const auto& [id, colour] : cases)
        EXPECT_EQ (look.findColour (id), colour) << std::hex << id;

    EXPECT_EQ (look.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground),
               theme::backgroundPanel);
    EXPECT_EQ (theme::meterClip, theme::record);
    // An alpha of 0x33 is 51 of 255, or 20 percent.
    EXPECT_EQ (theme::accentSoft, theme::accent.withAlpha (static_cast<juce::uint8> (0x33)));
}

TEST (PluginLookAndFeel, LabelsAlwaysDrawTwelveHigh)
{
    PluginLookAndFeel look;
    juce::Label label;
    label.setFont (juce::Font (20.0f));
    // The label's own height of 20 has to be ignored.
    EXPECT_FLOAT_EQ (look.getLabelFont (label).getHeight(), 12.0f);
}

TEST (PluginLookAndFeel, SwitchIsPaintedByStateAndEnablement)
{
    PluginLookAndFeel look;
    struct Case
    {
        bool on, enabled;
        juce::Colour track, knob;
    };
    // A disabled switch that is on has the same track colour as one that is off, so the knob's
    // position is what still tells them apart.
    const Case cases[] = {
        { true, true, theme::accent, theme::textPrimary },
        { true, false, theme::backgroundInput, theme::textDisabled },
        { false, true, theme::backgroundInput, theme::textPrimary },
    };

    for (const auto& c : cases)
    {
        juce::ToggleButton button ("Power");
        button.setLookAndFeel (&look);
        button.setBounds (0, 0, 120, 40);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        const auto image = paintInto (button);
        button.setLookAndFeel (nullptr);

        // Track 32.4 x 18 at (2, 11); knob 14 across at its right end when on, its left end when off.
        const auto trackSample = c.on ? juce::Point<int> (8, 20) : juce::Point<int> (28, 20);
        const auto knobCentre = c.on ? juce::Point<int> (25, 20) : juce::Point<int> (11, 20);
        EXPECT_EQ (image.getPixelAt (trackSample.x, trackSample.y), c.track) << c.on << c.enabled;
        EXPECT_EQ (image.getPixelAt (knobCentre.x, knobCentre.y), c.knob) << c.on << c.enabled;
    }
}

TEST (PluginLookAndFeel, DisabledKnobHasNoValueArcAndADimBody)
{
    PluginLookAndFeel look;
    for (bool enabled : { true, false })
    {
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&look);
        slider.setRange (0.0, 1.0);
        // At the maximum the value arc covers the whole sweep from -2.5 to 2.5, which includes the
        // top at angle 0.
        slider.setValue (1.0);
        slider.setRotaryParameters (-2.5f, 2.5f, true);
        slider.setBounds (0, 0, 46, 46);
        slider.setEnabled (enabled);
        const auto image = paintInto (slider);
        slider.setLookAndFeel (nullptr);

        // Arc radius 18.8 around (23, 23): the top of the ring lies inside the swept value arc.
        EXPECT_EQ (image.getPixelAt (23, 23 - 19), enabled ? theme::accent : theme::borderStrong) << enabled;
        // This pixel is about 11.3 from the centre, inside the body radius of 15.2 and clear of
        // the ring.
        EXPECT_EQ (image.getPixelAt (23 + 8, 23 + 8), enabled ? theme::backgroundElevated : theme::backgroundPanel)
            << enabled;
    }
}
