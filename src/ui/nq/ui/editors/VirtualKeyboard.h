#pragma once

#include "nq/services/ServicesFwd.h"
#include "nq/ui/look/IconButton.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace nq::ui
{
/** The on-screen keyboard of the lower zone: keys played with the mouse (or the computer keys
    the framework maps) go to the MIDI service; two buttons shift the visible range by an octave. */
class VirtualKeyboard
    : public juce::Component
    , private juce::MidiKeyboardState::Listener
{
public:
    static constexpr int lowestKey = 21;
    static constexpr int highestKey = 108;
    static constexpr float keyWidth = 24.0f; // the narrowest; keys widen to fill a wider keyboard

    explicit VirtualKeyboard (services::MidiService&);
    ~VirtualKeyboard() override;

    int getLowestVisibleKey() const;
    /** Moves the visible range by an octave (direction -1 or +1), kept within 21 to 108. */
    void shiftOctave (int direction);
    /** Puts middle C in the middle of the visible keys. */
    void scrollToMiddleC();
    void updateRangeLabel();

    juce::MidiKeyboardComponent& getKeyboard() noexcept { return keyboard; }
    juce::Button& getOctaveDownButton() noexcept { return octaveDownButton; }
    juce::Button& getOctaveUpButton() noexcept { return octaveUpButton; }
    juce::Label& getRangeLabel() noexcept { return rangeLabel; }

    void resized() override;

private:
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

    IconButton octaveDownButton;
    IconButton octaveUpButton;
    juce::Label rangeLabel;
    services::MidiService& midi;
    juce::MidiKeyboardState keyboardState;
    juce::MidiKeyboardComponent keyboard { keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualKeyboard)
};
} // namespace nq::ui
