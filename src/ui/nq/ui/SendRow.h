#pragma once

#include "nq/services/SendService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::ui
{
/** One FX send of a track: the FX track's name, a level slider (fully left is off) and a
    pre-fader switch. Shared by the channel strips and the inspector. Message thread only. */
class SendRow : public juce::Component
{
public:
    SendRow();

    std::function<void (float dB)> onLevelChange; // -100: off
    std::function<void (bool preFader)> onPreFaderChange;

    /** Shows the send without notifying anyone. */
    void setSend (const services::SendInfo& send);
    const services::SendInfo& getSend() const noexcept { return send; }

    juce::Slider& getLevelSlider() noexcept { return level; }
    juce::ToggleButton& getPreFaderButton() noexcept { return preFader; }

    void resized() override;

private:
    services::SendInfo send;
    juce::Label name;
    juce::Slider level;
    juce::ToggleButton preFader;
};
} // namespace nq::ui
