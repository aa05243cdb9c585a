/*
 * Checks how the grand's look draws knobs and text boxes, and the shapes of its icons. KnobImage
 * paints a slider into an image once, in its constructor, and the knob tests then probe single
 * points of that image for the accent blue, by radius and angle. The icon tests need no pixels:
 * they compare path bounds and the text form of the paths, so the order in which an icon adds its
 * segments matters as well.
 */
#include "nq/piano/ui/GrandIcons.h"
#include "nq/piano/ui/GrandLookAndFeel.h"
#include "nq/plugins/ui/Theme.h"

#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nq::piano::ui;

namespace
{
// The travel covers 1.5 pi, or 270 degrees. Its middle is 2 pi, straight up, so position 0.5 is at
// the top of the knob.
constexpr float start = juce::MathConstants<float>::pi * 1.25f;
constexpr float end = juce::MathConstants<float>::pi * 2.75f;

struct KnobImage
{
    KnobImage (double minimum, double maximum, double value, bool enabled = true)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRotaryParameters (start, end, true);
        slider.setRange (minimum, maximum);
        slider.setValue (value, juce::dontSendNotification);
        slider.setEnabled (enabled);
        slider.setLookAndFeel (&look);
        slider.setBounds (0, 0, 76, 76);
        image = juce::Image (juce::Image::ARGB, 76, 76, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF222327));
        slider.paintEntireComponent (g, false);
        // The picture is finished, so the slider lets go of the look here; a look must not be
        // destroyed while a component still uses it.
        slider.setLookAndFeel (nullptr);
    }

    /** Whether the stroke at that radius and angle (0 up, clockwise) is the accent blue. */
    bool blueAt (float radius, float angle) const
    {
        // Thin diagonal strokes cover no single pixel fully: look at the pixel and its neighbours.
        const int x = juce::roundToInt (38.0f + radius * std::sin (angle)),
                  y = juce::roundToInt (38.0f - radius * std::cos (angle));
        // Blue must be strong and well above red, so grey and white strokes do not count. The
        // background has a blue of only 39.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (const auto c = image.getPixelAt (x + dx, y + dy);
                    c.getBlue() > 150 && c.getBlue() > c.getRed() + 60)
                    return true;
        return false;
    }

    static constexpr float r = 36.0f;
    // Ticks 0 to 10 divide the travel into ten steps; tick 5 points straight up.
    float tickAngle (int i) const { return start + (float)i / 10.0f * (end - start); }
    float angleOf (float position) const { return start + position * (end - start); }

    GrandLookAndFeel look;
    juce::Slider slider;
    juce::Image image;
};
} // namespace

TEST (GrandLookAndFeel, TicksLightUpToTheValueAndTheLastOnlyAtTheTop)
{
    // The last tick needs a position of practically 1, so a knob just short of its maximum does
    // not look fully open.
    EXPECT_TRUE (GrandLookAndFeel::tickLit (10, 0.999f));
    EXPECT_FALSE (GrandLookAndFeel::tickLit (10, 0.998f));
    EXPECT_TRUE (GrandLookAndFeel::tickLit (0, 0.0f));

    const KnobImage half (0.0, 1.0, 0.5);
    // At 0.5 the ticks 0 to 5 are lit and 6 is the first dark one. They are probed at radius 34,
    // outside the value arc at 29.5.
    EXPECT_TRUE (half.blueAt (KnobImage::r - 2.0f, half.tickAngle (0)));
    EXPECT_TRUE (half.blueAt (KnobImage::r - 2.0f, half.tickAngle (5)));
    EXPECT_FALSE (half.blueAt (KnobImage::r - 2.0f, half.tickAngle (6)));
    EXPECT_TRUE (nq::test::saveSnapshot (half.image, "grand-knob-half"));
}

TEST (GrandLookAndFeel, ValueArcStartsAtZeroOfTheRangeAndDisabledKnobsHaveNone)
{
    const float arc = KnobImage::r - 6.5f;
    // -24..24 at +12: the arc runs from the top (zero) to three quarters; the start of travel stays dark.
    const KnobImage bipolar (-24.0, 24.0, 12.0);
    // +12 is at (12 + 24) / 48 = 0.75 of the travel and zero at 0.5. So 0.6 is on the arc, 0.2
    // lies before its start and 0.9 past its end.
    EXPECT_TRUE (bipolar.blueAt (arc, bipolar.angleOf (0.6f)));
    EXPECT_FALSE (bipolar.blueAt (arc, bipolar.angleOf (0.2f)));
    EXPECT_FALSE (bipolar.blueAt (arc, bipolar.angleOf (0.9f)));

    const KnobImage unipolar (0.0, 1.0, 0.75);
    EXPECT_TRUE (unipolar.blueAt (arc, unipolar.angleOf (0.2f)));
    EXPECT_FALSE (unipolar.blueAt (arc, unipolar.angleOf (0.9f)));

    const KnobImage disabled (0.0, 1.0, 0.75, false);
    // These positions all lie below the value of 0.75, so an enabled knob would show blue at them.
    for (const float p : { 0.0f, 0.2f, 0.5f, 0.7f })
    {
        EXPECT_FALSE (disabled.blueAt (arc, disabled.angleOf (p))) << p;
        EXPECT_FALSE (disabled.blueAt (KnobImage::r - 2.0f, disabled.angleOf (p))) << p;
    }
}

TEST (GrandLookAndFeel, SliderTextBoxesSitOnTheInputColour)
{
    GrandLookAndFeel look;
    juce::Slider enabled, disabled;
    disabled.setEnabled (false);
    // createSliderTextBox hands over a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<juce::Label> on (look.createSliderTextBox (enabled)), off (look.createSliderTextBox (disabled));
    EXPECT_EQ (on->findColour (juce::Label::backgroundColourId), nq::plugins::ui::theme::backgroundInput);
    EXPECT_EQ (on->findColour (juce::Label::textColourId), nq::plugins::ui::theme::textPrimary);
    EXPECT_EQ (off->findColour (juce::Label::textColourId), nq::plugins::ui::theme::textDisabled);
    EXPECT_EQ (on->findColour (juce::TextEditor::focusedOutlineColourId), nq::plugins::ui::theme::accent);
}

TEST (GrandIcons, LidHeightsAndSharedOutlines)
{
    struct Case
    {
        int state;
        float y;
    };
    // States 2, 1 and 0 have their own heights; 3 and -1 fall back to that of state 0. The lower
    // edge stays at 0.80, so only the top of the lid moves.
    for (const auto [state, y] :
         { Case { 2, 0.20f }, Case { 1, 0.50f }, Case { 0, 0.72f }, Case { 3, 0.72f }, Case { -1, 0.72f } })
    {
        const auto bounds = grandicons::lid (state).getBounds();
        EXPECT_FLOAT_EQ (bounds.getY(), y) << "state " << state;
        EXPECT_FLOAT_EQ (bounds.getBottom(), 0.80f);
    }

    const auto outline = grandicons::overview().toString();
    // The instrument icon must add the overview's outline first and its own details after it, or
    // the prefix no longer matches.
    EXPECT_TRUE (grandicons::instrument().toString().startsWith (outline));
    EXPECT_GT (grandicons::instrument().toString().length(), outline.length());

    // Only the outer strings bow: the middle strings' control points lie on their lines.
    const auto strings = grandicons::strings().toString();
    EXPECT_TRUE (strings.contains ("m 0.12 0.42 q 0.5 0.42 0.88 0.42")) << strings;
    EXPECT_TRUE (strings.contains ("m 0.12 0.58 q 0.5 0.58 0.88 0.58")) << strings;
    // The control point lies 0.10 off the line. A quadratic curve reaches half of that in its
    // middle, so this string bows up to 0.21.
    EXPECT_TRUE (strings.contains ("m 0.12 0.26 q 0.5 0.16 0.88 0.26")) << strings;
    EXPECT_TRUE (strings.contains ("m 0.12 0.74 q 0.5 0.84 0.88 0.74")) << strings;

    // Icons are drawn in a unit square, so the code that places them can scale by the target size
    // alone; a point outside would spill over the edge.
    for (const auto& icon : { grandicons::overview(), grandicons::keyboard(), grandicons::inside(),
                              grandicons::fromAbove(), grandicons::microphone(), grandicons::room(),
                              grandicons::hammer(), grandicons::action(), grandicons::cube(), grandicons::vector() })
    {
        const auto b = icon.getBounds();
        EXPECT_FALSE (icon.isEmpty());
        EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f).contains (b)) << icon.toString();
    }
}
