/*
 * Shows one controller type of a clip as a step curve and turns mouse gestures into calls to the
 * controller service. A gesture lives in the optional points: unset means none, an empty list
 * means an event is being moved, a filled one means points are being drawn. Mouse down opens it,
 * dragging changes only this local state, which paint shows as a preview, and mouse up writes it
 * in one call. A right click deletes at once without a gesture. A new clip drops whatever is
 * running.
 */
#include "nq/ui/editors/ControllerLane.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/services/midi/ControllerTypes.h"

#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;
namespace types = services::controllerTypes;

namespace
{
// Shifts types to combo box ids, since id 0 means nothing selected there and controller 0 needs an
// id too: type 64 becomes item 1064.
constexpr int typeItemOffset = 1000;
// Grid positions built by repeated addition can differ in the last bits, so they are compared with
// this slack.
constexpr double beatTolerance = 1e-9;

// The start of the grid step holding the beat: 1.3 with a step of 0.25 gives 1.25. The step must
// not be zero.
double floorToStep (double beats, double step) { return std::floor (beats / step) * step; }
} // namespace

ControllerLane::ControllerLane (services::MidiControllerService& serviceToUse)
    : service (serviceToUse), removeButton (Icon (34), TRANS ("Remove this controller lane"), {})
{
    typeBox.setTooltip (TRANS ("Which controller data this lane shows"));
    rebuildTypeChoices();
    typeBox.onChange = [this]
    {
        // With nothing selected the id is 0, and the lane keeps its previous type.
        if (typeBox.getSelectedId() > 0)
            controllerType = typeBox.getSelectedId() - typeItemOffset;
        repaint();
    };
    removeButton.onClick = [this]
    {
        if (onRemove)
            onRemove();
    };
    addAndMakeVisible (removeButton);
    addAndMakeVisible (typeBox);
    setTooltip (
        TRANS ("Controller lane: click sets a point, dragging draws, dragging a point moves it, right-click deletes"));
}

void ControllerLane::rebuildTypeChoices()
{
    typeBox.clear (juce::dontSendNotification);
    for (const int type : { 64, 66, 67, 1, types::pitchBend, types::channelAftertouch })
        typeBox.addItem (types::name (type), type + typeItemOffset);

    juce::PopupMenu more;
    for (int cc = 0; cc < 128; ++cc)
        if (cc != 1 && cc != 64 && cc != 66 && cc != 67)
            more.addItem (cc + typeItemOffset, types::name (cc));
    typeBox.getRootMenu()->addSubMenu (TRANS ("More CCs"), more);

    // Clearing dropped the selection, so it is restored from controllerType, silently so that
    // onChange does not run.
    typeBox.setSelectedId (controllerType + typeItemOffset, juce::dontSendNotification);
}

void ControllerLane::setControllerType (int type)
{
    controllerType = type;
    typeBox.setSelectedId (type + typeItemOffset, juce::dontSendNotification);
    repaint();
}

void ControllerLane::setClip (std::optional<services::MidiClipInfo> newClip)
{
    clip = std::move (newClip);
    // The gesture's event index belongs to the old clip. Without points, the drag and mouse up
    // that still follow do nothing.
    points.reset();
    repaint();
}

void ControllerLane::setPixelsPerBeat (double ppb)
{
    pixelsPerBeat = ppb;
    repaint();
}

void ControllerLane::setScrollX (int x)
{
    if (x == scrollX)
        return;
    scrollX = x;
    repaint();
}

juce::Rectangle<int> ControllerLane::plotArea() const
{
    return { headerWidth, 0, std::max (0, getWidth() - headerWidth), getHeight() };
}

int ControllerLane::xForBeat (double beats) const { return getBeatMapping().beatsToX (beats); }

// Left of the clip's start the beat is held at 0, so no gesture can place a point before it.
double ControllerLane::beatForX (int x) const { return std::max (0.0, getBeatMapping().xToBeats (x)); }

int ControllerLane::valueForY (int y, int height, int type)
{
    if (height <= topMargin)
        return 0;
    const auto maximum = types::maxValue (type);
    // For a height of 66 and a maximum of 127, y 66 gives 0, y 36 gives 64 and y 6 gives 127.
    // Positions in the margin above or below the lane are limited to the range.
    return juce::jlimit (0, maximum, (int)std::round ((double)(height - y) / (height - topMargin) * maximum));
}

int ControllerLane::yForValue (int v, int height, int type)
{
    // The inverse scale: 0 lies on the bottom edge and the maximum at topMargin, so a dot at the
    // top stays visible.
    return height - (int)std::round ((double)v / types::maxValue (type) * (height - topMargin));
}

std::optional<services::ControllerEventInfo> ControllerLane::findEventAt (juce::Point<int> p) const
{
    if (!clip)
        return std::nullopt;

    // Searched backwards because paint draws later events on top, so the dot seen uppermost is the
    // one grabbed.
    for (auto it = clip->controllers.rbegin(); it != clip->controllers.rend(); ++it)
    {
        if (it->type != controllerType)
            continue;
        const int ex = xForBeat (it->beat);
        const int ey = yForValue (it->value);
        // The target is 14 px square, twice the size of the painted dot.
        if (p.x >= ex - 7 && p.x < ex + 7 && p.y >= ey - 7 && p.y < ey + 7)
            return *it;
    }
    return std::nullopt;
}

void ControllerLane::reportError (const core::Error& error)
{
    const auto message = juce::String::fromUTF8 (error.message.c_str());
    juce::Logger::writeToLog ("Controller-Lane: " + message);
    if (onError)
        onError (message);
}

void ControllerLane::mouseDown (const juce::MouseEvent& e)
{
    // A lane squeezed to its margin or less has no value scale to point at.
    if (!clip || e.x <= headerWidth - 1 || getHeight() <= topMargin)
        return;

    const auto hit = findEventAt (e.getPosition());

    if (e.mods.isRightButtonDown())
    {
        if (hit)
            if (auto result = service.removeControllerEvent (clip->clipId, hit->index); !result)
                reportError (result.error());
        return;
    }

    if (hit)
    {
        drawing = false;
        eventIndex = hit->index;
        beat = hit->beat;
        value = hit->value;
        // Beat and value start as the event's own, so a click without a drag hands them back
        // unchanged. The range is needed for drawing only.
        rangeStart = rangeEnd = 0.0;
        points.emplace();
    }
    else
    {
        const auto b = floorToStep (beatForX (e.x), gridBeats);
        const auto v = valueForY (e.y);
        // With a grid of 0.25 a click at beat 1.3 sets a point at 1.25 and opens the range 1.25 to
        // 1.5, end exclusive.
        points = std::vector<std::pair<double, int>> { { b, v } };
        drawing = true;
        eventIndex = -1;
        beat = b;
        value = v;
        rangeStart = b;
        rangeEnd = b + gridBeats;
    }
    repaint();
}

void ControllerLane::mouseDrag (const juce::MouseEvent& e)
{
    if (!points)
        return;

    if (!drawing)
    {
        // Moving snaps to the nearest grid line, drawing to the start of the step: beat 1.4
        // becomes 1.5 here but 1.25 there. A purely vertical drag also brings an event that is off
        // the grid onto it.
        beat = std::round (beatForX (e.x) / gridBeats) * gridBeats;
        value = valueForY (e.y);
    }
    else
    {
        const auto b = floorToStep (beatForX (e.x), gridBeats);
        const auto v = valueForY (e.y);

        // After a start at 1.25 a jump to beat 2.1 gives b = 2.0, adds points at 1.5, 1.75 and 2.0
        // and moves the end to 2.25.
        if (b >= rangeEnd)
        {
            // Every skipped grid step gets the current value, so a fast drag leaves no gaps.
            for (auto p = rangeEnd; p <= b + beatTolerance; p += gridBeats)
                points->emplace_back (p, v);
            rangeEnd = b + gridBeats;
        }
        else if (!points->empty() && std::abs (points->back().first - b) <= beatTolerance)
        {
            // Within the last step the point follows the mouse's height. Going back further left
            // changes none of the points already drawn.
            points->back().second = v;
        }
    }
    repaint();
}

void ControllerLane::mouseUp (const juce::MouseEvent&)
{
    if (!points)
        return;

    // The list is taken out and the gesture closed before the service is called, so a repaint or
    // setClip during the call finds none running.
    const auto drawn = std::move (*points);
    points.reset();

    if (!clip)
        return;

    // A drawn gesture passes its whole range, at least one grid step, along with the points; a
    // moved event passes its index with the new beat and value.
    const auto result =
        drawing ? service.replaceControllerEvents (clip->clipId, controllerType, rangeStart, rangeEnd, drawn)
                : service.setControllerEvent (clip->clipId, eventIndex, beat, value);
    if (!result)
        reportError (result.error());
}

void ControllerLane::resized()
{
    // The button has its full 22 px from a lane height of 30 and shrinks to nothing at 8.
    removeButton.setBounds (4, 4, 48, juce::jlimit (0, 22, getHeight() - 8));
    typeBox.setBounds (60, 4, 170, 20);
}

void ControllerLane::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const auto plot = plotArea();
    const auto maximum = types::maxValue (controllerType);

    g.fillAll (theme::backgroundInput);
    g.setColour (theme::borderSubtle);
    g.drawHorizontalLine (0, 0.0f, (float)w);
    g.drawVerticalLine (headerWidth - 1, 0.0f, (float)h);

    g.setColour (theme::gridBeat);
    for (int quarter = 1; quarter <= 3; ++quarter)
        g.drawHorizontalLine (yForValue (maximum * quarter / 4), (float)plot.getX(), (float)plot.getRight());

    if (!clip)
    {
        g.setColour (theme::textSecondary);
        g.setFont (11.0f);
        g.drawText (TRANS ("No clip"), plot, juce::Justification::centred);
        return;
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (plot);

        const auto line = theme::accent.withAlpha (0.8f);
        int lastX = plot.getX();
        // Until its first event the curve runs at the type's default value. Events scrolled off to
        // the left still pass through step, so the line enters the plot at the right height.
        int lastY = yForValue (types::defaultValue (controllerType));
        bool anyDrawn = false;

        // Holds the previous value up to x, then jumps to the new one, and remembers the end for
        // the next call.
        auto step = [&] (int x, int y, juce::Colour dot)
        {
            g.setColour (line);
            g.drawLine ((float)lastX, (float)lastY, (float)x, (float)lastY);
            g.drawLine ((float)x, (float)lastY, (float)x, (float)y);
            g.setColour (dot);
            g.fillEllipse ((float)(x - 3), (float)(y - 3), 7.0f, 7.0f);
            lastX = x;
            lastY = y;
        };

        if (clip->controllers.empty() && !points)
        {
            g.setColour (line);
            g.drawHorizontalLine (lastY, (float)plot.getX(), (float)plot.getRight());
        }
        else
        {
            for (const auto& event : clip->controllers)
            {
                if (event.type != controllerType)
                    continue;
                // Existing events in the drawn range are hidden, so the preview shows only the new
                // points there.
                if (points && drawing && event.beat >= rangeStart && event.beat < rangeEnd)
                    continue;

                // The dragged event is drawn from the gesture's beat and value, as the clip still
                // holds the old ones.
                const bool moved = points && !drawing && event.index == eventIndex;
                step (xForBeat (moved ? beat : event.beat), yForValue (moved ? value : event.value),
                      moved ? theme::textPrimary : theme::accent);
                anyDrawn = true;
            }

            if (points && drawing)
                for (const auto& [b, v] : *points)
                    step (xForBeat (b), yForValue (v), theme::textPrimary);

            // The last value holds to the right edge. If the clip has events of other types only,
            // this alone draws the flat default line.
            g.setColour (line);
            g.drawLine ((float)lastX, (float)lastY, (float)plot.getRight(), (float)lastY);
        }

        if (!anyDrawn && !points)
        {
            g.setColour (theme::textSecondary);
            g.setFont (11.0f);
            g.drawText (TRANS ("No data: click or drag to set points"), plot.getX() + 8, plot.getY(),
                        plot.getWidth() - 16, plot.getHeight(), juce::Justification::centredLeft);
        }
    }

    if (points)
    {
        // Shows the latest drawn value, or while moving, where the list is empty, the event's
        // current one.
        const int shown = drawing && !points->empty() ? points->back().second : value;
        g.setColour (theme::textPrimary);
        g.setFont (10.0f);
        g.drawText (juce::String (shown), 4, h - 16, 48, 14, juce::Justification::centredLeft);
    }
}
} // namespace nq::ui
