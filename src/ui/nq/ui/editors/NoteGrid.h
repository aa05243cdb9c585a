#pragma once

#include "nq/services/midi/MidiClipService.h"
#include "nq/services/timeline/SignatureService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/ui/editors/BeatMapping.h"
#include "nq/ui/editors/NoteDrag.h"
#include "nq/ui/editors/NoteEditing.h"
#include "nq/ui/editors/NoteGridBackground.h"
#include "nq/ui/arrange/Tool.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace nq::ui
{
/** The piano roll's note area: 128 rows of 12 px (note 127 at the top), as wide as the clip plus
    four beats. Paints the notes, play head, step cursor and lasso over its background and turns
    mouse and keys into note edits through its NoteEditing model; the key editor drives it and
    hands it every fresh clip snapshot. Message thread. */
class NoteGrid
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    static constexpr int rowHeight = 12;
    static constexpr int rowCount = 128;
    static constexpr double minimumPixelsPerBeat = 8.0;
    static constexpr double maximumPixelsPerBeat = 400.0;

    /** Which chord Alt+click with the pencil places. */
    struct ChordChoice
    {
        int degree = 1; // 1..7
        services::ChordKind kind = services::ChordKind::Triad;
        int inversion = 0; // 0..2
    };

    NoteGrid (services::MidiClipService&, services::TimelineService&);

    std::function<void()> onSelectionChanged;
    std::function<void (int pitch, int velocity)> onPreviewNote;
    std::function<void()> onPreviewStop;
    std::function<void (const juce::String&)> onError;

    /** Every reload: reselects what was just edited. A note being drawn or a lasso survives a
        reload of the same clip (neither refers to its notes); a gesture on notes is discarded. */
    void setClip (std::optional<services::MidiClipInfo>);
    void setKey (services::KeyPointInfo);
    void setChordChoice (ChordChoice choice) { chordChoice = choice; }
    void setTool (Tool t) { tool = t; }
    void setNoteLengthBeats (double beats) { noteLengthBeats = beats; }
    void setGridBeats (double);
    /** Clamped to 8..400. */
    void setPixelsPerBeat (double);
    double getPixelsPerBeat() const noexcept { return pixelsPerBeat; }
    /** Beats along the grid, beat 0 of the clip at x 0. */
    BeatMapping getBeatMapping() const noexcept { return { pixelsPerBeat, 0 }; }
    double getGridBeats() const noexcept { return gridBeats; }
    Tool getTool() const noexcept { return tool; }
    NoteDrag::Scale getScale() const;

    /** Ascending. */
    std::vector<int> getSelectedNotes() const;
    void selectAll();
    void setArticulationSymbols (std::map<juce::String, juce::String>);
    /** Repaints only the strips of the old and the new play head. */
    void setPlayheadBeats (std::optional<double>);
    void setStepCursorBeats (std::optional<double>);

    NoteEditing& getEditing() noexcept { return editing; }
    const NoteEditing& getEditing() const noexcept { return editing; }
    const NoteDrag& getDrag() const noexcept { return drag; }
    const std::vector<services::EditableNote>& getClipboard() const noexcept { return clipboard; }

    // Geometry, free of pixels' side effects so that it can be checked directly.
    juce::Rectangle<int> rectForNote (const services::EditableNote&) const;
    /** The topmost note under the point (the last in the clip's order). */
    std::optional<services::EditableNote> findNoteAt (juce::Point<int>) const;
    /** Trim zones at both ends, at most 6 px and a third of the note each. */
    NoteDrag::Mode modeAt (const services::EditableNote&, juce::Point<int>) const;
    double beatAt (int x) const;
    double snappedBeat (double beats) const;
    /** The grid line at or left of x, never before 0. */
    double floorToGrid (int x) const;
    int noteNumberAt (int y) const;

    /** How far a duplicate lies behind the notes: whole grid steps that clear their span, at least one. */
    static double duplicateShift (const std::vector<services::EditableNote>&, double gridBeats);
    /** Where a paste starts: the grid line nearest the play head, or 0 without one. */
    static double pasteTarget (std::optional<double> playheadBeats, double gridBeats);

    void previewNote (int pitch, int velocity);
    void addChordAt (juce::Point<int>);
    /** Ends the running gesture and sends its result as one edit. */
    void commitDrag();
    void duplicateSelection();
    void pasteClipboard();
    /** Deletes the notes; on success nothing stays selected, since other notes take their indices. */
    void deleteNotes (const std::vector<int>& indices);
    void deleteSelection();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    void updateSize();
    void updateBackground();
    double beatsPerBar() const;
    void paintNote (juce::Graphics&, const services::EditableNote&, bool selected, float alpha) const;
    void repaintPlayheadStrip (double beats);
    /** Smallest grid step duplicate and paste work with. */
    static double usableGrid (double gridBeats);

    services::TimelineService& timeline;
    NoteEditing editing;
    NoteGridBackground background;
    services::KeyPointInfo key;
    ChordChoice chordChoice;
    Tool tool = Tool::draw;
    double gridBeats = 0.25;
    double noteLengthBeats = 0.25;
    double pixelsPerBeat = 64.0;
    NoteDrag drag;
    std::optional<double> playheadBeats;
    std::vector<services::EditableNote> clipboard; // private to the grid, full copies
    std::optional<double> stepCursorBeats;
    std::map<juce::String, juce::String> articulationSymbols;
    int lastPreviewPitch = -1;
};
} // namespace nq::ui
