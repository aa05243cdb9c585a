#include "nq/plugins/ui/Choice.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::plugins::ui
{

Choice::Choice (juce::AudioParameterChoice& parameter)
{
    nameLabel.setText (parameter.getName (24), juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    comboBox.addItemList (parameter.choices, 1);
    comboBox.setTooltip (parameter.getName (64));
    attachment = std::make_unique<juce::ComboBoxParameterAttachment> (parameter, comboBox);
    addAndMakeVisible (comboBox);
}

void Choice::setDisplayName (const juce::String& name)
{
    nameLabel.setText (name, juce::dontSendNotification);
}

void Choice::resized()
{
    const auto height = getHeight();
    const auto labelHeight = juce::jmin (16, height);
    nameLabel.setBounds (0, 0, getWidth(), labelHeight);
    comboBox.setBounds (4, labelHeight + (height - labelHeight - 24) / 2, getWidth() - 8, 24);
}

} // namespace nq::plugins::ui
