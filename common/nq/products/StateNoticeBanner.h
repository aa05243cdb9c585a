#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::products
{
class ProductProcessor;

/** The product window's status line for the state the host handed in: shown along the window's
    bottom edge, over whatever lies there, while the processor has a notice the user has not
    closed (a refused state, or one from a newer version); hidden otherwise. It polls the
    processor at 10 Hz, because the host may hand the state in before or after the window opens.
    Message thread. */
class StateNoticeBanner
    : public juce::Component
    , public juce::SettableTooltipClient
    , private juce::Timer
{
public:
    explicit StateNoticeBanner (ProductProcessor& processor);
    ~StateNoticeBanner() override;

    static constexpr int height = 28;

    /** Takes the bottom strip of the editor's bounds and comes to the front. */
    void placeIn (juce::Rectangle<int> editorBounds);
    /** Reads the processor's notice now (the timer does the same). */
    void refresh();

    const juce::String& getText() const noexcept { return shownText; }
    juce::Button& getCloseButton() noexcept { return closeButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override { refresh(); }

    ProductProcessor& processor;
    juce::TextButton closeButton;
    juce::String shownText;
    int shownSerial = -1;
    int closedSerial = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateNoticeBanner)
};
} // namespace nq::products
