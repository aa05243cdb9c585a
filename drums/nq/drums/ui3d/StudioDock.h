#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace nq::drums::ui3d
{
/** The small parameter panel docked at the studio's top right: what it shows (a microphone slot
    0..17, 1000 for the room, -1 none) and the panel itself, a child of the view while open. */
class StudioDock
{
public:
    /** Shows the panel for the target in the view, at the top right with that height. */
    void show (juce::Component& view, int target, std::unique_ptr<juce::Component> panel, int height);
    /** Takes the panel away; true when one was open. */
    bool close() noexcept;
    /** Keeps the panel at the top right of a view that wide. */
    void layout (int viewWidth);

    int getTarget() const noexcept { return dockTarget; }
    juce::Component* getPanel() const noexcept { return dock.get(); }

private:
    int dockTarget = -1;
    std::unique_ptr<juce::Component> dock;
};
} // namespace nq::drums::ui3d
