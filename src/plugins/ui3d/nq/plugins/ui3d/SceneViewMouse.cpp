#include "nq/plugins/ui3d/SceneView.h"

#include <cmath>

namespace nq::plugins::ui3d
{
void SceneView::mouseDown (const juce::MouseEvent& e)
{
    flying = false;
    lastMousePosition = e.position;
    if (e.mods.isLeftButtonDown() && !e.mods.isShiftDown())
    {
        pressedControl = pick (e.position);
        if (pressedControl >= 0)
        {
            interaction->controlPressed (pressedControl, e);
            repaint();
            return;
        }
    }
    pressedControl = -1;
    dragging = true;
    panning = e.mods.isRightButtonDown() || e.mods.isMiddleButtonDown() || e.mods.isShiftDown();
}

void SceneView::mouseDrag (const juce::MouseEvent& e)
{
    if (pressedControl >= 0)
    {
        if (interaction != nullptr)
            interaction->controlDragged (pressedControl, e);
        repaint();
        return;
    }
    if (!dragging)
        return;
    const auto delta = e.position - lastMousePosition;
    lastMousePosition = e.position;
    auto c = camera;
    if (!panning)
    {
        c.yaw -= 0.008f * delta.x;
        c.pitch += 0.008f * delta.y;
    }
    else
    {
        const auto b = viewBasis (camera.eye(), camera.target);
        const auto w = 2 * camera.distance * std::tan (camera.fieldOfView / 2) / float (std::max (1, getHeight()));
        c.target = c.target - (w * delta.x) * b.side + (w * delta.y) * b.up;
    }
    setCamera (c, false);
}

void SceneView::mouseUp (const juce::MouseEvent& e)
{
    if (pressedControl >= 0)
    {
        if (interaction != nullptr)
            interaction->controlReleased (pressedControl, e);
        pressedControl = -1;
        repaint();
    }
    dragging = false;
}

void SceneView::mouseMove (const juce::MouseEvent& e)
{
    const auto id = pick (e.position);
    if (id == hoveredControl)
        return;
    hoveredControl = id;
    setMouseCursor (id >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    setTooltip (id >= 0 && interaction != nullptr ? interaction->controlName (id) : juce::String());
}

void SceneView::mouseExit (const juce::MouseEvent&)
{
    hoveredControl = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setTooltip ({});
}

void SceneView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (const auto id = pick (e.position); id >= 0)
    {
        interaction->controlDoubleClicked (id);
        return;
    }
    if (interaction != nullptr && interaction->backgroundDoubleClicked())
        return;
    currentFraming = homeFraming;
    setCamera (cameraFor (homeFraming), true);
    followFraming = true;
}

void SceneView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown())
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    if (const auto id = pick (e.position); id >= 0 && interaction->controlTakesWheel (id))
    {
        interaction->controlWheel (id, wheel.deltaY);
        return;
    }
    auto c = camera;
    c.distance *= std::exp (-0.9f * wheel.deltaY);
    setCamera (c, false);
}
} // namespace nq::plugins::ui3d
