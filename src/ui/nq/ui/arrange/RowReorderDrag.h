#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::ui
{
/** A header's drag of its row to another place: past the threshold it starts, shows the dragging
    hand over the header and its name, and reports the pointer's screen y while it moves and where
    it ends. Message thread. */
class RowReorderDrag
{
public:
    /** A drag that moves at most this far starts no reorder. */
    static constexpr int threshold = 5;

    RowReorderDrag (juce::Component& header, juce::Component& name) : header (header), name (name) {}

    /** The handle was dragged: starts the reorder past the threshold, then reports the pointer. */
    void drag (const juce::MouseEvent& e, const std::function<void (int screenY)>& onHover);
    /** The button went up: ends a reorder and reports where; nothing without one. */
    void release (const juce::MouseEvent& e, const std::function<void (int screenY)>& onDrop);

    bool isDragging() const noexcept { return dragging; }

private:
    void showCursor (juce::MouseCursor::StandardCursorType cursor);

    juce::Component& header;
    juce::Component& name;
    bool dragging = false;
};

/** Hands a component's children's presses, drags and releases to the component itself, whose
    own events arrive directly. */
struct ChildMouseForwarder : juce::MouseListener
{
    explicit ChildMouseForwarder (juce::Component& t) : target (t) {}
    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.eventComponent != &target)
            target.mouseDown (e);
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (e.eventComponent != &target)
            target.mouseDrag (e);
    }
    void mouseUp (const juce::MouseEvent& e) override
    {
        if (e.eventComponent != &target)
            target.mouseUp (e);
    }
    juce::Component& target;
};
} // namespace nq::ui
