#pragma once

#include "nq/ampsim/schematic/SchematicCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace nq::ampsim
{
namespace ui3d
{
class CircuitPanel;
}

/**
    The circuit view's 3D mode: off (no panel, the drawn schematic shown), starting (the 3D panel
    is built behind the schematic, which stays visible) or on (the panel reported ready and the
    schematic is hidden). A panel that fails, or that the environment does not allow, returns it to
    off without a message. It keeps the 3D and vector switches in step. Message thread.
*/
class Circuit3dMode
{
public:
    /** The mode over a view's schematic canvas; the panel goes into the view behind its children. */
    Circuit3dMode (juce::Component& view, SchematicCanvas& canvas, juce::Button& button3d, juce::Button& vectorButton);
    ~Circuit3dMode();

    /** A part was clicked in the 3D view; never called with an empty id. */
    std::function<void (const juce::String& partId)> onPartClicked;

    ui3d::CircuitPanel* getPanel() const noexcept { return panel.get(); }
    /** The panel exists, and its scene view is ready and has not failed. */
    bool isOn() const;
    /** Starts the 3D view for an electrical schematic where the environment allows it, else ends it. */
    void setShown (bool show);
    /** Gives the panel, when there is one, the canvas's description and selected part. */
    void update();

private:
    void checkView();

    juce::Component& view;
    SchematicCanvas& canvas;
    juce::Button& button3d;
    juce::Button& vectorButton;
    std::unique_ptr<ui3d::CircuitPanel> panel;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Circuit3dMode)
    JUCE_DECLARE_NON_COPYABLE (Circuit3dMode)
};
} // namespace nq::ampsim
