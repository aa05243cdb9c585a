/*
 * Draws the controls of a device face and ties each one to its parameter. The sliders leave value
 * and dragging to juce::Slider and replace its painting; the switches handle the mouse themselves
 * and write through a ParameterAttachment. Painting reads the current value each time, so a
 * parameter change needs just a repaint. Normalised values (0 to 1) choose the artwork, while the
 * attachments are given values in the parameter's own range.
 */
#include "nq/plugins/ui/DeviceFaceParts.h"

namespace nq::plugins::ui
{
namespace
{
void setUpPopup (juce::Slider& slider, juce::RangedAudioParameter& parameter)
{
    // No text box is drawn, so the popup is where the number shows: while dragging, and for 2000
    // ms on hover. A null parent makes it a desktop window, which the face's edges can't clip.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setPopupDisplayEnabled (true, true, nullptr, 2000);
    slider.setTooltip (parameter.getName (64));
}
} // namespace

DeviceFaceView::Knob::Knob (FaceControl c, juce::RangedAudioParameter& parameter, const AssetLibrary& libraryToUse,
                            juce::Colour colour)
    : Part (std::move (c)), juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
      library (libraryToUse), labelColour (colour), attachment (parameter, *this)
{
    // The same 270 degree sweep as in paint, one turn further on: 1.25 pi is -0.75 pi plus 2 pi.
    // Change both together, or the cap stops matching the slider's own angles.
    setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    setUpPopup (*this, parameter);
    // The slider works in real units, so the normalised default is converted first. Alt with a
    // single click resets too.
    setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()),
                               juce::ModifierKeys::altModifier);
}

void DeviceFaceView::Knob::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto r = bounds.getWidth() / 2;
    const auto centre = bounds.getCentre();

    g.setColour (labelColour.withAlpha (0.7f));
    for (int i = 0; i <= 10; ++i)
    {
        // Angles run clockwise from the top, from -0.75 pi to 0.75 pi. For i = 5 the angle is 0,
        // so dx = 0 and dy = -1, which points straight up because y grows downwards. Ticks 0, 5
        // and 10 are the thicker ones.
        const auto a = (static_cast<float> (i) / 10.0f) * 1.5f * juce::MathConstants<float>::pi -
                       0.75f * juce::MathConstants<float>::pi;
        const auto dx = std::sin (a), dy = -std::cos (a);
        g.drawLine (centre.x + dx * 0.86f * r, centre.y + dy * 0.86f * r, centre.x + dx * r, centre.y + dy * r,
                    i % 5 == 0 ? 1.6f : 1.0f);
    }

    // The cap ends at 0.8 r and the ticks start at 0.86 r, so the scale stays clear of it.
    const auto inset = 0.2f * r;
    const juce::Rectangle<float> cap (bounds.getX() + inset, bounds.getY() + inset,
                                      juce::jmax (0.0f, bounds.getWidth() - 2 * inset),
                                      juce::jmax (0.0f, bounds.getHeight() - 2 * inset));
    // The shadow is drawn first and never turned, so it keeps falling to the lower right while the
    // cap rotates above it.
    const auto shadowId = control.assetId.replace ("knob/", "knob-shadow/");
    if (library.hasArtwork (shadowId, {}))
        library.draw (g, shadowId, cap.translated (0.04f * r, 0.06f * r), {}, 0.0f);

    const auto p = static_cast<float> (valueToProportionOfLength (getValue()));
    library.draw (g, control.assetId, cap, {},
                  p * 1.5f * juce::MathConstants<float>::pi - 0.75f * juce::MathConstants<float>::pi);
}

DeviceFaceView::Toggle::Toggle (FaceControl c, juce::RangedAudioParameter& parameterToUse,
                                const AssetLibrary& libraryToUse, std::function<void()> onChange)
    : Part (std::move (c)), parameter (parameterToUse), library (libraryToUse),
      attachment (parameterToUse,
                  [this, onChange = std::move (onChange)] (float)
                  {
                      // The callback ignores its argument, since painting and captions read the
                      // parameter itself.
                      repaint();
                      if (onChange)
                          onChange();
                  })
{
    setTooltip (parameter.getName (64));
    // This runs the callback at once on the message thread, so onChange must be callable before
    // the constructor returns.
    attachment.sendInitialUpdate();
}

int DeviceFaceView::Toggle::currentPosition() const
{
    return juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue()));
}

juce::String DeviceFaceView::Toggle::valueText() const
{
    if (control.kind != FaceControl::Kind::selector)
        return {};
    if (control.choices.isEmpty())
        return parameter.getCurrentValueAsText();
    // A position past the end of the list shows the last choice instead of indexing out of range.
    return control.choices[juce::jlimit (0, control.choices.size() - 1, currentPosition())];
}

juce::String DeviceFaceView::Toggle::stateName() const
{
    const auto v = parameter.getValue();
    // Three steps normalise to 0, 0.5 and 1, giving "up", "mid" and "down". The two-state case
    // below runs the other way: the high half is "up".
    if (control.kind == FaceControl::Kind::selector && parameter.getNumSteps() == 3)
        return v < 0.25f ? "up" : (v < 0.75f ? "mid" : "down");
    return v >= 0.5f ? "up" : "down";
}

void DeviceFaceView::Toggle::paint (juce::Graphics& g)
{
    library.draw (g, control.assetId, getLocalBounds().toFloat(), stateName(), 0.0f);
}

void DeviceFaceView::Toggle::mouseUp (const juce::MouseEvent& e)
{
    if (!getLocalBounds().contains (e.getPosition()))
        return;
    const auto positions = control.choices.isEmpty() ? juce::jmax (2, parameter.getNumSteps()) : control.choices.size();
    // Steps from the rounded real value, so the range is taken to be 0, 1, 2 and so on. With three
    // choices, position 2 gives 3 % 3 = 0 and wraps to the first.
    attachment.setValueAsCompleteGesture (static_cast<float> ((currentPosition() + 1) % positions));
}

DeviceFaceView::Footswitch::Footswitch (FaceControl c, juce::RangedAudioParameter& parameterToUse,
                                        const AssetLibrary& libraryToUse)
    : Part (std::move (c)), parameter (parameterToUse), library (libraryToUse),
      attachment (parameterToUse, [this] (float) { repaint(); })
{
    setTooltip (TRANS ("On/off (bypass)"));
    attachment.sendInitialUpdate();
}

void DeviceFaceView::Footswitch::paint (juce::Graphics& g)
{
    // The artwork follows the mouse press, not the parameter's value.
    library.draw (g, control.assetId, getLocalBounds().toFloat(), pressed ? "down" : "up", 0.0f);
}

void DeviceFaceView::Footswitch::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void DeviceFaceView::Footswitch::mouseUp (const juce::MouseEvent& e)
{
    // Cleared before the bounds test, as a release outside would otherwise leave the switch drawn
    // down.
    pressed = false;
    repaint();
    if (!getLocalBounds().contains (e.getPosition()))
        return;
    // The ends of the range, so that any bypass parameter flips between off and on.
    const auto target = parameter.getValue() > 0.5f ? 0.0f : 1.0f;
    attachment.setValueAsCompleteGesture (parameter.convertFrom0to1 (target));
}

DeviceFaceView::Indicator::Indicator (FaceControl c, juce::RangedAudioParameter* parameter,
                                      const AssetLibrary& libraryToUse)
    : Part (std::move (c)), library (libraryToUse)
{
    setInterceptsMouseClicks (false, false);
    // With no parameter there is no attachment, so lit keeps its initial true and isBound reports
    // false.
    if (parameter == nullptr)
        return;
    attachment = std::make_unique<juce::ParameterAttachment> (*parameter,
                                                              [this, parameter] (float)
                                                              {
                                                                  const auto v = parameter->getValue();
                                                                  // Exactly one half counts as on. An inverted lamp on
                                                                  // a bypass parameter is lit at 0 and dark at 1.
                                                                  lit = control.inverted ? v < 0.5f : v >= 0.5f;
                                                                  repaint();
                                                              });
    attachment->sendInitialUpdate();
}

void DeviceFaceView::Indicator::paint (juce::Graphics& g)
{
    library.draw (g, control.assetId, getLocalBounds().toFloat(), lit ? "on" : "off", 0.0f);
}

DeviceFaceView::Treadle::Treadle (FaceControl c, juce::RangedAudioParameter& parameter, juce::Colour colour)
    : Part (std::move (c)), juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox), labelColour (colour),
      attachment (parameter, *this)
{
    setUpPopup (*this, parameter);
}

void DeviceFaceView::Treadle::paint (juce::Graphics& g)
{
    const auto p = static_cast<float> (valueToProportionOfLength (getValue()));
    const auto h = static_cast<float> (getHeight());
    g.setColour (labelColour.withAlpha (0.6f));
    // The bar is 4 pixels high and centred on the value, with the maximum at the top: p = 0.25 in
    // a height of 200 gives y = 148.
    g.fillRoundedRectangle (4.0f, (1.0f - p) * h - 2.0f, static_cast<float> (getWidth()) - 8.0f, 4.0f, 2.0f);
}
} // namespace nq::plugins::ui
