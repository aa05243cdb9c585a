/*
 * Draws the rotary knobs with plain vector shapes, from back to front: track, value arc, shadow,
 * metal body, notches, cap and pointer. The small helpers share one angle convention with JUCE's
 * sliders, so the arc and the pointer meet at the same angle. strokeGlow is also available to
 * other drawing code.
 */
#include "nq/wave/ui/WaveLookAndFeel.h"

#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::wave::ui
{
namespace
{
namespace theme = plugins::ui::theme;

// Angles are in radians, 0 pointing up and growing clockwise. Since y grows downwards the cosine
// is subtracted: a quarter turn gives (centre.x + distance, centre.y).
juce::Point<float> along (juce::Point<float> centre, float angle, float distance)
{
    return { centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle) };
}

juce::Path arc (juce::Point<float> centre, float radius, float from, float to)
{
    juce::Path path;
    // The final true starts a new sub-path at the arc's first point, so no line is drawn to it
    // from elsewhere.
    path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    return path;
}

void strokeRound (juce::Graphics& g, const juce::Path& path, float width)
{
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void line (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float width)
{
    juce::Path path;
    path.startNewSubPath (from);
    path.lineTo (to);
    strokeRound (g, path, width);
}
} // namespace

void strokeGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width)
{
    // The widest stroke comes first so that the narrower ones lie on top. A width of 1.8 gives
    // 7.2, 3.96 and 1.8 pixels. Multiplying the alpha keeps any transparency the colour already
    // has.
    g.setColour (colour.withMultipliedAlpha (0.12f));
    strokeRound (g, path, 4.0f * width);
    g.setColour (colour.withMultipliedAlpha (0.28f));
    strokeRound (g, path, 2.2f * width);
    g.setColour (colour);
    strokeRound (g, path, width);
}

WaveLookAndFeel::~WaveLookAndFeel() = default;

void WaveLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float startAngle, float endAngle, juce::Slider& slider)
{
    const juce::Point<float> c { static_cast<float> (x) + static_cast<float> (width) / 2.0f,
                                 static_cast<float> (y) + static_cast<float> (height) / 2.0f };
    const bool enabled = slider.isEnabled();
    const auto colour = enabled ? waveAccent : theme::textDisabled;
    // sliderPos runs from 0 to 1, so 0.5 points halfway between the two end angles.
    const float angle = startAngle + sliderPos * (endAngle - startAngle);
    // The shorter side decides, less a margin for the strokes: 60 by 80 gives R = 28 and a track
    // of radius 27, whose outer edge at 28.6 stays inside the 30 available.
    const float R = static_cast<float> (std::min (width, height)) / 2.0f - 2.0f;

    g.setColour (juce::Colours::black.withAlpha (0.65f));
    strokeRound (g, arc (c, R - 1.0f, startAngle, endAngle), 3.2f);

    // At the start position just the dark track shows. A disabled knob gets a plain arc without
    // the glow.
    if (sliderPos > 0.001f)
    {
        const auto value = arc (c, R - 1.0f, startAngle, angle);
        if (enabled)
            strokeGlow (g, value, colour, 1.8f);
        else
        {
            g.setColour (colour);
            strokeRound (g, value, 1.8f);
        }
    }

    const float r = 0.74f * R;
    // A side of 4 pixels or less leaves no radius for the body, and everything below is scaled by
    // r.
    if (r <= 0.0f)
        return;

    // The gradient fades out at 1.3 r, the radius of the circle filled with it, so the shadow has
    // no hard edge. Its centre lies 0.3 r lower than the knob's.
    juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.55f), c.x, c.y + 0.3f * r,
                                 juce::Colours::transparentBlack, c.x, c.y + 0.3f * r + 1.3f * r, true);
    g.setGradientFill (shadow);
    g.fillEllipse (c.x - 1.3f * r, c.y + 0.3f * r - 1.3f * r, 2.6f * r, 2.6f * r);

    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff7b7f88), c.x, c.y - r, juce::Colour (0xff141518), c.x, c.y + r, false));
    g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    for (int k = 0; k < 20; ++k)
    {
        // The 20 notches are 18 degrees apart and counted from the pointer's angle, so they turn
        // with the knob.
        const float a = angle + static_cast<float> (k) * juce::MathConstants<float>::twoPi / 20.0f;
        g.drawLine (juce::Line<float> (along (c, a, 0.86f * r), along (c, a, r)), 1.0f);
    }

    // The cap's radius is 0.84 r, which leaves the notches, starting at 0.86 r, visible around it.
    const float inset = 0.16f * r;
    const float s = std::max (2.0f * r - 2.0f * inset, 0.0f);
    const juce::Rectangle<float> cap { c.x - r + inset, c.y - r + inset, s, s };
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff43464e), cap.getX(), cap.getY(),
                                             juce::Colour (0xff1d1f23), cap.getX(), cap.getBottom(), false));
    g.fillEllipse (cap);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.13f), cap.getCentreX() - 0.2f * s,
                                             cap.getY() + 0.18f * s, juce::Colours::transparentWhite, cap.getCentreX(),
                                             cap.getY() + 0.7f * s, true));
    g.fillEllipse (cap);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (cap, 0.8f);

    // The pointer ends at 0.8 r, inside the cap. A wide faint line is drawn under the narrow solid
    // one as its halo.
    const auto from = along (c, angle, 0.3f * r);
    const auto to = along (c, angle, 0.8f * r);
    g.setColour (colour.withAlpha (0.3f));
    line (g, from, to, 4.0f);
    g.setColour (enabled ? juce::Colours::white : theme::textDisabled);
    line (g, from, to, 1.8f);
}
} // namespace nq::wave::ui
