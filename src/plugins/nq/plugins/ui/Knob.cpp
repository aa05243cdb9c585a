/*
 * Builds a captioned rotary slider whose value, range and text come from the parameter attachment.
 * The caption holds a name cut to 24 characters while wholeName keeps up to 64, and the tooltip is
 * worked out again whenever the name or the size changes.
 */
#include "nq/plugins/ui/Knob.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/CaptionTip.h"
#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::plugins::ui
{

Knob::Knob (juce::RangedAudioParameter& parameter) : wholeName (parameter.getName (64)), attachment (parameter, slider)
{
    nameLabel.setText (parameter.getName (24), juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    // Mouse events over the caption fall through to the knob itself, so its tooltip can appear
    // there.
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 18);
    slider.setDoubleClickReturnValue (true, defaultPlainValue (parameter), juce::ModifierKeys::altModifier);
    slider.setTooltip (i18n::format (juce::translate ("{name} (double-click: default value, Ctrl+drag: fine)"),
                                     { { "name", parameter.getName (64) } }));

    if (const auto unit = parameter.getLabel(); unit.isNotEmpty())
    {
        // The attachment, built in the initializer list, has already installed its own text
        // function. This wraps it to add the unit, turning "-6.0" into "-6.0 dB"; updateText then
        // refreshes the text already shown.
        slider.textFromValueFunction = [attachmentText = slider.textFromValueFunction, unit] (double value)
        {
            const auto text = attachmentText != nullptr ? attachmentText (value) : juce::String (value);
            return text + " " + unit;
        };
        slider.updateText();
    }

    addAndMakeVisible (slider);
}

void Knob::setDisplayName (const juce::String& name)
{
    wholeName = name;
    nameLabel.setText (name, juce::dontSendNotification);
    updateCaptionTip();
}

int Knob::getPreferredWidth() const
{
    // The label's text area is its width less its 5-pixel borders.
    const auto caption = makeFont (12.0f).getStringWidthFloat (nameLabel.getText());
    // The 12 covers both borders and 2 pixels to spare: a caption 70.2 wide gives 71 + 12 = 83,
    // one 50 wide stays at 72.
    return juce::jmax (72, static_cast<int> (std::ceil (caption)) + 12);
}

void Knob::updateCaptionTip() { setTooltip (captionTip (nameLabel, wholeName)); }

void Knob::resized()
{
    auto area = getLocalBounds();
    nameLabel.setBounds (area.removeFromTop (juce::jmin (16, area.getHeight())));
    slider.setBounds (area);
    updateCaptionTip();
}

} // namespace nq::plugins::ui
