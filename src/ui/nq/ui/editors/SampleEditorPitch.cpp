/*
 * Shows a clip's detected notes as boxes on a semitone grid and turns slider moves, note drags and
 * double-clicks into one NoteEdit per note. Gestures change noteEdits in memory first;
 * updatePitchPreview then recomputes the corrected curve and the note levels from which boxes are
 * drawn and hit-tested. commitPitch hands the edits to the audio edit service and refreshes, while
 * loadPitch reads the analysis and stored edits back. noteEdits, noteLevels and selectedNotes all
 * go by the note's index in the analysis, so they must be rebuilt or trimmed whenever the analysis
 * changes.
 */
#include "nq/ui/editors/SampleEditor.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/clips/PreviewService.h"
#include "nq/ui/editors/NoteName.h"
#include "nq/ui/editors/SampleEditorWaitCursor.h"

#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;
using dsp::pitch::NoteEdit;
using plugins::i18n::format;

namespace
{
// Describes one slider and the NoteEdit value it drives, so that the same code builds, reads and
// writes all of them.
struct PitchSliderSpec
{
    const char* label;
    const char* tooltip;
    double minimum, maximum, step;
    const char* suffix;
    // The value the slider edits, as a pointer to member; the stored value is the slider's value
    // times the factor. With 0.01, a slider at 35 % stores 0.35. updatePitchSliders divides by the
    // factor, so it must not be 0.
    float NoteEdit::*field;
    float factor;
};

// A slider's index in pitchSliders is its row here, so reordering rows reorders the sliders. Each
// range includes 0, the value a double-click returns to.
const PitchSliderSpec pitchSliderSpecs[SampleEditor::numPitchSliders] {
    { "Quantize pitch", "Pull the note to the nearest semitone", 0, 100, 1, " %", &NoteEdit::quantize, 0.01f },
    { "Straighten", "Flatten the curve: 100 % removes vibrato and drift", 0, 100, 1, " %", &NoteEdit::straighten, 0.01f },
    { "Keep start", "Part of the note at the start that is not straightened (the way into the note)", 0, 50, 1, " %", &NoteEdit::keepStart, 0.01f },
    { "Keep end", "Part of the note at the end that is not straightened (the way out of the note)", 0, 50, 1, " %", &NoteEdit::keepEnd, 0.01f },
    { "Tilt start", "Raise or lower the start of the curve", -100, 100, 1, " ct", &NoteEdit::tiltStartCents, 1.0f },
    { "Tilt end", "Raise or lower the end of the curve", -100, 100, 1, " ct", &NoteEdit::tiltEndCents, 1.0f },
    { "Smooth curve", "Smooth fast wobble, slow movement stays", 0, 200, 1, " ms", &NoteEdit::smoothMs, 1.0f },
    { "Formants", "Shift the formants: changes the colour of the voice, not the pitch", -12, 12, 0.1, " st", &NoteEdit::formantSemitones, 1.0f },
    { "Note volume", "Volume of the note", -24, 12, 0.1, " dB", &NoteEdit::volumeDb, 1.0f },
};

constexpr double transitionSeconds = 0.03;
// The 5000 ms in auditionStopTime is this same limit; change both together.
constexpr double longestAuditionSeconds = 5.0;
} // namespace

void SampleEditor::buildPitchControls()
{
    for (int i = 0; i < numPitchSliders; ++i)
    {
        const auto& spec = pitchSliderSpecs[i];
        auto& slider = pitchSliders[(size_t)i];
        styleSlider (slider, pitchLabels[(size_t)i], TRANS (spec.label));
        slider.setTooltip (TRANS (spec.tooltip));
        slider.setRange (spec.minimum, spec.maximum, spec.step);
        slider.setTextValueSuffix (spec.suffix);
        slider.setValue (0.0, juce::dontSendNotification);
        // A double-click, or an Alt-click (the slider's single-click modifier), puts it back to 0.
        slider.setDoubleClickReturnValue (true, 0.0);
        slider.onValueChange = [this, i]
        { pitchSliderChanged (i); };
        // Ends a slider drag with a single commit. The flag keeps a press that changed nothing
        // from starting an apply.
        slider.onDragEnd = [this]
        {
            if (pitchDirty)
                commitPitch();
        };
    }

    resetNotesButton.setButtonText (TRANS ("Reset notes"));
    resetNotesButton.setTooltip (TRANS ("Put the selected notes back as sung (without a selection: all notes)"));
    resetNotesButton.onClick = [this]
    { resetNotes(); };
    // Added without being made visible; the button stays hidden until something shows it.
    addChildComponent (resetNotesButton);

    auditionButton.setClickingTogglesState (true);
    auditionButton.setToggleState (true, juce::dontSendNotification);
    auditionButton.setOnColour (theme::accent);
    auditionButton.onClick = [this]
    {
        // Switching the toggle off also silences a note that is sounding and clears its pending
        // stop time.
        if (!auditionButton.getToggleState())
        {
            preview.stop();
            auditionStopMs = 0;
        }
    };
    addChildComponent (auditionButton);
}

//==============================================================================
std::optional<SampleEditor::PitchView> SampleEditor::fittedPitchRange (const std::vector<float>& levels)
{
    // No levels means no range, and fitPitchRange then leaves the current one as it is.
    if (levels.empty())
        return std::nullopt;
    const auto [lo, hi] = std::minmax_element (levels.begin(), levels.end());
    // Rounds the extremes outwards to whole semitones and adds 6 for margin, with at least 12 in
    // all. Levels 57.2 and 64.6 give 65 - 57 + 6 = 14; a single note at 60 gives the minimum of
    // 12.
    const float span = std::max (12.0f, std::ceil (*hi) - std::floor (*lo) + 6.0f);
    // Centres the span on the middle of the levels and keeps it within 0 to 127. For 57.2 and 64.6
    // the middle is 60.9, so the range runs from 53.9 to 67.9.
    return PitchView { juce::jlimit (0.0f, 127.0f - span, (*lo + *hi) / 2.0f - span / 2.0f), span };
}

float SampleEditor::dragShiftSemitones (float pixelsDown, float rowHeight, bool fine)
{
    // Screen y grows downwards while pitch grows upwards, hence the sign. With rows 20 px high, a
    // drag 30 px up is 1.5 semitones: a fine drag keeps 1.5, a normal one rounds to 2.
    const float d = -pixelsDown / rowHeight;
    return fine ? d : std::round (d);
}

juce::uint32 SampleEditor::auditionStopTime (juce::uint32 nowMs, double durationSeconds)
{
    const auto ms = durationSeconds > longestAuditionSeconds ? (juce::uint32)5000 : (juce::uint32) (durationSeconds * 1000.0);
    const auto stop = nowMs + ms;
    // 0 is the value for "no stop pending", so a sum that wraps round to exactly 0 becomes 1, one
    // millisecond later.
    return stop == 0 ? 1 : stop;
}

//==============================================================================
void SampleEditor::loadPitch()
{
    // Cleared first so that a message from an earlier clip or failure doesn't outlast a successful
    // load.
    pitchMessage = {};
    auto dropAll = [this]
    {
        // The edits and the selection are indices into the analysis and go with it; the preview
        // update then empties the curve and the levels too.
        analysis.reset();
        noteEdits.clear();
        selectedNotes.clear();
        updatePitchPreview();
    };
    if (!clip)
    {
        dropAll();
        return;
    }
    auto analysed = audioEdit.analysePitch (clipId);
    if (!analysed)
    {
        dropAll();
        pitchMessage = juce::String::fromUTF8 (analysed.error().message.c_str());
        return;
    }

    const auto previous = analysis;
    analysis = *analysed;
    // Starts with one neutral edit per note. Stored edits replace them only if their count matches
    // the notes; otherwise they can't be assigned by index and the neutral ones stay.
    noteEdits.assign (analysis->notes.size(), NoteEdit {});
    if (auto stored = audioEdit.getPitchEdits (clipId); stored && stored->size() == noteEdits.size())
        noteEdits = *stored;
    if (analysis->notes.empty())
        pitchMessage = TRANS ("No notes found. Pitch editing needs a single voice or instrument, not chords.");

    // Compares the pointers, not the contents. The same analysis object keeps the selection, since
    // its indices still name the same notes; another object clears it.
    const bool isNew = analysis != previous;
    if (isNew)
        selectedNotes.clear();
    else
        selectedNotes.erase (selectedNotes.lower_bound (noteEdits.size()), selectedNotes.end());

    pitchDirty = false;
    updatePitchPreview();
    updatePitchSliders();

    // Refits the pitch range only for a new analysis or when a note comes within half a semitone
    // of an edge. With a range of 54 to 66, that is below 54.5 or above 65.5. Otherwise the grid
    // stays still after an edit. The preview must be updated before this, as it fills noteLevels.
    const bool outside = std::any_of (noteLevels.begin(), noteLevels.end(), [this] (float level)
                                      { return level < pitchLow + 0.5f || level > pitchLow + pitchSpan - 0.5f; });
    if (outside || isNew)
        fitPitchRange();
}

// Recomputes what the edits would sound like without touching the audio, so it can run on each
// drag step. Must be called after any change to noteEdits that is to show on screen.
void SampleEditor::updatePitchPreview()
{
    correctedCurve.clear();
    noteLevels.clear();
    if (analysis != nullptr && !analysis->notes.empty())
    {
        const auto correction = dsp::pitch::computeCorrection (analysis->curve, analysis->notes, noteEdits, transitionSeconds);
        correctedCurve = dsp::pitch::correctedSemitones (analysis->curve, correction);
    }
    if (analysis != nullptr)
        for (const auto& note : analysis->notes)
        {
            double sum = 0.0;
            int count = 0;
            // A note's level is the mean of its corrected frames. Frames at 0 carry no pitch and
            // would pull the mean down, so they are left out; a note without a pitched frame falls
            // back to its median. One level is pushed per note, which keeps noteLevels parallel to
            // the notes.
            for (size_t f = note.startFrame; f < note.endFrame && f < correctedCurve.size(); ++f)
                if (correctedCurve[f] > 0.0f)
                {
                    sum += correctedCurve[f];
                    ++count;
                }
            noteLevels.push_back (count > 0 ? (float)(sum / count) : note.medianPitch);
        }
    repaint();
}

void SampleEditor::fitPitchRange()
{
    if (const auto view = fittedPitchRange (noteLevels))
    {
        pitchLow = view->low;
        pitchSpan = view->span;
    }
}

// The rule for which notes a control acts on: the selected ones in ascending order, or all of them
// if none is selected. Callers still check the indices against noteEdits.
std::vector<size_t> SampleEditor::notesToEdit() const
{
    if (!selectedNotes.empty())
        return { selectedNotes.begin(), selectedNotes.end() };
    std::vector<size_t> all (noteEdits.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    return all;
}

int SampleEditor::getNumNotes() const { return analysis != nullptr ? (int)analysis->notes.size() : 0; }

float SampleEditor::yForSemitones (float semitones) const
{
    const auto area = waveformArea();
    // The range's low end lies on the bottom edge. With low 54, span 12 and a height of 240 px,
    // semitone 57 is 3 / 12 * 240 = 60 px above the bottom.
    return (float)area.getBottom() - (semitones - pitchLow) / pitchSpan * (float)area.getHeight();
}

juce::Rectangle<int> SampleEditor::getNoteBounds (int index) const
{
    if (analysis == nullptr || index < 0 || index >= getNumNotes() || index >= (int)noteLevels.size())
        return {};
    const auto& note = analysis->notes[(size_t)index];
    const double hop = analysis->curve.hopSeconds;
    // Note frames count in source time, while the screen shows clip time, so frame * hop goes
    // through clipTimeOfSource first. At a hop of 0.01 s, frame 120 is source second 1.2.
    const int x1 = xForSeconds (clipTimeOfSource ((double)note.startFrame * hop));
    const int x2 = xForSeconds (clipTimeOfSource ((double)note.endFrame * hop));
    const float row = (float)waveformArea().getHeight() / pitchSpan;
    // The box is one semitone row high, centred on the note's corrected level, and at least 3 px
    // wide so that a very short note can still be seen and clicked.
    return { x1, juce::roundToInt (yForSemitones (noteLevels[(size_t)index]) - row / 2.0f), std::max (3, x2 - x1), juce::roundToInt (row) };
}

int SampleEditor::noteAt (juce::Point<int> position) const
{
    // Where boxes overlap, the note with the lowest index wins.
    for (int i = 0; i < getNumNotes(); ++i)
        if (getNoteBounds (i).contains (position))
            return i;
    return -1;
}

//==============================================================================
void SampleEditor::paintPitch (juce::Graphics& g, juce::Rectangle<int> area) const
{
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // Widens the clip by 40 px to the left for the piano keys drawn beside the waveform area.
        g.reduceClipRegion (area.withLeft (area.getX() - 40));
        g.setFont (juce::Font (10.0f));
        for (int n = (int)std::floor (pitchLow); n <= (int)std::ceil (pitchLow + pitchSpan); ++n)
        {
            // Row n reaches from n - 0.5 to n + 0.5, so a note exactly on a semitone sits in the
            // middle of its row.
            const float yTop = yForSemitones ((float)n + 0.5f), yBottom = yForSemitones ((float)n - 0.5f);
            const float h = yBottom - yTop;
            // The second modulo keeps the result in 0 to 11 for negative n too: -1 gives 11.
            const int inOctave = ((n % 12) + 12) % 12;
            const bool black = inOctave == 1 || inOctave == 3 || inOctave == 6 || inOctave == 8 || inOctave == 10;
            if (black)
            {
                g.setColour (theme::backgroundPanel.withAlpha (0.6f));
                g.fillRect ((float)area.getX(), yTop, (float)area.getWidth(), h);
            }
            g.setColour (black ? theme::backgroundBase : theme::textPrimary.withAlpha (0.8f));
            g.fillRect ((float)area.getX() - 40.0f, yTop, 38.0f, h - 1.0f);
            if (inOctave == 0 && h >= 9.0f)
            {
                g.setColour (theme::backgroundBase);
                g.drawText (noteName (n, 4), juce::Rectangle<float> ((float)area.getX() - 40.0f, yTop, 35.0f, h), juce::Justification::centredRight, false);
            }
            g.setColour (theme::borderSubtle.withAlpha (inOctave == 0 ? 1.0f : 0.4f));
            g.drawHorizontalLine (juce::roundToInt (yBottom), (float)area.getX(), (float)area.getRight());
        }
    }

    drawWaveform (g, area, theme::accent.withAlpha (0.16f));

    if (analysis == nullptr || analysis->notes.empty())
    {
        g.setColour (theme::textSecondary);
        g.setFont (juce::Font (14.0f));
        g.drawFittedText (pitchMessage, area.reduced (16), juce::Justification::centred, 3);
        return;
    }

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    if (hasSelection)
    {
        const int x1 = xForSeconds (selectionStart), x2 = xForSeconds (selectionEnd);
        g.setColour (theme::textPrimary.withAlpha (0.12f));
        g.fillRect (x1, area.getY(), std::max (1, x2 - x1), area.getHeight());
    }

    for (int i = 0; i < getNumNotes(); ++i)
    {
        const auto box = getNoteBounds (i).toFloat();
        if (box.getRight() < (float)area.getX() || box.getX() > (float)area.getRight())
            continue;
        const bool selected = selectedNotes.count ((size_t)i) > 0;
        g.setColour (theme::accent.withAlpha (selected ? 0.85f : 0.45f));
        g.fillRoundedRectangle (box, 3.0f);
        if (selected)
        {
            g.setColour (theme::textPrimary);
            g.drawRoundedRectangle (box, 3.0f, 1.2f);
        }
    }

    const auto& curve = analysis->curve;
    const double hop = curve.hopSeconds;
    const auto frames = (double)curve.frequencies.size();
    const auto f0 = (size_t)juce::jlimit (0.0, frames, sourceOfClipTime (viewStart) / hop);
    // One frame more than the view's end, so that the curve reaches the right edge; both ends are
    // limited to the frames that exist.
    const auto f1 = (size_t)juce::jlimit (0.0, frames, sourceOfClipTime (viewStart + viewLength) / hop + 1.0);
    // Skips frames so that about two points per pixel are drawn when zoomed out: 10000 frames on
    // 800 px give a step of 10000 / 1600 = 6. The inner min keeps the unsigned difference from
    // wrapping if f1 lies before f0.
    const size_t step = std::max ((size_t)1, (f1 - std::min (f0, f1)) / (size_t)std::max (1, 2 * area.getWidth()));

    auto strokeCurve = [&] (auto valueOf, float width, juce::Colour colour)
    {
        juce::Path path;
        bool voiced = false;
        for (size_t f = f0; f < f1; f += step)
        {
            const float s = valueOf (f);
            // An unpitched frame ends the current stroke, so no line is drawn across the gap; the
            // next pitched frame starts a new sub-path. The negated test also catches NaN.
            if (!(s > 0.0f))
            {
                voiced = false;
                continue;
            }
            const auto x = (float)(area.getX() + (clipTimeOfSource ((double)f * hop) - viewStart) / viewLength * area.getWidth());
            const float y = yForSemitones (s);
            if (voiced)
                path.lineTo (x, y);
            else
                path.startNewSubPath (x, y);
            voiced = true;
        }
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (width));
    };
    strokeCurve ([&curve] (size_t f)
                 { return curve.semitones (f); },
                 1.0f, theme::textSecondary.withAlpha (0.6f));
    strokeCurve ([this] (size_t f)
                 { return f < correctedCurve.size() ? correctedCurve[f] : 0.0f; },
                 1.4f, theme::textPrimary);
}

//==============================================================================
void SampleEditor::commitPitch()
{
    if (!clip || analysis == nullptr)
        return;
    core::Result<void> result;
    {
        // The block limits the wait cursor to the apply itself; it is gone before an error is
        // reported or the view refreshed.
        const WaitCursor wait;
        result = audioEdit.applyPitchEdits (clipId, noteEdits);
    }
    pitchDirty = false;
    if (!result)
        reportError (result.error());
    // Runs after a failure as well, to show the clip as it now is. It comes before the audition
    // because auditionNote plays the file named in the clip snapshot.
    refresh();
    if (result && !selectedNotes.empty())
        auditionNote ((int)notesToEdit().front());
}

void SampleEditor::pitchSliderChanged (int index)
{
    const auto& spec = pitchSliderSpecs[index];
    auto& slider = pitchSliders[(size_t)index];
    const auto value = (float)(slider.getValue() * spec.factor);
    // Gives the same value to each note being edited, even where their values differed before.
    for (auto i : notesToEdit())
        if (i < noteEdits.size())
            noteEdits[i].*spec.field = value;
    pitchDirty = true;
    updatePitchPreview();
    // A typed value applies at once; a drag applies when the gesture ends.
    if (!slider.isMouseButtonDown())
        commitPitch();
}

void SampleEditor::updatePitchSliders()
{
    const auto indices = notesToEdit();
    // With several notes to edit, the sliders show the values of the first one; without any, the
    // neutral values.
    const NoteEdit shown = !indices.empty() && indices.front() < noteEdits.size() ? noteEdits[indices.front()] : NoteEdit {};
    // No notification here: it would call pitchSliderChanged and write the first note's values
    // into the other notes.
    for (int i = 0; i < numPitchSliders; ++i)
        pitchSliders[(size_t)i].setValue (shown.*pitchSliderSpecs[i].field / pitchSliderSpecs[i].factor, juce::dontSendNotification);
}

void SampleEditor::auditionNote (int index)
{
    if (!auditionButton.getToggleState() || !clip || analysis == nullptr || index < 0 || index >= getNumNotes())
        return;
    const auto& note = analysis->notes[(size_t)index];
    const double hop = analysis->curve.hopSeconds;
    // The stop time is set only if playback started. The note plays from its place in the clip's
    // file; its length in frames times the hop gives the duration.
    if (preview.play (clip->file, (double)note.startFrame * hop))
        auditionStopMs = auditionStopTime (juce::Time::getMillisecondCounter(), (double)(note.endFrame - note.startFrame) * hop);
}

void SampleEditor::resetNotes()
{
    for (auto i : notesToEdit())
        if (i < noteEdits.size())
            noteEdits[i] = NoteEdit {};
    commitPitch();
}

void SampleEditor::pitchInfoText (juce::String& text) const
{
    if (pitchMessage.isNotEmpty())
        text << "  |  " << pitchMessage;
    else if (analysis != nullptr)
        text << "  |  "
             << format (TRANS ("Notes: {count}, selected: {selected}"),
                        { { "count", juce::String (getNumNotes()) }, { "selected", juce::String ((int)selectedNotes.size()) } })
             << "  |  "
             << TRANS ("Drag a note up or down (Shift: fine), double-click snaps it to the semitone; without a selection the controls apply to all notes");
}

//==============================================================================
void SampleEditor::pitchMouseDown (const juce::MouseEvent& e)
{
    const int i = noteAt (e.getPosition());
    noteDragArmed = false;
    auto arm = [this, i]
    {
        // Takes the note into the selection and readies a drag. The shifts of all notes are
        // recorded as they were at the press, so that the drag can work from fixed starting
        // values.
        selectedNotes.insert ((size_t)i);
        auditionNote (i);
        noteDragArmed = true;
        dragStartShifts.clear();
        for (const auto& edit : noteEdits)
            dragStartShifts.push_back (edit.shiftSemitones);
    };
    if (i >= 0 && !e.mods.isShiftDown())
    {
        // Pressing a note that is already selected keeps the whole selection, so a group can be
        // dragged together; pressing another one replaces it.
        if (selectedNotes.count ((size_t)i) == 0)
            selectedNotes.clear();
        arm();
    }
    else if (i >= 0)
    {
        // Shift toggles: a selected note leaves the selection and arms no drag, an unselected one
        // joins it and can be dragged at once.
        if (selectedNotes.count ((size_t)i) > 0)
            selectedNotes.erase ((size_t)i);
        else
            arm();
    }
    else if (!e.mods.isShiftDown())
        selectedNotes.clear();
    noteDragMoved = false;
    updatePitchSliders();
    updateInfoText();
    repaint();
}

void SampleEditor::pitchMouseDrag (const juce::MouseEvent& e)
{
    const float d = dragShiftSemitones ((float)e.getDistanceFromDragStartY(), (float)waveformArea().getHeight() / pitchSpan, e.mods.isShiftDown());
    // Goes back to false when the pointer returns to its starting row, which lets pitchMouseUp
    // treat the gesture as undone.
    noteDragMoved = d != 0.0f;
    // Adds the distance to the shift at the press, not to the current one, so steps don't pile up:
    // a note that began at 1 and is dragged up by 2 is at 3 however many events arrive.
    for (auto k : selectedNotes)
        if (k < noteEdits.size() && k < dragStartShifts.size())
            noteEdits[k].shiftSemitones = dragStartShifts[k] + d;
    pitchDirty = true;
    updatePitchPreview();
    updatePitchSliders();
}

void SampleEditor::pitchMouseUp()
{
    if (noteDragArmed)
    {
        noteDragArmed = false;
        // A drag that ended where it began needs no processing. The edits were touched on the way,
        // though, so they are read back from the service instead of being committed.
        if (noteDragMoved)
            commitPitch();
        else if (pitchDirty)
        {
            pitchDirty = false;
            loadPitch();
        }
    }
    else if (hasSelection && analysis != nullptr)
    {
        const double hop = analysis->curve.hopSeconds;
        for (size_t n = 0; n < analysis->notes.size(); ++n)
        {
            const auto& note = analysis->notes[n];
            // Any overlap with the dragged time range selects a note; merely touching doesn't. A
            // range of 1.0 to 2.0 s takes a note from 1.8 to 2.4 s but not one that starts at 2.0
            // s. Notes are added to those already selected.
            if (selectionStart < clipTimeOfSource ((double)note.endFrame * hop) && clipTimeOfSource ((double)note.startFrame * hop) < selectionEnd)
                selectedNotes.insert (n);
        }
        updatePitchSliders();
    }
    // The time range serves only to pick notes here and is dropped once they are selected.
    hasSelection = false;
    updateInfoText();
    repaint();
}

void SampleEditor::pitchDoubleClick (const juce::MouseEvent& e)
{
    const int i = noteAt (e.getPosition());
    if (i < 0 || (size_t)i >= noteEdits.size())
        return;
    // The clicked note decides for all the notes being edited: at full quantize they all go to 0,
    // below that (0.4, say) they all go to 1.
    const float quantize = noteEdits[(size_t)i].quantize >= 1.0f ? 0.0f : 1.0f;
    for (auto k : notesToEdit())
        if (k < noteEdits.size())
            noteEdits[k].quantize = quantize;
    noteDragArmed = false;
    commitPitch();
}
} // namespace nq::ui
