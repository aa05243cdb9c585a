#include "nq/ui/window/ZoneSplitter.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::ui
{
ZoneSplitter::ZoneSplitter()
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setTooltip (TRANS ("Drag: make the lower zone larger or smaller, double-click: default height"));
}

ZoneSplitter::~ZoneSplitter() = default;

void ZoneSplitter::mouseDown (const juce::MouseEvent&)
{
    if (onDragStart)
        onDragStart();
}

void ZoneSplitter::mouseDrag (const juce::MouseEvent& e)
{
    // The distance from the start, not the step since the last event: the owner sizes from
    // the height it remembered when the drag began.
    if (onDrag)
        onDrag (e.getDistanceFromDragStartY());
}

void ZoneSplitter::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

void ZoneSplitter::paint (juce::Graphics& g)
{
    namespace theme = plugins::ui::theme;
    g.fillAll (theme::backgroundPanel);
    const auto centre = getLocalBounds().getCentre();
    const auto grip = juce::Rectangle<float> (40.0f, 2.0f).withCentre (centre.toFloat());
    g.setColour (isMouseOverOrDragging() ? theme::accent : theme::borderStrong);
    g.fillRoundedRectangle (grip, 1.0f);
}
} // namespace nq::ui
