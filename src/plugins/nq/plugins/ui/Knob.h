#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::plugins::ui
{

/** A rotary control with its name above, bound to one parameter in both directions. */
class Knob : public juce::Component
{
public:
    explicit Knob (juce::RangedAudioParameter& parameter);

    void setDisplayName (const juce::String& name);
    juce::Slider& getSlider() noexcept { return slider; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }

    void resized() override;

private:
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
