#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::plugins::ui
{

/** A rotary control with its name above, bound to one parameter in both directions. Where the name
    is shortened to fit, the control's tooltip (over the caption) shows it whole. */
class Knob
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    explicit Knob (juce::RangedAudioParameter& parameter);

    void setDisplayName (const juce::String& name);
    /** Room for the whole caption in the labels' 12-high font, at least the usual 72. */
    int getPreferredWidth() const;
    juce::Slider& getSlider() noexcept { return slider; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }

    void resized() override;

private:
    void updateCaptionTip();

    juce::String wholeName;
    juce::Label nameLabel;
    juce::Slider slider;
    juce::SliderParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

/** The plain value a parameter returns to on double-click or reset. */
inline double defaultPlainValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

} // namespace nq::plugins::ui
