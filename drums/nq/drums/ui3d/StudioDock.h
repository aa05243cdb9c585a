#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace nq::drums::ui3d
{
class Kit3DView;

/** The small parameter panel docked at the studio's top right: what it shows (a microphone slot
    0..17, 1000 for the room, -1 none) and the panel itself. The view opens and closes it. */
class StudioDock
{
public:
    int getTarget() const noexcept { return dockTarget; }
    juce::Component* getPanel() const noexcept { return dock.get(); }

private:
    friend class Kit3DView;

    int dockTarget = -1;
    std::unique_ptr<juce::Component> dock;
};
} // namespace nq::drums::ui3d
