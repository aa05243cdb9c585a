/*
 * Shows a clip's notes and turns mouse gestures into edits. A press picks an action from the tool,
 * the modifier keys and the note under the pointer; most start a NoteDrag, which mouseDrag updates
 * and mouseUp commits as one edit or selection change. Until then the clip snapshot is untouched,
 * and painting lays the drag's own notes over it. Geometry goes through the beat mapping and the
 * fixed row height, so hit tests and painting agree. Size and background depend on the clip and
 * the zoom and have to be refreshed when these change.
 */
#include "nq/ui/editors/NoteGrid.h"

#include "nq/plugins/ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace
{
int roundToPixel (double v) { return static_cast<int> (std::lround (v)); }
} // namespace

NoteGrid::NoteGrid (services::MidiClipService& clips, services::TimelineService& timelineToUse)
    : timeline (timelineToUse), editing (clips)
{
    // The grid takes both hooks of the model for itself and passes the calls on. Its own callbacks
    // are looked up at call time, so the owner can set them after construction.
    editing.onSelectionChanged = [this]
    {
        repaint();

        if (onSelectionChanged)
            onSelectionChanged();
    };
    editing.onError = [this] (const juce::String& message)
    {
        if (onError)
            onError (message);
    };

    // The background is a child component, which is why the notes are drawn in paintOverChildren:
    // anything drawn in paint would lie beneath it.
    addAndMakeVisible (background);
    setWantsKeyboardFocus (true);
    setTooltip (
        TRANS ("Click selects, Ctrl/Shift extends, dragging moves (Alt: copies), edges trim, Ctrl+Shift+drag changes "
               "the velocity. Pencil: click places, dragging extends. Del deletes, arrows transpose and move."));
    updateSize();
}

void NoteGrid::setClip (std::optional<services::MidiClipInfo> clip)
{
    // A reload can come while the button is down (any change of the project reloads); the note
    // being drawn must still land where the press was when the button comes up.
    const auto& shown = editing.getClip();
    // Compared before the new clip is moved into the model. The size and background updates below
    // read the clip from the model, so they must come after that move.
    const bool sameClip = shown && clip && shown->clipId == clip->clipId;
    const bool keepsGesture = sameClip && (drag.mode == NoteDrag::Mode::Draw || drag.mode == NoteDrag::Mode::Lasso);
    if (!keepsGesture)
        drag = {};
    editing.setClip (std::move (clip));
    updateSize();
    updateBackground();
    repaint();
}

void NoteGrid::setKey (services::KeyPointInfo newKey)
{
    // Copied first, because the next line moves the key away.
    key = newKey;
    background.setKey (std::move (newKey));
}

void NoteGrid::setGridBeats (double beats)
{
    gridBeats = beats;
    updateBackground();
}

void NoteGrid::setPixelsPerBeat (double ppb)
{
    pixelsPerBeat = std::clamp (ppb, minimumPixelsPerBeat, maximumPixelsPerBeat);
    updateSize();
    updateBackground();
    repaint();
}

NoteDrag::Scale NoteGrid::getScale() const { return { gridBeats, pixelsPerBeat, rowHeight, rowCount }; }

std::vector<int> NoteGrid::getSelectedNotes() const
{
    const auto& selection = editing.getSelection();
    return { selection.begin(), selection.end() };
}

void NoteGrid::selectAll() { editing.selectAll(); }

void NoteGrid::setArticulationSymbols (std::map<juce::String, juce::String> symbols)
{
    articulationSymbols = std::move (symbols);
    repaint();
}

void NoteGrid::setPlayheadBeats (std::optional<double> beats)
{
    if (beats == playheadBeats)
        return;

    // The old strip is marked while its position is still known; the new value overwrites it
    // below.
    if (playheadBeats)
        repaintPlayheadStrip (*playheadBeats);

    playheadBeats = beats;

    if (playheadBeats)
        repaintPlayheadStrip (*playheadBeats);
}

void NoteGrid::repaintPlayheadStrip (double beats)
{
    // Five pixels, two on either side of the one-pixel line.
    repaint (getBeatMapping().beatsToX (beats) - 2, 0, 5, getHeight());
}

void NoteGrid::setStepCursorBeats (std::optional<double> beats)
{
    if (beats == stepCursorBeats)
        return;

    stepCursorBeats = beats;
    repaint();
}

juce::Rectangle<int> NoteGrid::rectForNote (const services::EditableNote& note) const
{
    // Row 0 is the highest note: pitch 60 lies at 12 * (127 - 60) = 804. The width is at least 3
    // px, so that very short notes can still be seen and hit.
    return { getBeatMapping().beatsToX (note.startBeats), rowHeight * (rowCount - 1 - note.pitch),
             std::max (3, roundToPixel (pixelsPerBeat * note.lengthBeats)), rowHeight };
}

std::optional<services::EditableNote> NoteGrid::findNoteAt (juce::Point<int> at) const
{
    const auto& clip = editing.getClip();

    if (!clip)
        return std::nullopt;

    // Backwards, because later notes are painted over earlier ones. The result is a copy and stays
    // valid when the snapshot is replaced.
    for (auto it = clip->notes.rbegin(); it != clip->notes.rend(); ++it)
        if (rectForNote (*it).contains (at))
            return *it;

    return std::nullopt;
}

NoteDrag::Mode NoteGrid::modeAt (const services::EditableNote& note, juce::Point<int> at) const
{
    const auto r = rectForNote (note);
    // A note 16 px wide gets edges of 16 / 3 = 5 px, which leaves 6 px in the middle for moving;
    // from 18 px on the edges stay at 6.
    const int edge = std::min (r.getWidth() / 3, 6);

    if (at.x < r.getX() + edge)
        return NoteDrag::Mode::TrimStart;

    if (at.x < r.getRight() - edge)
        return NoteDrag::Mode::Move;

    return NoteDrag::Mode::TrimEnd;
}

double NoteGrid::beatAt (int x) const { return getBeatMapping().xToBeats (x); }

double NoteGrid::snappedBeat (double beats) const { return NoteDrag::snap (beats, gridBeats); }

double NoteGrid::floorToGrid (int x) const
{
    const double beats = beatAt (x);

    if (!(gridBeats > 0.0))
        return std::max (beats, 0.0);

    // Rounds down, not to the nearest line, so a new note starts in the cell that was clicked:
    // beat 0.47 on a grid of 0.25 gives 0.25.
    return std::max (std::floor (beats / gridBeats) * gridBeats, 0.0);
}

// The reverse of the row formula in rectForNote: y 804 is row 67, so note 60. The clamp covers a
// pointer outside the component.
int NoteGrid::noteNumberAt (int y) const { return std::clamp (rowCount - 1 - y / rowHeight, 0, rowCount - 1); }

void NoteGrid::updateSize()
{
    const auto& clip = editing.getClip();
    // The spare beats leave room to place notes behind the clip's end. Eight beats at 64 px give
    // (8 + 4) * 64 = 768 px.
    const double beats = clip ? clip->lengthBeats + 4.0 : 20.0;
    setSize (std::max (200, static_cast<int> (std::ceil (beats * pixelsPerBeat))), rowHeight * rowCount);
}

double NoteGrid::beatsPerBar() const
{
    const auto signature = timeline.getTimeSignature();
    // A beat is a quarter note, so 6/8 gives 4.0 / 8 * 6 = 3 beats. Starting with 4.0 keeps the
    // division in floating point.
    return 4.0 / signature.denominator * signature.numerator;
}

// Call this after any change of clip, grid step or zoom. The bar length is read from the timeline
// on each call.
void NoteGrid::updateBackground()
{
    const auto& clip = editing.getClip();
    background.setLayout (
        { rowHeight, rowCount, gridBeats, pixelsPerBeat, beatsPerBar(), clip ? clip->lengthBeats : 0.0 });
}

void NoteGrid::resized() { background.setBounds (getLocalBounds()); }

void NoteGrid::previewNote (int pitch, int velocity)
{
    // Remembered so that mouseDrag plays a note only when the pitch changes, not on every mouse
    // move.
    lastPreviewPitch = pitch;

    if (onPreviewNote)
        onPreviewNote (pitch, velocity);
}

void NoteGrid::deleteNotes (const std::vector<int>& indices)
{
    // After a failure the selection stays, so the user can try again.
    if (editing.removeNotes (indices))
        editing.setSelection ({});
}

void NoteGrid::deleteSelection()
{
    if (editing.removeSelection())
        editing.setSelection ({});
}

void NoteGrid::addChordAt (juce::Point<int> at)
{
    // The clicked row sets the last argument: note 60 gives 60 / 12 - 1 = 4, as do the other rows
    // up to 71.
    const auto chord = services::SignatureService::getChordNotes (
        key.root, key.scale, chordChoice.degree, chordChoice.kind, chordChoice.inversion, noteNumberAt (at.y) / 12 - 1);
    // Starts at the nearest grid line and lasts one bar.
    editing.addChord ({ chord.begin(), chord.end() }, snappedBeat (beatAt (at.x)), beatsPerBar(), 100);
}

void NoteGrid::mouseMove (const juce::MouseEvent& e)
{
    // With the eraser no note is looked up, so the cursor does not promise moving or trimming.
    const auto note = tool != Tool::erase ? findNoteAt (e.getPosition()) : std::nullopt;

    if (!note)
        setMouseCursor (juce::MouseCursor::NormalCursor);
    else if (modeAt (*note, e.getPosition()) == NoteDrag::Mode::Move)
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

// Settles the selection first and then starts the drag, because an edit drag copies the notes that
// are selected at that moment. The eraser, the chord click and a Ctrl+click that deselects finish
// here without a drag.
void NoteGrid::mouseDown (const juce::MouseEvent& e)
{
    if (!editing.getClip())
        return;

    grabKeyboardFocus();
    const auto at = e.getPosition();
    const bool ctrl = e.mods.isCommandDown();
    const bool shift = e.mods.isShiftDown();
    const bool alt = e.mods.isAltDown();
    const auto note = findNoteAt (at);

    if (tool == Tool::erase)
    {
        if (note)
        {
            // Erasing one of the selected notes deletes the whole selection; any other note goes
            // alone.
            if (editing.isSelected (note->index))
                deleteSelection();
            else
                deleteNotes ({ note->index });
        }
        return;
    }

    if (!note)
    {
        if (tool == Tool::draw && alt)
        {
            addChordAt (at);
        }
        else if (tool == Tool::draw)
        {
            const int pitch = noteNumberAt (at.y);
            // The index is -1 because the note is not in the clip yet. Its length here is also the
            // shortest that dragging can make it.
            drag.beginDraw ({ -1, pitch, floorToGrid (at.x), noteLengthBeats, 100, {} });
            previewNote (pitch, 100);
        }
        else
        {
            // With Ctrl or Shift the selection stays, and commitDrag adds the lasso's notes to it.
            if (!ctrl && !shift)
                editing.setSelection ({});

            drag.beginLasso (at);
        }
        repaint();
        return;
    }

    const int index = note->index;
    const bool wasSelected = editing.isSelected (index);
    auto mode = modeAt (*note, at);

    if (ctrl && shift)
    {
        // A note that is already selected keeps its group, so the velocity of all of them changes
        // together.
        if (!wasSelected)
            editing.selectOnly (index);
        mode = NoteDrag::Mode::Velocity;
    }
    else if (ctrl)
    {
        editing.toggle (index);

        // The click took the note out of the selection, so there is nothing to drag.
        if (!editing.isSelected (index))
            return;
    }
    else if (shift)
    {
        editing.add (index);
    }
    else if (!wasSelected)
    {
        editing.selectOnly (index);
    }

    previewNote (note->pitch, note->velocity);
    // Alt makes copies only when the note is gripped in the middle; at the edges it still trims.
    drag.beginEdit (mode, editing.getSelectedNotes(), index, mode == NoteDrag::Mode::Move && alt);
    // Must follow beginEdit, which resets the flag. Pressing one of several selected notes keeps
    // them all, in case a drag follows; if none does, commitDrag reduces the selection to this
    // note.
    drag.selectOnlyOnRelease = wasSelected && !shift && !ctrl && !alt && editing.getSelection().size() > 1;
}

void NoteGrid::mouseDrag (const juce::MouseEvent& e)
{
    if (drag.mode == NoteDrag::Mode::None)
        return;

    drag.update (e.getOffsetFromDragStart(), e.getPosition(), getScale());
    repaint();

    if (drag.mode == NoteDrag::Mode::Move)
    {
        const auto anchor = drag.draggedNotes.find (drag.anchorIndex);

        // The anchor speaks for the whole group: one preview per new pitch, however many notes
        // move.
        if (anchor != drag.draggedNotes.end() && anchor->second.pitch != lastPreviewPitch)
            previewNote (anchor->second.pitch, anchor->second.velocity);
    }
}

void NoteGrid::mouseUp (const juce::MouseEvent&)
{
    lastPreviewPitch = -1;

    // Called even without a drag.
    if (onPreviewStop)
        onPreviewStop();

    if (drag.mode != NoteDrag::Mode::None && editing.getClip())
        commitDrag();
}

void NoteGrid::commitDrag()
{
    // The drag is idle before any edit goes out, so a new snapshot or a repaint caused by that
    // edit does not meet a finished gesture.
    const auto done = std::exchange (drag, NoteDrag {});
    repaint();

    switch (done.mode)
    {
        case NoteDrag::Mode::None: break;

        case NoteDrag::Mode::Lasso:
        {
            auto selection = editing.getSelection();

            // A lasso without area, such as a plain click, adds nothing.
            if (done.lassoRect.getWidth() > 0 && done.lassoRect.getHeight() > 0 && editing.getClip())
                for (const auto& note : editing.getClip()->notes)
                    if (rectForNote (note).intersects (done.lassoRect))
                        selection.insert (note.index);

            editing.setSelection (std::move (selection));
            break;
        }

        // Does not ask for movement: a click alone places the note at its starting length.
        case NoteDrag::Mode::Draw: editing.addNotes ({ done.drawnNote }, TRANS ("Insert note")); break;

        case NoteDrag::Mode::Move:
        case NoteDrag::Mode::TrimStart:
        case NoteDrag::Mode::TrimEnd:
        case NoteDrag::Mode::Velocity:
        {
            // The pointer stayed within the dead zone, so this was a click and nothing is sent.
            if (!done.moved)
            {
                if (done.selectOnlyOnRelease)
                    editing.selectOnly (done.anchorIndex);
                break;
            }

            std::vector<services::EditableNote> notes;

            for (const auto& [index, note] : done.draggedNotes)
                notes.push_back (note);

            // Tested before the mode, because a copying drag is also a Move. It adds notes and
            // leaves the originals where they are.
            if (done.copy)
                editing.addNotes (std::move (notes), TRANS ("Copy notes"));
            else if (done.mode == NoteDrag::Mode::Velocity)
                editing.updateNotes (std::move (notes), TRANS ("Change velocity"));
            else if (done.mode == NoteDrag::Mode::Move)
                editing.updateNotes (std::move (notes), TRANS ("Move notes"));
            else
                editing.updateNotes (std::move (notes), TRANS ("Trim notes"));
            break;
        }
    }
}

void NoteGrid::mouseDoubleClick (const juce::MouseEvent& e)
{
    // For the select tool only; the pencil and the eraser already act on the press.
    if (tool != Tool::select || !editing.getClip())
        return;

    const auto at = e.getPosition();

    if (const auto note = findNoteAt (at))
        deleteNotes ({ note->index });
    else
        editing.addNotes ({ { -1, noteNumberAt (at.y), floorToGrid (at.x), noteLengthBeats, 100, {} } },
                          TRANS ("Insert note"));
}

void NoteGrid::paintOverChildren (juce::Graphics& g)
{
    const auto& clip = editing.getClip();

    if (!clip)
        return;

    const auto mode = drag.mode;
    const bool editingNotes = mode == NoteDrag::Mode::Move || mode == NoteDrag::Mode::TrimStart ||
                              mode == NoteDrag::Mode::TrimEnd || mode == NoteDrag::Mode::Velocity;
    const auto visible = g.getClipBounds();

    for (const auto& note : clip->notes)
    {
        // Dragged notes are drawn below at their new place. When copying, the originals stay
        // visible as well.
        if (editingNotes && !drag.copy && drag.draggedNotes.contains (note.index))
            continue;

        if (rectForNote (note).intersects (visible))
            paintNote (g, note, editing.isSelected (note.index), 1.0f);
    }

    // Copies and a note being drawn are slightly transparent, to set them apart from notes already
    // in the clip.
    if (editingNotes)
        for (const auto& [index, note] : drag.draggedNotes)
            paintNote (g, note, true, drag.copy ? 0.7f : 1.0f);
    else if (mode == NoteDrag::Mode::Draw)
        paintNote (g, drag.drawnNote, true, 0.8f);

    if (playheadBeats)
    {
        g.setColour (theme::accent);
        g.fillRect (getBeatMapping().beatsToX (*playheadBeats), 0, 1, getHeight());
    }

    if (stepCursorBeats)
    {
        const int x = getBeatMapping().beatsToX (*stepCursorBeats);
        g.setColour (theme::solo.withAlpha (0.25f));
        // The wide translucent band makes the cursor easy to find; the solid line at its left edge
        // marks the exact beat.
        g.fillRect (x, 0, 6, getHeight());
        g.setColour (theme::solo);
        g.fillRect (x, 0, 1, getHeight());
    }

    if (mode == NoteDrag::Mode::Lasso)
    {
        g.setColour (theme::accent.withAlpha (0.15f));
        g.fillRect (drag.lassoRect);
        g.setColour (theme::accent);
        g.drawRect (drag.lassoRect, 1);
    }
}

void NoteGrid::paintNote (juce::Graphics& g, const services::EditableNote& note, bool selected, float alpha) const
{
    const auto r = rectForNote (note);
    // Inset by half a pixel and one pixel smaller, so the outline stays centred on the note's
    // outer pixels: 16 by 12 becomes 15 by 11.
    const juce::Rectangle<float> body (static_cast<float> (r.getX()) + 0.5f, static_cast<float> (r.getY()) + 0.5f,
                                       static_cast<float> (std::max (0, r.getWidth() - 1)),
                                       static_cast<float> (std::max (0, r.getHeight() - 1)));
    // Louder notes are more solid: velocity 127 gives 0.55 + 0.45 = 1.0, velocity 1 about 0.45, so
    // even the softest stays visible.
    const float bodyAlpha = (static_cast<float> (note.velocity) * 0.55f / 127.0f + 0.45f) * alpha;

    if (selected)
    {
        g.setColour (theme::accent.brighter (0.35f).withAlpha (bodyAlpha));
        g.fillRoundedRectangle (body, 2.0f);
        g.setColour (theme::textPrimary);
        g.drawRoundedRectangle (body, 2.0f, 1.5f);
    }
    else
    {
        g.setColour (theme::accent.withAlpha (bodyAlpha));
        g.fillRoundedRectangle (body, 2.0f);
        g.setColour (theme::textPrimary.withAlpha (0.5f * alpha));
        g.drawRoundedRectangle (body, 2.0f, 1.0f);
    }

    if (note.articulation.isEmpty() || body.getWidth() <= 8.0f)
        return;

    // An articulation without a symbol, or with an empty one, shows the first three characters of
    // its name.
    const auto symbol = articulationSymbols.find (note.articulation);
    const auto text = symbol != articulationSymbols.end() && symbol->second.isNotEmpty()
                          ? symbol->second
                          : note.articulation.substring (0, 3);
    g.setColour (theme::textPrimary.withAlpha (alpha));
    g.setFont (juce::Font (std::min (body.getHeight() - 1.0f, 11.0f), juce::Font::bold));
    g.drawText (text, r.getX() + 2, r.getY(), r.getWidth() - 4, r.getHeight(), juce::Justification::centredLeft, true);
}
} // namespace nq::ui
