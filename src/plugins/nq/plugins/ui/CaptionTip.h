#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::plugins::ui
{
/** True when the label cannot show its text whole at its size (it is squeezed or ends in an ellipsis). */
bool isShortened (juce::Label& label);

/** The tooltip a control with a caption shows: its whole text when the caption is shortened, else none.
    `whole` is the text before any cut (a parameter's name can be longer than the caption allows). */
juce::String captionTip (juce::Label& caption, const juce::String& whole);
} // namespace nq::plugins::ui
