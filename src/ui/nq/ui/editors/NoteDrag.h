#pragma once

#include "nq/services/midi/MidiClipTypes.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <vector>

namespace nq::ui
{
/** One mouse gesture on the note grid: drawing a note, a lasso, or moving, trimming or changing the
    velocity of notes. A plain value: everything it holds is already snapped and clamped, so the
    grid paints and commits it as it is. A default-constructed one is idle. */
class NoteDrag
{
public:
    enum class Mode : int
    {
        None = 0,
        Move = 1,
        TrimStart = 2,
        TrimEnd = 3,
        Velocity = 4,
        Draw = 5,
        Lasso = 6
    };

    struct Scale
    {
        double gridBeats = 0.25; // snap step
        double pixelsPerBeat = 64.0;
        int rowHeight = 12;
        int rowCount = 128;
    };

    /** The shortest note a trim of its start leaves. */
    static constexpr double minimumNoteBeats = 1.0 / 48.0;

    /** The nearest multiple of the step, halves away from zero; the value itself for a step not above 0. */
    static double snap (double beats, double step);

    void beginDraw (services::EditableNote);
    void beginLasso (juce::Point<int>);
    /** The anchor is the index of one of the notes; of two notes with one index the first counts. */
    void beginEdit (Mode, const std::vector<services::EditableNote>& notes, int anchor, bool copyNotes);
    /** Recomputes the gesture from its start and the total offset (or the current position). */
    void update (juce::Point<int> offset, juce::Point<int> position, Scale);

    Mode mode = Mode::None;
    bool copy = false; // a move that adds copies
    bool moved = false; // the pointer left the dead zone; stays true
    bool selectOnlyOnRelease = false; // set by the grid
    int anchorIndex = -1;
    std::map<int, services::EditableNote> startNotes;
    std::map<int, services::EditableNote> draggedNotes;
    services::EditableNote drawnNote { 0, 60, 0.0, 1.0, 100, {} };
    double minimumLength = 0.0; // the drawn note never gets shorter than it began
    juce::Point<int> lassoStart;
    juce::Rectangle<int> lassoRect;

private:
    /** A movement of more than this in either direction turns a click into a drag. */
    static constexpr int deadZone = 2;

    void updateMove (double offsetBeats, int offsetY, const Scale&);
};
} // namespace nq::ui
