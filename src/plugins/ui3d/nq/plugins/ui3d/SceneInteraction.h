#pragma once

#include "nq/plugins/ui3d/Math.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::plugins::ui3d
{
/** How a product scene answers picking and control gestures of its scene view (message thread).
    Control ids are 0 or more; -1 means no control. */
class SceneInteraction
{
public:
    virtual ~SceneInteraction() = default;
    /** The control the ray hits first, or -1. */
    virtual int controlAt (const Ray&) { return -1; }
    virtual void controlPressed (int, const juce::MouseEvent&) {}
    virtual void controlDragged (int, const juce::MouseEvent&) {}
    virtual void controlReleased (int, const juce::MouseEvent&) {}
    virtual void controlDoubleClicked (int) {}
    virtual void controlWheel (int, float) {}
    /** True when the control takes the wheel instead of the camera. */
    virtual bool controlTakesWheel (int) { return true; }
    /** True when the scene handled a double-click on empty space (no flight home then). */
    virtual bool backgroundDoubleClicked() { return false; }
    virtual juce::String controlName (int) { return {}; }
    virtual juce::String controlValueText (int) { return {}; }
};
} // namespace nq::plugins::ui3d
