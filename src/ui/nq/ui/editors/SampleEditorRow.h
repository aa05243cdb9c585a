#pragma once

#include "nq/plugins/ui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ui
{
/** A slider of the sample editor's second row with its small caption, both added hidden to the
    editor: the modes show their own. */
inline void addSampleEditorSlider (juce::Component& editor, juce::Slider& slider, juce::Label& label,
                                   const juce::String& name)
{
    namespace theme = plugins::ui::theme;
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setColour (juce::Slider::trackColourId, theme::accent.withAlpha (0.55f));
    slider.setColour (juce::Slider::textBoxOutlineColourId, theme::borderSubtle);
    label.setText (name, juce::dontSendNotification);
    label.setFont (juce::Font (11.0f));
    label.setColour (juce::Label::textColourId, theme::textSecondary);
    label.setInterceptsMouseClicks (false, false);
    editor.addChildComponent (slider);
    editor.addChildComponent (label);
}

/** Takes the next column of the second row: a caption on top when there is one, the control
    below it, then a gap. */
inline void placeSampleEditorColumn (juce::Rectangle<int>& row, int width, juce::Component* label,
                                     juce::Component& control)
{
    auto cell = row.removeFromLeft (width);
    auto labelArea = cell.removeFromTop (14);
    if (label != nullptr)
        label->setBounds (labelArea);
    control.setBounds (cell);
    row.removeFromLeft (8);
}
} // namespace nq::ui
