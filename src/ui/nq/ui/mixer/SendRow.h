#pragma once

#include "nq/services/mixing/SendService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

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
/** Shows a track's sends in rows of the parent. While the FX tracks and their order stay the same
    the rows stay and only show the new values: every send notification comes here, one of them
    from the slider being dragged, and the framework drags only the component pressed. Otherwise
    the rows are made anew, each handed to `wire` with its FX track's id. */
void showSends (std::vector<std::unique_ptr<SendRow>>& rows, const juce::Array<services::SendInfo>& sends,
                juce::Component& parent, const std::function<void (SendRow&, const juce::String& fxTrackId)>& wire);
} // namespace nq::ui
