#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::plugins::ui
{

/** An on/off switch bound to one (boolean) parameter in both directions. */
class Switch : public juce::Component
{
public:
    explicit Switch (juce::RangedAudioParameter& parameter);

    juce::ToggleButton& getButton() noexcept { return button; }

    /** Room for the pill and the text in a 12-high font, at least 64. */
    int getPreferredWidth() const;

    void resized() override;

private:
    juce::ToggleButton button;
    juce::ButtonParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Switch)
};

} // namespace nq::plugins::ui
