/*
 * Draws the clip's notes as diamonds and turns mouse gestures into callbacks. cellStart()
 * underlies both placing a hit and finding one, so a second click in a cell means the hit the
 * first one put there. A press on a hit only starts a drag; the release decides between a velocity
 * change and a removal. The stored notes change through setNotes() alone, so during a drag the new
 * velocity lives in dragVelocity.
 */
#include "nq/ui/editors/DrumGrid.h"

#include "nq/plugins/ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

DrumGrid::DrumGrid() { setTooltip (TRANS ("Click: add or delete a hit. Drag a diamond vertically: change velocity.")); }

void DrumGrid::setRows (std::vector<DrumRow> newRows)
{
    rows = std::move (newRows);
    updateSize();
    repaint();
}

void DrumGrid::setNotes (std::vector<services::EditableNote> newNotes)
{
    notes = std::move (newNotes);
    repaint();
}

void DrumGrid::setLengthBeats (double beats)
{
    lengthBeats = std::max (beats, 0.25);
    updateSize();
}

void DrumGrid::setPixelsPerBeat (double pixels)
{
    pixelsPerBeat = std::clamp (pixels, 10.0, 800.0);
    updateSize();
}

void DrumGrid::setGridBeats (double beats)
{
    // The lower limit keeps cellStart() from dividing by zero and lets the line loop in paint()
    // advance.
    gridBeats = std::max (beats, 0.03125);
    repaint();
}

void DrumGrid::setPlayheadBeats (std::optional<double> beats)
{
    // Presence is matched first, so both values exist when they are compared. At 30 calls a
    // second, a resting play-head costs no repaint.
    if (beats.has_value() == playheadBeats.has_value() && (!beats || *beats == *playheadBeats))
        return;
    playheadBeats = beats;
    repaint();
}

void DrumGrid::updateSize()
{
    // The extra pixel holds the closing line: 4 beats at 80 px put it at x = 320, which needs a
    // width of 321.
    setSize (std::max (1, getBeatMapping().beatsToX (lengthBeats) + 1),
             std::max (drumRowHeight, drumRowHeight * (int)rows.size()));
    // setSize() does nothing if the size stays the same, although the content may have changed.
    repaint();
}

int DrumGrid::xForBeats (double beats) const { return getBeatMapping().beatsToX (beats); }

int DrumGrid::rowForNote (int note) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].note == note)
            return (int)i;
    return -1;
}

// With a grid of 0.25, beat 0.6 is 2.4 steps, floored to 2, giving 0.5.
double DrumGrid::cellStart (double beats) const
{
    // A hair below a line counts as on it, so that the pixel of a line stays in the cell it starts.
    return std::floor (beats / gridBeats + 1.0e-9) * gridBeats;
}

double DrumGrid::snapped (double beats) const
{
    const auto step = cellStart (beats);
    if (step < 0.0)
        return 0.0;
    // In a clip of 4 beats with a 0.25 grid, a click on the closing line at beat 4 gives 3.75. A
    // step longer than the clip leaves only 0.
    const auto latestStart = lengthBeats - gridBeats > 0.0 ? lengthBeats - gridBeats : 0.0;
    return std::min (step, latestStart);
}

std::optional<int> DrumGrid::hitAt (juce::Point<int> point) const
{
    const auto row = drumRowAt (point.y, (int)rows.size());
    if (!row)
        return std::nullopt;

    const int note = rows[(size_t)*row].note;
    std::optional<int> best;
    // With the strict comparison below, a hit is caught up to 8 px away. This pass goes first so
    // that a diamond reaching over a cell line can be grabbed from the cell before it.
    int bestDistance = 9;
    for (const auto& n : notes)
    {
        if (n.pitch != note)
            continue;
        const int distance = std::abs (xForBeats (n.startBeats) - point.x);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = n.index;
        }
    }
    if (best)
        return best;

    // A click places its hit at the start of the cell under the pointer, so a hit in that cell is
    // the one a second click there means, however far into the cell it lands.
    const auto cell = cellStart (getBeatMapping().xToBeats (point.x));
    // Both ends are shifted by the tolerance cellStart() uses, so a hit lying a hair before a line
    // belongs to the cell that line starts, and to no other.
    for (const auto& n : notes)
        if (n.pitch == note && n.startBeats >= cell - 1.0e-9 && n.startBeats < cell + gridBeats - 1.0e-9)
            return n.index;
    return std::nullopt;
}

void DrumGrid::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    g.fillAll (theme::backgroundBase);

    // Starts at 1 because each row is compared with the one above it; a line marks the change of
    // group.
    for (size_t i = 1; i < rows.size(); ++i)
    {
        const int y = drumRowHeight * (int)i;
        if (i % 2 == 1)
        {
            g.setColour (theme::backgroundPanel.withAlpha (0.5f));
            g.fillRect (0, y, width, drumRowHeight);
        }
        if (rows[i - 1].group != rows[i].group)
        {
            g.setColour (theme::borderStrong);
            g.drawHorizontalLine (y, 0.0f, (float)width);
        }
    }

    const auto clip = g.getClipBounds();
    for (int step = 0;; ++step)
    {
        // Multiplied rather than summed, so rounding errors do not build up over a long clip; the
        // tolerance below still admits the closing line.
        const double b = step * gridBeats;
        if (b > lengthBeats + 1e-9)
            break;
        const int x = xForBeats (b);
        if (x < clip.getX() || x >= clip.getRight())
            continue;
        // True on whole beats: with a 0.25 grid, every fourth line.
        const bool bar = std::abs (b - std::round (b)) < 1e-6;
        g.setColour (bar ? theme::gridBar : theme::gridBeat.withAlpha (0.5f));
        g.drawVerticalLine (x, 0.0f, (float)height);
    }

    paintHits (g);

    // setPlayheadBeats() lets a NaN through, and that has no pixel position.
    if (playheadBeats && std::isfinite (*playheadBeats))
    {
        g.setColour (theme::record);
        g.drawVerticalLine (xForBeats (*playheadBeats), 0.0f, (float)height);
    }
}

void DrumGrid::paintHits (juce::Graphics& g) const
{
    // Diamonds are at most 7 px wide to each side; anything further out of the clip is skipped.
    const auto clip = g.getClipBounds().expanded (8, 0);
    for (const auto& n : notes)
    {
        // A note whose pitch has no row is left out.
        const int row = rowForNote (n.pitch);
        if (row < 0)
            continue;
        const int x = xForBeats (n.startBeats);
        if (x < clip.getX() || x >= clip.getRight())
            continue;

        // The stored note keeps its old velocity during a drag, so the dragged diamond takes the
        // pending one.
        const float v = (float)(dragging && n.index == dragNoteIndex ? dragVelocity : n.velocity);
        const float cx = (float)x;
        const float cy = (float)(drumRowHeight * row + drumRowHeight / 2);
        // Velocity 127 gives the full 7 px, velocity 1 about 4.2 px, so a soft hit stays visible.
        const float s = (0.6f + 0.4f * v / 127.0f) * 7.0f;
        juce::Path diamond;
        diamond.startNewSubPath (cx, cy - s);
        diamond.lineTo (cx + s, cy);
        diamond.lineTo (cx, cy + s);
        diamond.lineTo (cx - s, cy);
        diamond.closeSubPath();
        g.setColour (theme::accent.withAlpha (0.35f + 0.65f * v / 127.0f));
        g.fillPath (diamond);
        g.setColour (theme::textPrimary.withAlpha (0.8f));
        g.strokePath (diamond, juce::PathStrokeType (1.0f));
    }
}

void DrumGrid::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    if (const auto hit = hitAt (position))
    {
        int velocity = 100;
        for (const auto& n : notes)
            if (n.index == *hit)
            {
                velocity = n.velocity;
                break;
            }
        // Nothing is removed yet, since the press may be the start of a velocity drag.
        dragNoteIndex = *hit;
        dragStartVelocity = dragVelocity = velocity;
        dragMoved = false;
        dragging = true;
        return;
    }

    const auto row = drumRowAt (position.y, (int)rows.size());
    if (!row)
        return;
    const int note = rows[(size_t)*row].note;
    if (onAudition)
        onAudition (note, auditionVelocity);
    // Comes last because the owner may answer with setRows() and setNotes() before the call
    // returns.
    if (onAddHit)
        onAddHit (note, snapped (getBeatMapping().xToBeats (position.x)));
}

void DrumGrid::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    const int dy = e.getDistanceFromDragStartY();
    // Movement within 2 px still counts as a click. Once past that, dragMoved stays set, so
    // returning to the start does not delete the hit.
    if (!dragMoved && dy >= -2 && dy <= 2)
        return;
    dragMoved = true;
    // From 100, 20 px up gives 120, 40 px up stops at 127 and 110 px down stops at 1. Zero is kept
    // out because a MIDI note-on with velocity 0 means note-off.
    const int velocity = std::min (dragStartVelocity - dy, 127);
    dragVelocity = velocity > 0 ? velocity : 1;
    repaint();
}

void DrumGrid::mouseUp (const juce::MouseEvent&)
{
    if (!dragging)
        return;
    // Cleared before the callbacks, so a repaint they cause shows stored velocities again.
    dragging = false;
    if (dragMoved)
    {
        // Sent once per gesture, on release, so a drag makes one edit instead of one per pixel.
        if (onVelocityChange)
            onVelocityChange (dragNoteIndex, dragVelocity);
    }
    else if (onRemoveHit)
    {
        onRemoveHit (dragNoteIndex);
    }
    // If the edit was refused, this returns the diamond to its stored size.
    repaint();
}
} // namespace nq::ui
