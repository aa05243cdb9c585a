#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::plugins::ui
{

/** A small text display in a monospaced font. */
class Lcd : public juce::Component
{
public:
    explicit Lcd (juce::String text = {});

    /** Stores the text; repaints only when it changed. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics&) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lcd)
};

} // namespace nq::plugins::ui
