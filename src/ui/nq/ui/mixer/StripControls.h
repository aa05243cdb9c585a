#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ui
{
/** The level scale every fader of the program shows: its floor, and the level meters read as silence. */
inline constexpr float faderFloorDb = -60.0f;
inline constexpr float silenceDb = -100.0f;

/** A switch of a strip or the inspector (mute, solo, phase, ...): it keeps its state and lights in `onColour`. */
inline void setUpToggle (juce::TextButton& button, const juce::String& text, juce::Colour onColour)
{
    button.setButtonText (text);
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonOnColourId, onColour);
}
} // namespace nq::ui
