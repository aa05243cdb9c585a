#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::ui
{
/** The keyboard column beside the note grid: one 12 px row per note, note 127 at the top, the C keys
    labelled. Pressing or dragging across it reports the key under the mouse; the owner sounds it.
    Message thread. */
class PianoKeys
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    static constexpr int rowHeight = 12;
    static constexpr int rowCount = 128;

    PianoKeys();

    std::function<void (int note)> onNoteDown; // pressed, or the pressed mouse reached another key
    std::function<void()> onNoteUp; // released

    /** The note of the row at y; above the top 127, below the bottom 0. */
    int noteNumberAt (int y) const;
    int getPressedNote() const noexcept { return pressedNote; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    int pressedNote = -1;
};
} // namespace nq::ui
