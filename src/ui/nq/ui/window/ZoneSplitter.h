#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::ui
{
/** The thin strip above the lower zone: dragging it sizes the zone, a double-click restores
    the default height. The owner does the sizing through the callbacks. */
class ZoneSplitter
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    ZoneSplitter();
    ~ZoneSplitter() override;

    /** The mouse's vertical distance from where the drag started, positive downwards. */
    std::function<void (int distance)> onDrag;
    std::function<void()> onDragStart;
    std::function<void()> onDoubleClick;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoneSplitter)
};
} // namespace nq::ui
