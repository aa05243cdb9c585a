#pragma once

#include "nq/ui/look/Icons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ui
{

/** The program's button with a drawn icon and an optional label beside it. Clicking, toggling, repeat
    and tooltips are the framework button's; this class only draws. Message thread. */
class IconButton : public juce::Button
{
public:
    /** The button's name is the label, or the tooltip when there is no label. */
    IconButton (Icon icon, const juce::String& tooltip, const juce::String& label);
    ~IconButton() override;

    /** The background while toggled on; starts as the theme's accent. */
    void setOnColour (juce::Colour colour);
    juce::Colour getOnColour() const noexcept { return onColour; }

    void setIcon (Icon newIcon);
    Icon getIcon() const noexcept { return icon; }

    void setLabel (const juce::String& newLabel);
    const juce::String& getLabel() const noexcept { return label; }

    /** In compact mode only the icon is drawn, centred, even when there is a label. */
    /** The width that shows the icon and the whole label at `height`. */
    int getLabelledWidth (int height) const;

    void setCompact (bool shouldBeCompact);
    bool isCompact() const noexcept { return compact; }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    Icon icon;
    juce::String label;
    juce::Colour onColour;
    bool compact = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

} // namespace nq::ui
