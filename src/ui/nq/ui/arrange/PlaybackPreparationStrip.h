#pragma once

#include "nq/services/clips/ClipService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::ui
{
/** A strip at the foot of the arrangement while long audio is made ready for playback: which file,
    how far, and a button that stops it. Hidden while nothing is being made ready. Message thread. */
class PlaybackPreparationStrip
    : public juce::Component
    , private juce::Timer
{
public:
    using Poll = std::function<services::PlaybackPreparation()>;

    /** `poll` tells the state (read four times a second while the strip lives), `cancel` stops it all. */
    PlaybackPreparationStrip (Poll poll, std::function<void()> cancel);
    ~PlaybackPreparationStrip() override;

    /** Reads the state now: shows or hides the strip and updates its text and bar. */
    void refresh();

    juce::String getText() const { return label.getText(); }
    double getProgress() const noexcept { return progress; }
    juce::Button& getCancelButton() noexcept { return cancelButton; }

    static constexpr int preferredHeight = 28;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    Poll poll;
    std::function<void()> cancel;
    double progress = 0.0; // the bar's value, 0..1
    juce::Label label;
    juce::Rectangle<int> barArea;
    juce::TextButton cancelButton;

    void timerCallback() override { refresh(); }

    JUCE_DECLARE_NON_COPYABLE (PlaybackPreparationStrip)
};
} // namespace nq::ui
