/*
 * Draws a bar per note and turns a vertical drag into new velocities. While a drag runs the clip's
 * notes stay untouched: the mouse handlers keep just the start and current velocity, and
 * shownVelocity derives from them what paint draws and what mouseUp sends to the service. The lane
 * does not change its own copy of the clip after sending, so new values appear once setClip
 * delivers them.
 */
#include "nq/ui/editors/VelocityLane.h"

#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace
{
// Zero is raised to 1 because a MIDI note-on with velocity 0 counts as a note-off.
int limitVelocity (int velocity) { return velocity <= 0 ? 1 : std::min (velocity, 127); }
} // namespace

VelocityLane::VelocityLane (services::MidiClipService& serviceToUse) : service (serviceToUse)
{
    setTooltip (TRANS ("Velocity per note: drag the bars vertically"));
}

void VelocityLane::setClip (std::optional<services::MidiClipInfo> newClip)
{
    clip = std::move (newClip);
    // The drag refers to a note by its index in the old clip, so it must not carry over to the new
    // one.
    dragging = false;
    repaint();
}

void VelocityLane::setSelectedNotes (const std::vector<int>& indices)
{
    selectedNotes = std::set<int> (indices.begin(), indices.end());
    repaint();
}

void VelocityLane::setPixelsPerBeat (double ppb)
{
    pixelsPerBeat = ppb;
    repaint();
}

void VelocityLane::setScrollX (int x)
{
    if (x == scrollX)
        return;
    scrollX = x;
    repaint();
}

int VelocityLane::xForBeat (double beats) const { return getBeatMapping().beatsToX (beats); }

int VelocityLane::yForVelocity (int velocity, int height)
{
    // In a lane 106 high, velocity 127 lands at y = 6 and velocity 64 at 106 - 50 = 56;
    // velocityForY turns 56 back into 64.
    return height - (int)std::round (velocity / 127.0 * (height - topMargin));
}

int VelocityLane::velocityForY (int y, int height)
{
    if (height <= topMargin)
        return 1;
    // The pointer may leave the lane during a drag: above the margin the result stays at 127,
    // below the bottom edge at 1.
    return limitVelocity ((int)std::round ((double)(height - y) / (height - topMargin) * 127.0));
}

int VelocityLane::shownVelocity (const services::EditableNote& note) const
{
    if (!dragging)
        return note.velocity;
    if (note.index == dragNoteIndex)
        return dragVelocity;
    // The other selected notes move by the dragged bar's change, counted from their stored
    // velocity. A drag from 80 to 100 takes 60 to 80 and 120 to 127; since nothing accumulates,
    // dragging back restores the differences that the limit had flattened.
    if (dragSelection && selectedNotes.count (note.index) > 0)
        return limitVelocity (note.velocity + dragVelocity - dragStartVelocity);
    return note.velocity;
}

std::optional<services::EditableNote> VelocityLane::findNoteAt (juce::Point<int> point) const
{
    if (!clip)
        return std::nullopt;

    // Searched backwards because paint draws later notes over earlier ones, so the hit is the bar
    // seen on top.
    for (auto it = clip->notes.rbegin(); it != clip->notes.rend(); ++it)
    {
        const int x = xForBeat (it->startBeats);
        if (point.x >= x - 2 && point.x <= x + 8)
            return *it;
    }
    return std::nullopt;
}

void VelocityLane::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll (theme::backgroundInput);
    g.setColour (theme::borderSubtle);
    g.drawHorizontalLine (0, 0.0f, (float)w);

    g.setColour (theme::gridBeat);
    for (const int guide : { 32, 64, 96, 127 })
        g.drawHorizontalLine (yForVelocity (guide), 0.0f, (float)w);

    g.setColour (theme::textSecondary);
    g.setFont (10.0f);
    g.drawText (TRANS ("Velocity"), 4, 2, 60, 12, juce::Justification::centredLeft);

    if (!clip)
        return;

    const auto cap = theme::textPrimary.withAlpha (0.7f);

    for (const auto& note : clip->notes)
    {
        const int v = shownVelocity (note);
        const int x = xForBeat (note.startBeats);
        const int y = yForVelocity (v);

        if (dragging && note.index == dragNoteIndex)
        {
            g.setColour (theme::textPrimary);
            g.fillRect (x, y, 7, h - y);
            g.setColour (cap);
            g.fillRect (x, y, 7, 2);
            g.drawText (juce::String (v), x + 10, y - 7, 30, 14, juce::Justification::centredLeft);
            continue;
        }

        const auto base = selectedNotes.count (note.index) > 0 ? theme::accent.brighter (0.35f) : theme::accent;
        // Louder notes are more opaque: the alpha runs from about 0.45 at velocity 1 to 1.0 at
        // 127.
        g.setColour (base.withAlpha ((float)(v * 0.55 / 127.0 + 0.45)));
        g.fillRect (x, y, 7, h - y);
        g.setColour (cap);
        g.fillRect (x, y, 7, 2);
    }
}

void VelocityLane::mouseDown (const juce::MouseEvent& e)
{
    // A lane squeezed to its margin or less has no velocity scale to point at.
    if (getHeight() <= topMargin)
        return;

    const auto hit = findNoteAt (e.getPosition());
    if (!hit)
        return;

    dragNoteIndex = hit->index;
    dragStartVelocity = hit->velocity;
    // The bar jumps to the pointer at once, so a click without any movement sets the velocity too.
    dragVelocity = velocityForY (e.y);
    dragSelection = selectedNotes.count (hit->index) > 0 && selectedNotes.size() > 1;
    dragging = true;
    repaint();
}

void VelocityLane::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    dragVelocity = velocityForY (e.y);
    repaint();
}

void VelocityLane::mouseUp (const juce::MouseEvent&)
{
    if (!dragging || !clip)
        return;

    // Collected while dragging is still true; once it is cleared, shownVelocity returns the stored
    // values and the edit would be lost.
    std::vector<services::EditableNote> changed;
    for (const auto& note : clip->notes)
    {
        if (note.index == dragNoteIndex || (dragSelection && selectedNotes.count (note.index) > 0))
        {
            auto copy = note;
            copy.velocity = shownVelocity (note);
            changed.push_back (copy);
        }
    }

    dragging = false;
    repaint();

    // A copy of the id, which stays valid even if setClip replaces the clip during the call.
    const auto clipId = clip->clipId;
    if (auto result = service.updateNotes (clipId, changed, "Change velocity"); !result)
    {
        const auto message = juce::String::fromUTF8 (result.error().message.c_str());
        juce::Logger::writeToLog ("Velocity: " + message);
        if (onError)
            onError (message);
    }
}
} // namespace nq::ui
