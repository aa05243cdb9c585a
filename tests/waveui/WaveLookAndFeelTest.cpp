/*
 * Draws knob dials into small images and checks single pixels of the value arc, its glow, the knob
 * body and the pointer; further tests cover the logo lookup and the clickable brand mark. drawDial
 * makes the picture for a position and an enabled state, and near compares a pixel with a theme
 * colour within a tolerance, since smoothed edges seldom hit a colour exactly. The pixel positions
 * follow from the dial's geometry: the centre is at (20, 20) in a 40 x 40 image. A change to the
 * radii or angles in the look and feel therefore moves the points to be read.
 */
#include "nq/wave/ui/Brand.h"
#include "nq/wave/ui/WaveLookAndFeel.h"

#include "nq/plugins/ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::wave::ui;
namespace theme = nq::plugins::ui::theme;

/** A 40 x 40 knob dial drawn alone on a transparent image. */
juce::Image drawDial (float position, bool enabled)
{
    WaveLookAndFeel lookAndFeel;
    juce::Slider slider;
    // The slider is there for its enabled state; the position is passed to the drawing call
    // directly.
    slider.setEnabled (enabled);
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);
    // The dial sweeps 1.5 pi, or 270 degrees, clockwise from the lower left. Position 0.5 is at 2
    // pi, straight up.
    lookAndFeel.drawRotarySlider (g, 0, 0, 40, 40, position, 1.25f * juce::MathConstants<float>::pi,
                                  2.75f * juce::MathConstants<float>::pi, slider);
    return image;
}

// Each colour channel may differ by the tolerance: with 24, a red of 100 matches 124 but not 125.
// Alpha is ignored, so a caller that needs an opaque pixel has to check that itself.
bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// The arc's top point lies at radius R - 1 = 17 straight above the centre; 3 pixels further out only the glow reaches.
TEST (WaveLookAndFeel, ValueArcGlowsOnlyWhenEnabledAndAboveTheMinimum)
{
    // Two inputs, then what must be seen on the arc and outside it.
    struct Case
    {
        float position;
        bool enabled;
        bool accentOnArc;
        bool disabledOnArc;
        bool glowOutside;
    };
    const Case cases[] {
        { 1.0f, true, true, false, true },
        { 0.001f, true, false, false, false }, // too small to show
        { 0.0f, true, false, false, false },
        { 1.0f, false, false, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.position << (c.enabled ? " enabled" : " disabled"));
        const auto image = drawDial (c.position, c.enabled);
        // Centre y 20 minus the radius 17 gives y 3; the glow is read at y 0.
        const auto arc = image.getPixelAt (20, 3);
        EXPECT_EQ (near (arc, waveAccent, 24), c.accentOnArc) << arc.toDisplayString (true);
        EXPECT_EQ (near (arc, theme::textDisabled, 12) && arc.getAlpha() > 200, c.disabledOnArc)
            << arc.toDisplayString (true);
        EXPECT_EQ (image.getPixelAt (20, 0).getAlpha() > 0, c.glowOutside);
    }
}

TEST (WaveLookAndFeel, NoValueArcAtTheVeryStart)
{
    // The arc would begin at the lower left: at 0.001 nothing accent-coloured is drawn there.
    const auto start =
        juce::Point<float> (20.0f, 20.0f) + juce::Point<float> (std::sin (1.26f * juce::MathConstants<float>::pi),
                                                                -std::cos (1.26f * juce::MathConstants<float>::pi)) *
                                                17.0f;
    // The point lies at 1.26 pi, just past the start at 1.25 pi, and rounds to pixel (8, 32). At
    // 0.001 the arc would end near 1.2515 pi and not reach it; at 0.05 it ends at 1.325 pi and
    // covers it.
    const auto image = drawDial (0.001f, true);
    EXPECT_FALSE (near (image.getPixelAt (juce::roundToInt (start.x), juce::roundToInt (start.y)), waveAccent, 60));
    const auto lit = drawDial (0.05f, true);
    EXPECT_TRUE (near (lit.getPixelAt (juce::roundToInt (start.x), juce::roundToInt (start.y)), waveAccent, 60));
}

TEST (WaveLookAndFeel, KnobBodyHasTheRadiusOfTheDial)
{
    // R = 18, knob radius 13.32: the body's top edge lies at y 6.68, the gap to the track above it is empty.
    const auto image = drawDial (0.0f, true);
    // Row 5 is above the body's edge, row 8 well inside it.
    EXPECT_EQ (image.getPixelAt (20, 5).getAlpha(), 0);
    const auto body = image.getPixelAt (20, 8);
    EXPECT_EQ (body.getAlpha(), 255);
    EXPECT_GT (body.getBrightness(), 0.3f); // the light top of the body gradient
    // A disabled pointer is textDisabled, an enabled one white.
    const auto pointerAt = juce::Point<int> (
        juce::roundToInt (20.0f + 0.55f * 13.32f * std::sin (1.25f * juce::MathConstants<float>::pi)),
        juce::roundToInt (20.0f - 0.55f * 13.32f * std::cos (1.25f * juce::MathConstants<float>::pi)));
    // The pointer is read at 0.55 of the knob radius, 7.33 pixels from the centre towards the
    // lower left, which rounds to (15, 25).
    EXPECT_GT (image.getPixelAt (pointerAt.x, pointerAt.y).getBrightness(), 0.75f);
    const auto disabled = drawDial (0.0f, false);
    EXPECT_TRUE (near (disabled.getPixelAt (pointerAt.x, pointerAt.y), theme::textDisabled, 16));
}

TEST (Brand, FamilyLogosByExactId)
{
    for (const char* id : { "tolvane", "brasko", "sostavo", "kettavo", "corvella" })
        EXPECT_TRUE (familyLogo (id).isValid()) << id;
    // The comparison is case-sensitive: a capital letter is enough to make a known id unknown, and
    // an unknown id gives an invalid image.
    for (const char* id : { "ondrel", "Brasko", "", "daw" })
        EXPECT_FALSE (familyLogo (id).isValid()) << id;
    EXPECT_TRUE (brandLogo().isValid());
}

TEST (Brand, MarkOpensOnlyOnAReleaseInside)
{
    BrandMark mark;
    mark.setBounds (0, 0, 72, 44);
    int clicks = 0;
    mark.onClick = [&] { ++clicks; };
    const auto release = [&] (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        // The press is put at (10, 10) both times, so the release point alone decides. x 100 is
        // outside the 72 pixel wide mark.
        mark.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f,
                                        0.0f, 0.0f, &mark, &mark, now, { 10.0f, 10.0f }, now, 1, false));
    };
    release ({ 10.0f, 10.0f });
    EXPECT_EQ (clicks, 1);
    release ({ 100.0f, 10.0f });
    EXPECT_EQ (clicks, 1);
}
} // namespace
