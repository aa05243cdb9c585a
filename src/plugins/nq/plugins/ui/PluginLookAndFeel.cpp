/*
 * Gives JUCE widgets a common look. The constructor loads theme colours into the colour ids; the
 * knob arcs and the combo box read them back through findColour, so a colour set on a single
 * widget still wins there, while the knob body and the switch take theme colours directly. The
 * placement of knob, arrow and switch parts is computed in static helpers that draw nothing, and
 * the draw methods paint from their results.
 */
#include "nq/plugins/ui/PluginLookAndFeel.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::plugins::ui
{

PluginLookAndFeel::PluginLookAndFeel()
{
    // Must come before the individual colours, because setColourScheme makes LookAndFeel_V4 set
    // its colour ids again from the scheme and would overwrite them. The nine entries are
    // positional.
    setColourScheme ({ theme::backgroundBase, theme::backgroundPanel, theme::backgroundElevated, theme::borderStrong,
                       theme::textPrimary, theme::backgroundInput, theme::textPrimary, theme::accent,
                       theme::textPrimary });

    const std::pair<int, juce::Colour> colours[] = {
        { juce::ResizableWindow::backgroundColourId, theme::backgroundBase },
        { juce::TextButton::buttonColourId, theme::backgroundElevated },
        { juce::TextButton::buttonOnColourId, theme::accent },
        { juce::TextButton::textColourOffId, theme::textPrimary },
        { juce::TextButton::textColourOnId, theme::textPrimary },
        { juce::ToggleButton::textColourId, theme::textPrimary },
        { juce::ToggleButton::tickColourId, theme::accent },
        { juce::ComboBox::backgroundColourId, theme::backgroundInput },
        { juce::ComboBox::outlineColourId, theme::borderSubtle },
        { juce::ComboBox::textColourId, theme::textPrimary },
        { juce::ComboBox::arrowColourId, theme::textSecondary },
        { juce::Label::textColourId, theme::textPrimary },
        { juce::Slider::backgroundColourId, theme::backgroundInput },
        { juce::Slider::trackColourId, theme::accent },
        { juce::Slider::thumbColourId, theme::textPrimary },
        { juce::Slider::rotarySliderFillColourId, theme::accent },
        { juce::Slider::rotarySliderOutlineColourId, theme::borderStrong },
        { juce::Slider::textBoxTextColourId, theme::textPrimary },
        { juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack },
        { juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack },
        { juce::Slider::textBoxHighlightColourId, theme::accentSoft },
        { juce::ScrollBar::thumbColourId, theme::borderStrong },
        { juce::PopupMenu::backgroundColourId, theme::backgroundElevated },
        { juce::PopupMenu::highlightedBackgroundColourId, theme::accent },
        { juce::TooltipWindow::backgroundColourId, theme::backgroundElevated },
        { juce::TooltipWindow::textColourId, theme::textPrimary },
        { juce::TooltipWindow::outlineColourId, theme::borderStrong },
    };

    for (const auto& [id, colour] : colours)
        setColour (id, colour);
}

PluginLookAndFeel::KnobGeometry PluginLookAndFeel::knobGeometry (int x, int y, int width, int height)
{
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (3.0f);

    KnobGeometry g;
    g.centre = area.getCentre();
    g.radius = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;
    g.lineWidth = g.radius * 0.12f;
    if (g.lineWidth <= 2.0f)
        g.lineWidth = 2.0f;
    g.arcRadius = g.radius - g.lineWidth * 0.5f;
    g.bodyRadius = g.arcRadius - 1.5f * g.lineWidth;
    g.pointerLength = 0.45f * g.bodyRadius;
    return g;
}

float PluginLookAndFeel::knobOriginAngle (double minimum, double maximum, float startAngle, float endAngle)
{
    // A range from -24 to 6 gives 24 / 30 = 0.8 of the sweep. Ranges that only touch zero, such as
    // 0 to 1 or -60 to 0, use the start angle; the strict tests also keep the divisor positive.
    if (minimum < 0.0 && maximum > 0.0)
        return startAngle + static_cast<float> (-minimum / (maximum - minimum)) * (endAngle - startAngle);

    return startAngle;
}

void PluginLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                          float startAngle, float endAngle, juce::Slider& slider)
{
    const auto k = knobGeometry (x, y, width, height);
    const auto pointerAngle = startAngle + position * (endAngle - startAngle);
    const juce::PathStrokeType stroke (k.lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (k.centre.x, k.centre.y, k.arcRadius, k.arcRadius, 0.0f, startAngle, endAngle, true);
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    g.strokePath (track, stroke);

    const bool enabled = slider.isEnabled();

    if (enabled)
    {
        // The pointer may lie on either side of the origin, so the smaller angle goes first and
        // the arc spans just the part between them.
        const auto origin = knobOriginAngle (slider.getMinimum(), slider.getMaximum(), startAngle, endAngle);
        juce::Path value;
        value.addCentredArc (k.centre.x, k.centre.y, k.arcRadius, k.arcRadius, 0.0f, juce::jmin (origin, pointerAngle),
                             juce::jmax (origin, pointerAngle), true);
        g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
        g.strokePath (value, stroke);
    }

    const auto body = juce::Rectangle<float> (k.bodyRadius * 2.0f, k.bodyRadius * 2.0f).withCentre (k.centre);
    g.setColour (enabled ? theme::backgroundElevated : theme::backgroundPanel);
    g.fillEllipse (body);
    g.setColour (theme::borderStrong);
    g.drawEllipse (body, 1.0f);

    juce::Path pointer;
    // The pointer is built upright around (0, 0), ending 3 pixels inside the body's edge, then
    // rotated and only then moved to the centre; in the other order it would swing around the
    // component's corner. JUCE arc angles also count clockwise from twelve o'clock, so pointer and
    // arc agree.
    pointer.addRoundedRectangle (-k.lineWidth * 0.5f, -(k.bodyRadius - 3.0f), k.lineWidth, k.pointerLength,
                                 k.lineWidth * 0.5f);
    pointer.applyTransform (juce::AffineTransform::rotation (pointerAngle).translated (k.centre));
    g.setColour (enabled ? theme::textPrimary : theme::textDisabled);
    g.fillPath (pointer);
}

// In a 120 x 26 box the half-pixel inset puts the right edge at 119.5, the zone starts at 93.5,
// and taking 6 pixels off each side leaves x from 99.5 to 113.5. In a box narrower than it is
// high, the zone is limited to the box's width.
juce::Rectangle<float> PluginLookAndFeel::comboArrowZone (int width, int height)
{
    const auto box = juce::Rectangle<int> (width, height).toFloat().reduced (0.5f);
    const auto zoneWidth = juce::jmin (static_cast<float> (height), box.getWidth());
    return box.withLeft (box.getRight() - zoneWidth).reduced (6.0f);
}

void PluginLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    // A 1-pixel outline centred half a pixel inside the edge covers whole pixels and stays sharp.
    const auto area = juce::Rectangle<int> (width, height).toFloat().reduced (0.5f);
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    const auto zone = comboArrowZone (width, height);
    juce::Path arrow;
    arrow.startNewSubPath (zone.getX(), zone.getCentreY() - 2.0f);
    arrow.lineTo (zone.getCentreX(), zone.getCentreY() + 3.0f);
    arrow.lineTo (zone.getRight(), zone.getCentreY() - 2.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 1.0f : 0.4f));
    g.strokePath (arrow, juce::PathStrokeType (1.5f));
}

juce::Rectangle<float> PluginLookAndFeel::switchTrack (juce::Rectangle<float> bounds)
{
    // The height is capped at 18, and lower buttons keep 2 pixels free above and below: a button
    // 26 high gives a track of 32.4 x 18, one 20 high a track of 28.8 x 16.
    const auto t = juce::jmin (18.0f, bounds.getHeight() - 4.0f);
    return { bounds.getX() + 2.0f, bounds.getCentreY() - t * 0.5f, 1.8f * t, t };
}

void PluginLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const auto track = switchTrack (bounds);
    const auto t = track.getHeight();
    const bool enabled = button.isEnabled();
    const bool on = button.getToggleState();

    g.setColour (enabled && on ? theme::accent : theme::backgroundInput);
    g.fillRoundedRectangle (track, t * 0.5f);
    g.setColour (highlighted ? theme::textSecondary : theme::borderStrong);
    g.drawRoundedRectangle (track, t * 0.5f, 1.0f);

    const auto knobSize = juce::jmax (0.0f, t - 4.0f);
    // The knob keeps 2 pixels from the track's edge. With t = 18 and the button at x = 0 the track
    // runs from 2 to 34.4, and the 14-pixel knob sits at 4 when off and at 18.4 when on. Its
    // position still shows the state of a disabled switch, whose track loses the accent colour.
    const auto knobX = on ? track.getRight() - 2.0f - knobSize : track.getX() + 2.0f;
    const auto knobColour = enabled ? theme::textPrimary : theme::textDisabled;
    g.setColour (knobColour);
    g.fillEllipse (knobX, track.getY() + 2.0f, knobSize, knobSize);

    const auto textArea = bounds.withLeft (track.getRight() + 4.0f).toNearestInt();
    g.setFont (makeFont (12.0f));
    g.drawFittedText (button.getButtonText(), textArea, juce::Justification::centredLeft, 1);
}

// The label's own font is not read, so labels that take their font from here share one size.
juce::Font PluginLookAndFeel::getLabelFont (juce::Label&) { return makeFont (12.0f); }

} // namespace nq::plugins::ui
