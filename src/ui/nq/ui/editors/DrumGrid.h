#pragma once

#include "nq/services/midi/MidiClipTypes.h"
#include "nq/ui/editors/BeatMapping.h"
#include "nq/ui/editors/DrumRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace nq::ui
{
/** The drum editor's hit area: every note of the clip as a diamond on the row of its pitch, sized
    and tinted by velocity, over the clip's time from x = 0. A click on an empty place adds a hit, a
    click on a hit deletes it on release, a vertical drag on a hit changes its velocity (one pixel up
    is one step). It never changes the clip: edits and auditions leave through the callbacks.
    Message thread. */
class DrumGrid
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    DrumGrid();

    std::function<void (int note, double beats)> onAddHit;
    std::function<void (int noteIndex)> onRemoveHit;
    std::function<void (int noteIndex, int velocity)> onVelocityChange;
    std::function<void (int note, int velocity)> onAudition;
    /** Velocity of the audition when a click lands on an empty place. */
    int auditionVelocity = 100;

    void setRows (std::vector<DrumRow> newRows);
    /** Keeps the size; a running drag keeps its note index. */
    void setNotes (std::vector<services::EditableNote> newNotes);
    /** At least a quarter beat. */
    void setLengthBeats (double beats);
    /** Clamped to 10..800. */
    void setPixelsPerBeat (double pixels);
    /** At least 1/32 beat (1/128 note). */
    void setGridBeats (double beats);
    /** Repaints only when the position really changed (a NaN always counts as a change). */
    void setPlayheadBeats (std::optional<double> beats);
    /** Width from the clip length, height from the rows (at least one row). */
    void updateSize();

    int xForBeats (double beats) const;
    /** The first row of the note, -1 for none. */
    int rowForNote (int note) const;
    /** The start of the grid cell that holds the beat (the line at or before it), kept between 0
        and the last step that starts inside the clip: a click lands in the cell under it. */
    double snapped (double beats) const;
    /** The clip index of the nearest hit on the row under the point, less than 9 px away from
        it (the earlier in the note list on ties); failing that, the first hit of the row that
        starts in the grid cell under the point. */
    std::optional<int> hitAt (juce::Point<int> point) const;

    const std::vector<DrumRow>& getRows() const noexcept { return rows; }
    const std::vector<services::EditableNote>& getNotes() const noexcept { return notes; }
    double getLengthBeats() const noexcept { return lengthBeats; }
    double getGridBeats() const noexcept { return gridBeats; }
    double getPixelsPerBeat() const noexcept { return pixelsPerBeat; }
    /** Beats along the grid, beat 0 of the clip at x 0. */
    BeatMapping getBeatMapping() const noexcept { return { pixelsPerBeat, 0 }; }
    std::optional<double> getPlayheadBeats() const noexcept { return playheadBeats; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    double cellStart (double beats) const;
    void paintHits (juce::Graphics& g) const;

    std::vector<DrumRow> rows;
    std::vector<services::EditableNote> notes;
    double lengthBeats = 4.0;
    double gridBeats = 0.25;
    double pixelsPerBeat = 80.0;
    std::optional<double> playheadBeats;
    int dragNoteIndex = -1;
    int dragStartVelocity = 100;
    int dragVelocity = 100;
    bool dragMoved = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumGrid)
};
} // namespace nq::ui
