#include "nq/plugins/ui/Choice.h"

#include "nq/plugins/ui/CaptionTip.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::plugins::ui
{

Choice::Choice (juce::AudioParameterChoice& parameter)
    : wholeName (parameter.getName (64)),
      boxTip (parameter.getName (64))
{
    nameLabel.setText (parameter.getName (24), juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    comboBox.addItemList (parameter.choices, 1);
    comboBox.setTooltip (boxTip);
    comboBox.onChange = [this]
    { updateTips(); };
    attachment = std::make_unique<juce::ComboBoxParameterAttachment> (parameter, comboBox);
    addAndMakeVisible (comboBox);
}

void Choice::setDisplayName (const juce::String& name)
{
    wholeName = name;
    nameLabel.setText (name, juce::dontSendNotification);
    updateTips();
}

void Choice::updateTips()
{
    setTooltip (captionTip (nameLabel, wholeName));
    // The box shows its choice left of the arrow (30 pixels) inside a label's borders: past that the text is cut.
    const auto text = comboBox.getText();
    const auto font = comboBox.getLookAndFeel().getComboBoxFont (comboBox);
    const auto room = static_cast<float> (comboBox.getWidth() - 30 - 12);
    comboBox.setTooltip (text.isNotEmpty() && font.getStringWidthFloat (text) > room ? boxTip + ": " + text : boxTip);
}

void Choice::resized()
{
    const auto height = getHeight();
    const auto labelHeight = juce::jmin (16, height);
    nameLabel.setBounds (0, 0, getWidth(), labelHeight);
    comboBox.setBounds (4, labelHeight + (height - labelHeight - 24) / 2, getWidth() - 8, 24);
    updateTips();
}

} // namespace nq::plugins::ui
