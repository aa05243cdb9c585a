#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::plugins::ui
{
/** A button that strokes a vector icon drawn in the unit square; the tooltip is also its name. */
class IconButton : public juce::Button
{
public:
    IconButton (juce::Path icon, const juce::String& tooltip, bool toggles);

    /** Where the icon is drawn inside a button of this size: inset by a fifth of the width on every side. */
    static juce::Rectangle<float> iconArea (juce::Rectangle<float> bounds);

    const juce::Path& getIcon() const noexcept { return icon; }

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    juce::Path icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
} // namespace nq::plugins::ui
