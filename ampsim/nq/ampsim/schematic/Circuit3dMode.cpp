/*
 * Swaps a drawn schematic for a 3D panel and back. setShown builds the panel behind the canvas and
 * update feeds it; the canvas stays visible until checkView finds the panel's view ready. A failed
 * view, a refusal by the environment or a description that is not electrical drops the panel and
 * brings the canvas back. Reports from the view pass through the message loop and a weak
 * reference, because checkView may destroy the very panel that is reporting and this object may be
 * gone by then.
 */
#include "nq/ampsim/schematic/Circuit3dMode.h"

#include "nq/ampsim/ui3d/CircuitPanel.h"
#include "nq/plugins/ui3d/SceneView.h"

namespace nq::ampsim
{
Circuit3dMode::Circuit3dMode (juce::Component& v, SchematicCanvas& c, juce::Button& b3d, juce::Button& vector)
    : view (v), canvas (c), button3d (b3d), vectorButton (vector)
{
}

// Ends the panel while the other members still exist, as its callbacks refer to this object.
Circuit3dMode::~Circuit3dMode() { panel.reset(); }

bool Circuit3dMode::isOn() const
{
    return panel != nullptr && panel->getView().isReady() && !panel->getView().hasFailed();
}

void Circuit3dMode::setShown (bool show)
{
    if (show && canvas.getDescription().electrical)
    {
        const bool allowed = plugins::ui3d::SceneView::isAllowedByEnvironment();
        button3d.setToggleState (allowed, juce::dontSendNotification);
        vectorButton.setToggleState (!allowed, juce::dontSendNotification);
        if (allowed)
        {
            // Asking again while a panel exists only sets the switches; the panel is not rebuilt.
            if (panel == nullptr)
            {
                panel = std::make_unique<ui3d::CircuitPanel>();
                panel->onPartClicked = [this] (const juce::String& id)
                {
                    if (id.isNotEmpty() && onPartClicked)
                        onPartClicked (id);
                };
                // The scene reports from its own callbacks: look at it once the message loop is back.
                panel->onViewStateChanged = [weak = juce::WeakReference<Circuit3dMode> (this)]
                {
                    juce::MessageManager::callAsync (
                        [weak]
                        {
                            if (auto* mode = weak.get())
                                mode->checkView();
                        });
                };
                view.addAndMakeVisible (*panel);
                panel->setBounds (canvas.getBounds());
                panel->toBack();
                update();
            }
            return;
        }
    }
    else
    {
        button3d.setToggleState (false, juce::dontSendNotification);
        vectorButton.setToggleState (true, juce::dontSendNotification);
    }
    // Reached when 3D is switched off, does not fit the description or is not allowed.
    panel.reset();
    canvas.setVisible (true);
}

void Circuit3dMode::checkView()
{
    if (panel == nullptr)
        return;
    auto& scene = panel->getView();
    // This destroys the panel, so scene must not be used after it.
    if (scene.hasFailed())
        setShown (false);
    else if (scene.isReady())
        canvas.setVisible (false);
}

void Circuit3dMode::update()
{
    if (panel == nullptr)
        return;
    panel->setDescription (canvas.getDescription());
    panel->setSelected (canvas.selectedComponent);
}
} // namespace nq::ampsim
