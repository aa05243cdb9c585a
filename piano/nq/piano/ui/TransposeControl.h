#pragma once

#include "nq/plugins/ui/IconButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::piano
{
/** The header's stepper for the transposition: caption, down, value (a click resets to 0) and up. */
class TransposeControl : public juce::Component
{
public:
    explicit TransposeControl (juce::RangedAudioParameter& parameter);
    ~TransposeControl() override;

    void languageChanged();
    /** Adds semitones as one gesture; at either end nothing reaches the host. */
    void step (int semitones);
    void show (float plainValue);
    juce::String getValueText() const { return valueButton.getButtonText(); }

    void resized() override;

    juce::Label& getLabel() noexcept { return label; }
    juce::Button& getDownButton() noexcept { return downButton; }
    juce::Button& getUpButton() noexcept { return upButton; }
    juce::TextButton& getValueButton() noexcept { return valueButton; }

private:
    juce::RangedAudioParameter& parameter;
    juce::Label label;
    plugins::ui::IconButton downButton, upButton;
    juce::TextButton valueButton;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransposeControl)
};
} // namespace nq::piano
