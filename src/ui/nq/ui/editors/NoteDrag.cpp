/*
 * Turns pointer movement into new note positions, lengths and velocities, or into a lasso
 * rectangle. A begin method resets the object and records the starting state; each update then
 * works out the result afresh from that state, so rounding does not build up from one mouse event
 * to the next. Edits of existing notes use two maps with the same keys: startNotes stays as it was
 * at the press, draggedNotes holds the result.
 */
#include "nq/ui/editors/NoteDrag.h"

#include "nq/ui/editors/BeatMapping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nq::ui
{
double NoteDrag::snap (double beats, double step)
{
    // Written as a negation so that a NaN step also returns the value unchanged.
    if (!(step > 0.0))
        return beats;

    return std::round (beats / step) * step;
}

void NoteDrag::beginDraw (services::EditableNote note)
{
    *this = {};
    mode = Mode::Draw;
    minimumLength = note.lengthBeats;
    drawnNote = std::move (note);
}

void NoteDrag::beginLasso (juce::Point<int> at)
{
    *this = {};
    mode = Mode::Lasso;
    lassoStart = at;
    lassoRect = { at.x, at.y, 0, 0 };
}

// The reset also clears moved and selectOnlyOnRelease, so a caller must set such flags after this
// call.
void NoteDrag::beginEdit (Mode editMode, const std::vector<services::EditableNote>& notes, int anchor, bool copyNotes)
{
    *this = {};
    mode = editMode;
    copy = copyNotes;
    anchorIndex = anchor;

    for (const auto& note : notes)
    {
        startNotes.try_emplace (note.index, note);
        draggedNotes.try_emplace (note.index, note);
    }
}

void NoteDrag::update (juce::Point<int> offset, juce::Point<int> position, Scale scale)
{
    if (std::abs (offset.x) > deadZone || std::abs (offset.y) > deadZone)
        moved = true;

    const double offsetBeats = BeatMapping { scale.pixelsPerBeat, 0 }.beatsForPixels (offset.x);
    const double grid = scale.gridBeats;

    switch (mode)
    {
        case Mode::None: break;

        case Mode::Move: updateMove (offsetBeats, offset.y, scale); break;

        case Mode::TrimStart:
            for (auto& [index, note] : draggedNotes)
            {
                const auto& from = startNotes.at (index);
                const double end = from.startBeats + from.lengthBeats;
                // The end stays fixed and its limit is applied last: a note from 1.0 to 1.5
                // dragged far right starts at 1.5 - 1/48.
                const double start =
                    std::min (std::max (snap (from.startBeats + offsetBeats, grid), 0.0), end - minimumNoteBeats);
                note = from;
                note.startBeats = start;
                note.lengthBeats = end - start;
            }
            break;

        case Mode::TrimEnd:
            for (auto& [index, note] : draggedNotes)
            {
                const auto& from = startNotes.at (index);
                note = from;
                // The end is snapped, not the length, which never falls below one grid step.
                note.lengthBeats =
                    std::max (snap (from.startBeats + from.lengthBeats + offsetBeats, grid) - from.startBeats, grid);
            }
            break;

        case Mode::Velocity:
            for (auto& [index, note] : draggedNotes)
            {
                const auto& from = startNotes.at (index);
                // Two pixels make one step, upwards is louder: from 100, 20 px up give 100 + 10 =
                // 110.
                const int velocity = std::min (from.velocity - offset.y / 2, 127);
                note = from;
                note.velocity = velocity <= 0 ? 1 : velocity;
            }
            break;

        case Mode::Draw:
        {
            const double end = snap (BeatMapping { scale.pixelsPerBeat, 0 }.xToBeats (position.x), grid);
            drawnNote.lengthBeats = std::max (end - drawnNote.startBeats, minimumLength);
            break;
        }

        case Mode::Lasso:
            lassoRect = { std::min (position.x, lassoStart.x), std::min (position.y, lassoStart.y),
                          std::abs (position.x - lassoStart.x), std::abs (position.y - lassoStart.y) };
            break;
    }
}

void NoteDrag::updateMove (double offsetBeats, int offsetY, const Scale& scale)
{
    const auto anchor = startNotes.find (anchorIndex);
    const double anchorStart = anchor != startNotes.end() ? anchor->second.startBeats : 0.0;
    // Only the anchor lands on the grid; the others keep their distance to it. With a grid of
    // 0.25, an anchor at 1.1 moved by 0.3 goes to 1.5, so every note shifts by 0.4.
    double timeShift = snap (anchorStart + offsetBeats, scale.gridBeats) - anchorStart;
    // Integer division drops part rows: 30 px up are 2 semitones, 11 px none.
    int pitchShift = scale.rowHeight > 0 ? -offsetY / scale.rowHeight : 0;

    // The whole group stops where its first note would leave the clip or the pitch range.
    for (const auto& [index, note] : startNotes)
    {
        timeShift = std::max (timeShift, -note.startBeats);
        pitchShift = std::min (std::max (pitchShift, -note.pitch), scale.rowCount - 1 - note.pitch);
    }

    for (auto& [index, note] : draggedNotes)
    {
        note = startNotes.at (index);
        note.startBeats += timeShift;
        note.pitch += pitchShift;
    }
}
} // namespace nq::ui
