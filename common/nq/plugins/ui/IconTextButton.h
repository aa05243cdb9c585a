#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::plugins::ui
{
/** A text button that strokes a vector icon (drawn in the unit square) in front of its text. Either
    may be empty. Colours come from the text button's colour ids and the look and feel. */
class IconTextButton : public juce::TextButton
{
public:
    IconTextButton() = default;
    IconTextButton (const juce::String& text, juce::Path icon);

    void setIcon (juce::Path newIcon);
    const juce::Path& getIcon() const noexcept { return icon; }

    /** The width the button needs at this height. */
    int getIdealWidth (int height) const;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    juce::Path icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconTextButton)
};
} // namespace nq::plugins::ui
