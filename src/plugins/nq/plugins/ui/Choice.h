#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace nq::plugins::ui
{

/** A choice box with its name above, bound to one choice parameter in both directions. A shortened
    caption shows its whole text in the control's tooltip; a shortened choice adds its whole text to
    the box's tooltip. */
class Choice
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    explicit Choice (juce::AudioParameterChoice& parameter);

    void setDisplayName (const juce::String& name);
    /** Room for the whole caption and the longest choice in the labels' 12-high font, at least the
        usual 104. */
    int getPreferredWidth() const;
    juce::ComboBox& getComboBox() noexcept { return comboBox; }

    void resized() override;

private:
    /** A box whose tooltip is worked out when it is asked for: the choice can change without a
        notification (a host, a preset), and the tooltip must show the one shown now. */
    class Box : public juce::ComboBox
    {
    public:
        /** The tooltip set, and the choice shown when the box cuts it. */
        juce::String getTooltip() override;
    };

    void updateTips();

    juce::String wholeName;
    juce::Label nameLabel;
    Box comboBox;
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Choice)
};

} // namespace nq::plugins::ui
