#include "nq/plugins/ui/Choice.h"

#include "nq/plugins/ui/CaptionTip.h"
#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace nq::plugins::ui
{

juce::String Choice::Box::getTooltip()
{
    // The box shows its choice in a label of its own, left of the arrow: when that label cuts or
    // squeezes the text, the tooltip shows it whole.
    const auto base = juce::ComboBox::getTooltip();
    const auto text = getText();
    for (auto* child : getChildren())
        if (auto* shown = dynamic_cast<juce::Label*> (child);
            shown != nullptr && text.isNotEmpty() && isShortened (*shown))
            return base + ": " + text;
    return base;
}

Choice::Choice (juce::AudioParameterChoice& parameter) : wholeName (parameter.getName (64))
{
    comboBox.setTooltip (parameter.getName (64));
    nameLabel.setText (parameter.getName (24), juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    comboBox.addItemList (parameter.choices, 1);
    comboBox.onChange = [this] { updateTips(); };
    attachment = std::make_unique<juce::ComboBoxParameterAttachment> (parameter, comboBox);
    addAndMakeVisible (comboBox);
}

void Choice::setDisplayName (const juce::String& name)
{
    wholeName = name;
    nameLabel.setText (name, juce::dontSendNotification);
    updateTips();
}

int Choice::getPreferredWidth() const
{
    // The box is 8 narrower than the control; its text label leaves 30 for the arrow and has 5-pixel
    // borders, like the caption.
    const auto font = makeFont (12.0f);
    float choice = 0.0f;
    for (int i = 0; i < comboBox.getNumItems(); ++i)
        choice = std::max (choice, font.getStringWidthFloat (comboBox.getItemText (i)));
    const auto caption = font.getStringWidthFloat (nameLabel.getText());
    return std::max ({ 104, static_cast<int> (std::ceil (choice)) + 50, static_cast<int> (std::ceil (caption)) + 12 });
}

void Choice::updateTips() { setTooltip (captionTip (nameLabel, wholeName)); }

void Choice::resized()
{
    const auto height = getHeight();
    const auto labelHeight = juce::jmin (16, height);
    nameLabel.setBounds (0, 0, getWidth(), labelHeight);
    comboBox.setBounds (4, labelHeight + (height - labelHeight - 24) / 2, getWidth() - 8, 24);
    updateTips();
}

} // namespace nq::plugins::ui
