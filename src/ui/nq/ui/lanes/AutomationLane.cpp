/*
 * Draws one parameter's automation curve and turns mouse gestures into point edits. The lane works
 * on a copy of the parameter and its points: an edit goes to the automation service by point
 * index, and refresh() then reads the copy again for drawing and hit tests. Small conversion
 * methods join pixels with seconds and values, and grid snapping happens only on the way from
 * pixels to seconds. dragIndex ties press, drag and release together and takes over the index the
 * service hands back after an add or a move.
 */
#include "nq/ui/lanes/AutomationLane.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/services/timeline/TimelineService.h"

#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

AutomationLane::AutomationLane (services::AutomationService& automationToUse, services::TimelineService& timelineToUse,
                                te::AudioTrack& trackToUse, int laneIndexToUse, juce::Colour colourToUse)
    : automation (automationToUse), timeline (timelineToUse), track (trackToUse), laneIndex (laneIndexToUse),
      colour (colourToUse)
{
    setTooltip (TRANS ("Click: add a point. Drag: move. Double-click or right-click: remove"));
    automation.addListener (*this);
    refresh();
}

AutomationLane::~AutomationLane() { automation.removeListener (*this); }

void AutomationLane::refresh()
{
    // The parameter comes first, since its id is the key for reading the points. A lane without a
    // parameter gets an empty list, so no earlier points are left to draw or to hit.
    parameter = automation.getLaneParameter (track, laneIndex);
    points = parameter ? automation.getPoints (track, parameter->id) : juce::Array<services::AutomationPoint>();
    repaint();
}

void AutomationLane::setSettings (const LaneSettings& newSettings)
{
    settings = newSettings;
    repaint();
}

void AutomationLane::automationChanged() { refresh(); }

// Linear, with y growing downwards: the maximum lies at y = margin, the minimum at h - margin. For
// h = 100 and a range of 0 to 1, the value 0.25 gives 94 - 0.25 * 88 = 72.
float AutomationLane::yForValue (float value) const
{
    const auto h = (float)getHeight();

    // An empty range would divide by zero below; written as a negation, the test also catches NaN
    // bounds.
    if (!parameter || !(parameter->maximum > parameter->minimum))
        return h / 2.0f;

    return (h - margin) - (value - parameter->minimum) / (parameter->maximum - parameter->minimum) * (h - 2 * margin);
}

// The inverse of yForValue: at h = 100, y = 72 gives (100 - 6 - 72) / 88 = 0.25 of the range. The
// clamp makes a drag beyond the lane's edge stop at the parameter's minimum or maximum.
float AutomationLane::valueForY (float y) const
{
    if (!parameter)
        return 0.0f;

    const auto h = (float)getHeight();
    const auto n = juce::jlimit (0.0f, 1.0f, (h - margin - y) / (h - 2 * margin));
    return parameter->minimum + (parameter->maximum - parameter->minimum) * n;
}

double AutomationLane::secondsForX (float x) const
{
    auto seconds = settings.mapping.xToSeconds (x);

    // Negated so that NaN becomes 0 as well as a time before the start; the clamp comes before the
    // snapping.
    if (!(seconds > 0.0))
        seconds = 0.0;

    return settings.snapEnabled ? timeline.snapSeconds (seconds, settings.grid) : seconds;
}

juce::Point<float> AutomationLane::positionOf (const services::AutomationPoint& point) const
{
    return { (float)settings.mapping.secondsToX (point.seconds), yForValue (point.value) };
}

int AutomationLane::findPointAt (juce::Point<float> position) const
{
    // From the last point back: where points crowd, the later one is on top and is taken.
    for (int i = points.size(); --i >= 0;)
        if (positionOf (points.getReference (i)).getDistanceFrom (position) <= pickRadius)
            return i;

    return -1;
}

void AutomationLane::removePointAt (int index)
{
    if (!parameter)
        return;

    // A removal can shift the points behind it, so a remembered index could name a different point
    // afterwards. Both are dropped before the call.
    dragIndex = -1;
    hoverIndex = -1;

    if (auto removed = automation.removePoint (track, parameter->id, index); !removed)
        reportError (removed.error());
    else
        refresh();
}

void AutomationLane::reportError (const core::Error& error)
{
    // A failed point edit is not worth a box per mouse step: the log keeps it, the curve shows what holds.
    juce::Logger::writeToLog ("Automation fehlgeschlagen: " + juce::String::fromUTF8 (error.message.c_str()));
}

void AutomationLane::mouseMove (const juce::MouseEvent& e)
{
    const int index = findPointAt (e.position);

    // Mouse moves arrive in quick succession; the cursor and the picture change only when another
    // point, or none, is under the mouse.
    if (index == hoverIndex)
        return;

    hoverIndex = index;
    setMouseCursor (index >= 0 ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void AutomationLane::mouseDown (const juce::MouseEvent& e)
{
    // Comes before the parameter check, so a lane with no parameter chosen still reports the
    // press.
    if (onPressed)
        onPressed();

    if (!parameter)
        return;

    const int index = findPointAt (e.position);

    // A popup click ends here even when it hits no point, so it neither adds a point nor starts a
    // drag.
    if (e.mods.isPopupMenu())
    {
        if (index >= 0)
            removePointAt (index);
        return;
    }

    if (index >= 0)
    {
        // Opened once per drag, ahead of the first movePoint, and not again for each mouse step.
        automation.beginChange (TRANS ("Move automation point"));
        dragIndex = index;
        repaint();
        return;
    }

    if (auto added = automation.addPoint (track, parameter->id, secondsForX (e.position.x), valueForY (e.position.y));
        !added)
        reportError (added.error());
    else
    {
        // The lane must hold the new point before dragIndex refers to it. From here the same press
        // goes on as a drag of that point.
        refresh();
        dragIndex = *added;
    }
}

void AutomationLane::mouseDrag (const juce::MouseEvent& e)
{
    // No drag is under way after a popup click, a failed add or a removal; mouse steps are then
    // ignored.
    if (dragIndex < 0 || !parameter)
        return;

    if (auto moved = automation.movePoint (track, parameter->id, dragIndex, secondsForX (e.position.x),
                                           valueForY (e.position.y));
        !moved)
        reportError (moved.error());
    else
    {
        refresh();
        // The index handed back replaces the one sent, so the next mouse step addresses the point
        // at its present place in the list.
        dragIndex = *moved;
    }
}

void AutomationLane::mouseUp (const juce::MouseEvent&)
{
    dragIndex = -1;
    repaint();
}

void AutomationLane::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (const int index = findPointAt (e.position); index >= 0)
        removePointAt (index);
}

void AutomationLane::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll (theme::backgroundInput);
    g.setColour (theme::borderSubtle);
    g.drawHorizontalLine (h - 1, 0.0f, (float)w);

    if (!parameter)
    {
        g.setColour (theme::textSecondary);
        g.setFont (12.0f);
        g.drawText (TRANS ("Choose a parameter on the left, then click here to set points"), 8, 0, w - 16, h,
                    juce::Justification::centredLeft, true);
        return;
    }

    juce::Path curve;

    if (points.isEmpty())
    {
        // With no points the parameter's value, as last read by refresh(), is shown as a level
        // line.
        const auto y = yForValue (parameter->value);
        curve.startNewSubPath (0.0f, y);
        curve.lineTo ((float)w, y);
    }
    else
    {
        // The curve starts at the left edge at the first point's height and ends at the right edge
        // at the last point's, so it runs level outside the points.
        curve.startNewSubPath (0.0f, yForValue (points.getFirst().value));

        for (const auto& point : points)
            curve.lineTo (positionOf (point));

        curve.lineTo ((float)w, yForValue (points.getLast().value));
    }

    // The fill is a closed copy taken down to the lane's bottom corners. The stroke uses the open
    // curve, otherwise the sides and the bottom would be outlined too.
    juce::Path fill (curve);
    fill.lineTo ((float)w, (float)h);
    fill.lineTo (0.0f, (float)h);
    fill.closeSubPath();
    g.setColour (colour.withAlpha (0.12f));
    g.fillPath (fill);
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (1.5f));

    for (int i = 0; i < points.size(); ++i)
    {
        const auto& point = points.getReference (i);
        const auto at = positionOf (point);
        const auto dot = juce::Rectangle<float> (10.0f, 10.0f).withCentre (at);
        g.setColour (i == dragIndex || i == hoverIndex ? theme::textPrimary : colour);
        g.fillEllipse (dot);
        g.setColour (theme::backgroundInput);
        g.drawEllipse (dot, 1.0f);

        // Only the point being dragged shows its value as text, up and to the right of the dot.
        if (i == dragIndex)
        {
            g.setColour (theme::textPrimary);
            g.setFont (11.0f);
            g.drawText (automation.getValueText (track, parameter->id, point.value), (int)at.x + 7, (int)at.y - 16, 90,
                        14, juce::Justification::centredLeft, true);
        }
    }

    g.setColour (theme::textSecondary);
    g.setFont (11.0f);
    const auto label =
        parameter->ownerName.isNotEmpty() ? parameter->ownerName + ": " + parameter->name : parameter->name;
    g.drawText (label, 4, 2, w - 8, h - 4, juce::Justification::topRight, true);
}
} // namespace nq::ui
