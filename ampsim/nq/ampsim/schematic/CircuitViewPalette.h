#pragma once

#include "nq/ampsim/schematic/CircuitView.h"

namespace nq::ampsim
{
/** The circuit view's column of Amp Builder blocks: dragged onto the schematic, or clicked to arm
    and then placed on a marked gap. Blocks without a place in the amp are dimmed. */
class CircuitView::Palette
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    struct Entry
    {
        juce::String type, name, description;
        bool fits = true;
        juce::Rectangle<int> bounds;
    };

    Palette();

    std::function<void (const juce::String&)> onBlockClicked;
    std::function<void (const juce::String&)> onBlockDragged;
    std::function<void (const juce::String&)> onMessage;

    std::vector<Entry> entries;
    juce::String armedType;

    const Entry* entryAt (juce::Point<int> position) const;
    /** The row height for this many entries at this height: 30 .. 52. */
    static int rowHeightFor (int height, int entries);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::String pressedType;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Palette)
};
} // namespace nq::ampsim
