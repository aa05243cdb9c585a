/*
 * Draws rotary sliders and colours slider text boxes from the theme. The knob is built on one
 * centre from the outside inwards: ticks, track and value arc, then shadow, body, rim and pointer,
 * later parts painting over earlier ones. The ring radii are fixed distances from the outer radius
 * r, so changing one ring means checking its neighbours. Angles run clockwise from the top, as
 * JUCE gives them, and around turns them into points.
 */
#include "nq/piano/ui/GrandLookAndFeel.h"

#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::piano::ui
{
namespace theme = plugins::ui::theme;

namespace
{
// The y term is subtracted because y grows downwards: angle 0 gives the point above the centre, a
// quarter turn the one to its right.
juce::Point<float> around (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

GrandLookAndFeel::GrandLookAndFeel()
{
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, theme::backgroundInput);
    setColour (juce::Slider::textBoxTextColourId, theme::textPrimary);
}

void GrandLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                         float startAngle, float endAngle, juce::Slider& slider)
{
    auto bounds = juce::Rectangle<float> ((float)x, (float)y, (float)width, (float)height).reduced (2.0f);
    bounds.setSize (std::max (bounds.getWidth(), 0.0f), std::max (bounds.getHeight(), 0.0f));
    const auto centre = bounds.getCentre();
    const float r = std::min (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    const bool enabled = slider.isEnabled();
    // Position runs from 0 to 1 along the travel: between 1.2 pi and 2.8 pi, a position of 0.5
    // gives 2 pi, which points straight up.
    const float valueAngle = startAngle + position * (endAngle - startAngle);

    for (int i = 0; i <= 10; ++i)
    {
        const float a = startAngle + ((float)i / 10.0f) * (endAngle - startAngle);
        // At position 0.5 ticks 0 to 5 are lit, six of the eleven; a disabled slider shows none
        // lit.
        g.setColour (enabled && tickLit (i, position) ? theme::accent.withAlpha (0.9f) : theme::borderStrong);
        g.drawLine ({ around (centre, r - 3.5f, a), around (centre, r - 0.5f, a) }, 1.3f);
    }

    const auto& range = slider.getRange();
    const float origin = knobOriginAngle (range.getStart(), range.getEnd(), startAngle, endAngle);
    g.setColour (theme::backgroundInput);
    // The 3 pixel stroke covers r - 8 to r - 5, leaving 1.5 pixels to the ticks and 2.5 to the
    // knob's edge at r - 10.5.
    strokeArc (g, centre, r - 6.5f, startAngle, endAngle);
    if (enabled)
    {
        g.setColour (theme::accent);
        // The value can lie on either side of the origin, so the angles are sorted and the arc
        // runs from the smaller to the larger.
        strokeArc (g, centre, r - 6.5f, std::min (origin, valueAngle), std::max (origin, valueAngle));
    }

    const float k = r - 10.5f;
    const juce::Rectangle<float> knob (centre.x - k, centre.y - k, 2.0f * k, 2.0f * k);
    const float shadowSide = std::max (2.0f * k + 2.0f, 0.0f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillEllipse (
        juce::Rectangle<float> (shadowSide, shadowSide).withCentre (knob.getCentre().translated (0.0f, 2.0f)));
    g.setGradientFill (juce::ColourGradient (theme::borderStrong.brighter (0.12f), centre.x, centre.y - k,
                                             theme::backgroundInput, centre.x, centre.y + k, false));
    g.fillEllipse (knob);
    // The highlight has faded out at the height of the centre, so it shows on the upper half of
    // the rim.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.22f), centre.x, centre.y - k,
                                             juce::Colours::transparentWhite, centre.x, centre.y, false));
    g.drawEllipse (knob.reduced (0.5f), 1.0f);

    g.setColour (enabled ? juce::Colour (0xFFF3EFE4) : theme::textDisabled);
    g.drawLine ({ around (centre, 0.35f * k, valueAngle), around (centre, k - 2.5f, valueAngle) }, 2.2f);
}

juce::Label* GrandLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* box = LookAndFeel_V4::createSliderTextBox (slider);
    box->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    box->setColour (juce::Label::backgroundColourId, theme::backgroundInput);
    // The enabled state is read here, when the box is made, and not followed by this colour
    // afterwards.
    box->setColour (juce::Label::textColourId, slider.isEnabled() ? theme::textPrimary : theme::textDisabled);
    // Set on the label although they are text editor colours: a Label hands its explicit colours
    // to the editor it opens.
    box->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    box->setColour (juce::TextEditor::focusedOutlineColourId, theme::accent);
    return box;
}
} // namespace nq::piano::ui
