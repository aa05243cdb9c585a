#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::plugins::ui
{

/** The titled frame around one section of a panel. */
class ModulePanel
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    explicit ModulePanel (juce::String title);

    /** Where the section's content goes: inside the frame, below the title. */
    juce::Rectangle<int> getContentArea() const;

    const juce::String& getTitle() const noexcept { return title; }

    void paint (juce::Graphics&) override;

private:
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulePanel)
};

} // namespace nq::plugins::ui
