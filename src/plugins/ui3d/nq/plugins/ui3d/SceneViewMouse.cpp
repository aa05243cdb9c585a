/*
 * Turns mouse events into controller calls and carries out the outcome that the press, drag,
 * release, double-click and wheel calls return. Positions become rays first, as the controller
 * works in scene space.
 */
#include "nq/plugins/ui3d/SceneView.h"

namespace nq::plugins::ui3d
{
void SceneView::applyOutcome (SceneController::Outcome outcome)
{
    switch (outcome)
    {
        case SceneController::Outcome::none: break;
        case SceneController::Outcome::control: repaint(); break;
        // Not animated, so the picture keeps up with the pointer; only the flight home is
        // animated.
        case SceneController::Outcome::camera: setCamera (controller.getRequestedCamera(), false); break;
        case SceneController::Outcome::flyHome: showFraming (controller.getHomeFraming(), true); break;
    }
}

void SceneView::mouseDown (const juce::MouseEvent& e) { applyOutcome (controller.press (rayAt (e.position), e)); }

void SceneView::mouseDrag (const juce::MouseEvent& e) { applyOutcome (controller.drag (e, getHeight())); }

void SceneView::mouseUp (const juce::MouseEvent& e) { applyOutcome (controller.release (e)); }

void SceneView::mouseMove (const juce::MouseEvent& e)
{
    // False leaves cursor and tooltip as they are.
    if (!controller.hover (rayAt (e.position)))
        return;
    const auto id = controller.getHoveredControl();
    auto* interaction = controller.getInteraction();
    setMouseCursor (id >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    // A negative id means no control is hovered, which clears the tooltip; so does a missing
    // interaction.
    setTooltip (id >= 0 && interaction != nullptr ? interaction->controlName (id) : juce::String());
}

void SceneView::mouseExit (const juce::MouseEvent&)
{
    controller.unhover();
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setTooltip ({});
}

void SceneView::mouseDoubleClick (const juce::MouseEvent& e)
{
    applyOutcome (controller.doubleClick (rayAt (e.position)));
}

void SceneView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // With Ctrl held the base class gets the event and hands it to the parent component, so the
    // camera stays put.
    if (e.mods.isCtrlDown())
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    applyOutcome (controller.wheel (rayAt (e.position), wheel.deltaY));
}
} // namespace nq::plugins::ui3d
