#pragma once

#include "nq/drums/ui/LevelBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace nq::drums
{
/** One mixer channel on screen: name, fader with meter, pan, mute, solo, polarity and an "FX" button
    lit while any of the channel's effects is on. Everything comes in through its bindings. */
class ChannelStrip
    : public juce::Component
    , private juce::Timer
{
public:
    struct Bindings
    {
        juce::String name;
        juce::RangedAudioParameter* level = nullptr;
        juce::RangedAudioParameter* pan = nullptr;
        juce::RangedAudioParameter* mute = nullptr;
        juce::RangedAudioParameter* solo = nullptr;
        juce::RangedAudioParameter* phase = nullptr;
        std::function<float()> meter;
        juce::String tooltip;
        std::function<void()> onEffects;
        std::function<bool()> effectsActive;
    };

    /** The least height of a microphone channel's strip (name, "FX" button, pan, button row) at which
        its fader keeps the whole value box below some travel: lower, the box is cut to a sliver. */
    static constexpr int minimumMicrophoneHeight = 3 + 18 + 20 + 40 + 80 + 24 + 3;

    explicit ChannelStrip (Bindings bindings);
    ~ChannelStrip() override;

    void setUpButton (juce::TextButton& button, juce::Colour colour, const juce::String& tooltip);
    void setEffectsShown (bool shown);
    bool isEffectsShown() const noexcept { return effectsShown; }

    juce::Slider& getFader() noexcept { return fader; }
    juce::Slider& getPanKnob() noexcept { return panKnob; }
    juce::TextButton& getEffectsButton() noexcept { return effectsButton; }
    juce::TextButton& getMuteButton() noexcept { return muteButton; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    LevelBar& getMeter() noexcept { return meter; }
    bool hasEffectsButton() const noexcept { return hasEffects; }

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Lights the "FX" button while an effect is on. */
    void timerCallback() override;

private:
    juce::Label nameLabel;
    LevelBar meter;
    juce::Slider fader;
    juce::Slider panKnob;
    juce::TextButton muteButton { "M" };
    juce::TextButton soloButton { "S" };
    juce::TextButton phaseButton { juce::String::charToString (static_cast<juce::juce_wchar> (0x00D8)) };
    juce::TextButton effectsButton { "FX" };
    std::function<bool()> effectsActive;
    bool hasEffects = false;
    bool effectsShown = false;
    std::unique_ptr<juce::SliderParameterAttachment> levelAttachment, panAttachment;
    std::unique_ptr<juce::ButtonParameterAttachment> muteAttachment, soloAttachment, phaseAttachment;
    bool hasPan = false;
    bool hasButtons = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelStrip)
};
} // namespace nq::drums
