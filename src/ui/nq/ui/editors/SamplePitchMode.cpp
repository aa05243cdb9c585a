/*
 * Turns gestures and slider moves on the analysed notes of a clip into one NoteEdit per note, and
 * draws notes and curves over the waveform. load() fetches the analysis and the stored edits;
 * noteEdits, noteLevels and selectedNotes all use the note's index in that analysis. A change
 * first goes into noteEdits and sets dirty, updatePreview() then recomputes the drawn curve and
 * levels, and commit() sends the whole list to the audio edit service and refreshes the editor.
 * Auditions run beside this: auditionNote() sets a stop time that stopAuditionWhenDue() checks.
 */
#include "nq/ui/editors/SamplePitchMode.h"

#include "nq/ui/editors/SampleEditor.h"
#include "nq/ui/editors/SampleEditorRow.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/clips/PreviewService.h"
#include "nq/plugins/i18n/NoteName.h"
#include "nq/ui/editors/SampleEditorWaitCursor.h"

#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;
using dsp::pitch::NoteEdit;
using plugins::i18n::format;

namespace
{
// One slider: its texts, its range in the displayed unit, and the NoteEdit member it writes.
// Adding a slider means a new row in the table and a higher numSliders, since the building,
// reading and writing loops all go by the row index.
struct PitchSliderSpec
{
    const char* label;
    const char* tooltip;
    double minimum, maximum, step;
    const char* suffix;
    // Pointer to the member this slider edits, so sliderChanged() and updateSliders() need no
    // switch over the index.
    float NoteEdit::*field;
    // Stored value = displayed value * factor: 50 % with 0.01 is stored as 0.5, while cents, ms,
    // semitones and dB use 1. updateSliders() divides by it, so it must not be 0.
    float factor;
};

// The row order is also the order of the columns from left to right and the index passed to
// getSlider() and getLabel(). The text must stay a plain literal here, as TRANS is applied later
// in buildControls().
const PitchSliderSpec pitchSliderSpecs[SamplePitchMode::numSliders] {
    { "Quantize pitch", "Pull the note to the nearest semitone", 0, 100, 1, " %", &NoteEdit::quantize, 0.01f },
    { "Straighten", "Flatten the curve: 100 % removes vibrato and drift", 0, 100, 1, " %", &NoteEdit::straighten,
      0.01f },
    { "Keep start", "Part of the note at the start that is not straightened (the way into the note)", 0, 50, 1, " %",
      &NoteEdit::keepStart, 0.01f },
    { "Keep end", "Part of the note at the end that is not straightened (the way out of the note)", 0, 50, 1, " %",
      &NoteEdit::keepEnd, 0.01f },
    { "Tilt start", "Raise or lower the start of the curve", -100, 100, 1, " ct", &NoteEdit::tiltStartCents, 1.0f },
    { "Tilt end", "Raise or lower the end of the curve", -100, 100, 1, " ct", &NoteEdit::tiltEndCents, 1.0f },
    { "Smooth curve", "Smooth fast wobble, slow movement stays", 0, 200, 1, " ms", &NoteEdit::smoothMs, 1.0f },
    { "Formants", "Shift the formants: changes the colour of the voice, not the pitch", -12, 12, 0.1, " st",
      &NoteEdit::formantSemitones, 1.0f },
    { "Note volume", "Volume of the note", -24, 12, 0.1, " dB", &NoteEdit::volumeDb, 1.0f },
};

// Goes into computeCorrection() for the drawn curve and the note levels; applyPitchEdits() is not
// given this value.
constexpr double transitionSeconds = 0.03;
} // namespace

SamplePitchMode::SamplePitchMode (SampleEditor& e, services::AudioEditService& edits, services::PreviewService& p)
    : editor (e), audioEdit (edits), preview (p),
      auditionButton (Icon::speaker, TRANS ("Audition: a note sounds when you click it and after every change"), {})
{
}

SamplePitchMode::~SamplePitchMode()
{
    // Stops the preview service only when an audition started here is still pending, so a preview
    // begun elsewhere goes on.
    if (auditionStopMs != 0)
        preview.stop();
}

void SamplePitchMode::buildControls()
{
    for (int i = 0; i < numSliders; ++i)
    {
        const auto& spec = pitchSliderSpecs[i];
        auto& slider = sliders[(size_t)i];
        addSampleEditorSlider (editor, slider, labels[(size_t)i], TRANS (spec.label));
        slider.setTooltip (TRANS (spec.tooltip));
        slider.setRange (spec.minimum, spec.maximum, spec.step);
        slider.setTextValueSuffix (spec.suffix);
        // Set without notification, as no note is loaded yet that a value could belong to.
        slider.setValue (0.0, juce::dontSendNotification);
        // A double-click, or an Alt-click (the slider's single-click modifier), puts it back to 0.
        slider.setDoubleClickReturnValue (true, 0.0);
        // The index is captured by value because the callback outlives the loop.
        slider.onValueChange = [this, i] { sliderChanged (i); };
        slider.onDragEnd = [this]
        {
            // During a drag sliderChanged() only updates the preview and leaves dirty set, so the
            // edit is applied here once. A drag that changed nothing leaves dirty false and
            // applies nothing.
            if (dirty)
                commit();
        };
    }

    resetNotesButton.setButtonText (TRANS ("Reset notes"));
    resetNotesButton.setTooltip (TRANS ("Put the selected notes back as sung (without a selection: all notes)"));
    resetNotesButton.onClick = [this] { resetNotes(); };
    editor.addChildComponent (resetNotesButton);

    auditionButton.setClickingTogglesState (true);
    auditionButton.setToggleState (true, juce::dontSendNotification);
    auditionButton.setOnColour (theme::accent);
    auditionButton.onClick = [this]
    {
        // Switching auditions off silences a running one at once; clearing the stop time keeps the
        // timer from calling stop() again later.
        if (!auditionButton.getToggleState())
        {
            preview.stop();
            auditionStopMs = 0;
        }
    };
    editor.addChildComponent (auditionButton);
}

void SamplePitchMode::updateControls (bool shown, bool forwards)
{
    // Visible and usable are separate: without notes, or when the clip does not run forwards, the
    // sliders and the reset button stay in place but are disabled. The audition button is not
    // affected.
    const bool editable = forwards && hasNotes();
    for (int i = 0; i < numSliders; ++i)
    {
        sliders[(size_t)i].setVisible (shown);
        sliders[(size_t)i].setEnabled (editable);
        labels[(size_t)i].setVisible (shown);
    }
    resetNotesButton.setVisible (shown);
    resetNotesButton.setEnabled (editable);
    auditionButton.setVisible (shown);
}

void SamplePitchMode::layoutControls (juce::Rectangle<int> row)
{
    // Shares what the 130 px button leaves among the sliders, less the 8 px gap after each column.
    // For a row of 1100 px: (1100 - 130) / 9 = 107, less 8 gives 99 px. The limits of 60 and 110
    // px keep a slider readable in a narrow row and compact in a wide one.
    const int c = juce::jlimit (60, 110, (row.getWidth() - 130) / numSliders - 8);
    for (int i = 0; i < numSliders; ++i)
        placeSampleEditorColumn (row, c, &labels[(size_t)i], sliders[(size_t)i]);
    placeSampleEditorColumn (row, 130, nullptr, resetNotesButton);
}

// Dropping the analysis also makes the next successful load() count as new, so that it clears the
// selection and fits the pitch view.
void SamplePitchMode::forgetClip()
{
    selectedNotes.clear();
    analysis.reset();
    dirty = false;
}

void SamplePitchMode::stopAuditionWhenDue (juce::uint32 nowMs)
{
    // A stop time of 0 means that no audition is running, so this can be called on every timer
    // tick.
    if (auditionStopMs != 0 && nowMs >= auditionStopMs)
    {
        preview.stop();
        auditionStopMs = 0;
    }
}

void SamplePitchMode::scrollPitch (float delta)
{
    // The upper limit depends on the span, so the top of the view stays at or below 127: with a
    // span of 24 pitchLow ends at 103.
    pitchLow = juce::jlimit (0.0f, 127.0f - pitchSpan, pitchLow + (delta > 0.0f ? 2.0f : -2.0f));
    editor.repaint();
}

//==============================================================================
void SamplePitchMode::load()
{
    message = {};
    // Used when there is no clip or its analysis fails: it empties the note data and updates the
    // preview, so no old boxes stay on screen.
    auto dropAll = [this]
    {
        analysis.reset();
        noteEdits.clear();
        selectedNotes.clear();
        updatePreview();
    };
    if (!editor.getClip())
    {
        dropAll();
        return;
    }
    auto analysed = audioEdit.analysePitch (editor.getClipId());
    if (!analysed)
    {
        dropAll();
        message = juce::String::fromUTF8 (analysed.error().message.c_str());
        return;
    }

    // Keeps the old analysis alive until the comparison below; otherwise a new object could be
    // given the same address and pass for the old one.
    const auto previous = analysis;
    analysis = *analysed;
    // Starts with one neutral edit per note. Stored edits replace them only if their number
    // matches the notes, because the two lists are joined by index alone.
    noteEdits.assign (analysis->notes.size(), NoteEdit {});
    if (auto stored = audioEdit.getPitchEdits (editor.getClipId()); stored && stored->size() == noteEdits.size())
        noteEdits = *stored;
    if (analysis->notes.empty())
        message = TRANS ("No notes found. Pitch editing needs a single voice or instrument, not chords.");

    // Compares the pointers, not the contents: another analysis object counts as new even if its
    // notes are equal. Selected indices mean nothing in a new analysis, so they are cleared; for
    // the same one only indices past the last note are dropped.
    const bool isNew = analysis != previous;
    if (isNew)
        selectedNotes.clear();
    else
        selectedNotes.erase (selectedNotes.lower_bound (noteEdits.size()), selectedNotes.end());

    dirty = false;
    updatePreview();
    updateSliders();

    // True when a note's row would stick out of the view, hence the half semitone at both ends.
    // With a view from 48 to 72 a level of 71.6 is outside, 71.5 is not. If all notes fit, the
    // view stays where the user scrolled it.
    const bool outside =
        std::any_of (noteLevels.begin(), noteLevels.end(),
                     [this] (float level) { return level < pitchLow + 0.5f || level > pitchLow + pitchSpan - 0.5f; });
    if (outside || isNew)
        fitRange();
}

// Must run after every change to noteEdits or the analysis: painting, hit testing and fitRange()
// use the curve and levels computed here.
void SamplePitchMode::updatePreview()
{
    correctedCurve.clear();
    noteLevels.clear();
    if (analysis != nullptr && !analysis->notes.empty())
    {
        const auto correction =
            dsp::pitch::computeCorrection (analysis->curve, analysis->notes, noteEdits, transitionSeconds);
        correctedCurve = dsp::pitch::correctedSemitones (analysis->curve, correction);
    }
    // The level of a note is the mean of its corrected curve, so its box follows the edits. Frames
    // at 0 or below have no pitch and are left out: 60, 0 and 62 give 61. Without any pitched
    // frame the analysed median is used, so noteLevels keeps one entry per note.
    if (analysis != nullptr)
        for (const auto& note : analysis->notes)
        {
            double sum = 0.0;
            int count = 0;
            for (size_t f = note.startFrame; f < note.endFrame && f < correctedCurve.size(); ++f)
                if (correctedCurve[f] > 0.0f)
                {
                    sum += correctedCurve[f];
                    ++count;
                }
            noteLevels.push_back (count > 0 ? (float)(sum / count) : note.medianPitch);
        }
    editor.repaint();
}

void SamplePitchMode::fitRange()
{
    // Without levels there is nothing to fit and the current view stays.
    if (const auto view = SamplePitchMode::fittedPitchRange (noteLevels))
    {
        pitchLow = view->low;
        pitchSpan = view->span;
    }
}

// The notes a control acts on: the selection in ascending order, or every note when nothing is
// selected. The result is empty only if there are no notes, so callers check before taking the
// front.
std::vector<size_t> SamplePitchMode::notesToEdit() const
{
    if (!selectedNotes.empty())
        return { selectedNotes.begin(), selectedNotes.end() };
    std::vector<size_t> all (noteEdits.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    return all;
}

int SamplePitchMode::getNumNotes() const { return analysis != nullptr ? (int)analysis->notes.size() : 0; }

// Linear from pitchLow at the bottom edge up to pitchLow + pitchSpan at the top. In an area 240 px
// high with a view of 48 to 72, semitone 60 lies 120 px above the bottom.
float SamplePitchMode::yForSemitones (float semitones) const
{
    const auto area = editor.waveformArea();
    return (float)area.getBottom() - (semitones - pitchLow) / pitchSpan * (float)area.getHeight();
}

juce::Rectangle<int> SamplePitchMode::getNoteBounds (int index) const
{
    // Also checks noteLevels, which is filled separately from the analysis. An empty rectangle
    // contains no point, so noteAt() can never hit such a note.
    if (analysis == nullptr || index < 0 || index >= getNumNotes() || index >= (int)noteLevels.size())
        return {};
    const auto& note = analysis->notes[(size_t)index];
    // Frames become seconds of the source through the hop, then clip time, then pixels: with a hop
    // of 0.01 s frame 150 is at 1.5 s. Going through the clip time keeps the boxes in line with
    // the editor's time axis.
    const double hop = analysis->curve.hopSeconds;
    const int x1 = editor.xForSeconds (editor.clipTimeOfSource ((double)note.startFrame * hop));
    const int x2 = editor.xForSeconds (editor.clipTimeOfSource ((double)note.endFrame * hop));
    const float row = (float)editor.waveformArea().getHeight() / pitchSpan;
    // The box is one semitone row high, centred on the level, and at least 3 px wide so that a
    // very short note can still be seen and clicked.
    return { x1, juce::roundToInt (yForSemitones (noteLevels[(size_t)index]) - row / 2.0f), std::max (3, x2 - x1),
             juce::roundToInt (row) };
}

int SamplePitchMode::noteAt (juce::Point<int> position) const
{
    // Where boxes overlap, the note with the lowest index wins.
    for (int i = 0; i < getNumNotes(); ++i)
        if (getNoteBounds (i).contains (position))
            return i;
    return -1;
}

//==============================================================================
void SamplePitchMode::paint (juce::Graphics& g, juce::Rectangle<int> area) const
{
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // The piano keys lie in the 40 px to the left of the area, so the clip is widened for this
        // block only; the saved state restores it at the closing brace.
        g.reduceClipRegion (area.withLeft (area.getX() - 40));
        g.setFont (juce::Font (10.0f));
        for (int n = (int)std::floor (pitchLow); n <= (int)std::ceil (pitchLow + pitchSpan); ++n)
        {
            // A row reaches half a semitone to either side of its pitch, which puts a note exactly
            // in tune in the middle of its key.
            const float yTop = yForSemitones ((float)n + 0.5f), yBottom = yForSemitones ((float)n - 0.5f);
            const float h = yBottom - yTop;
            // Adding 12 before the second modulo keeps the result within 0 to 11 for negative n
            // too, where % alone would give a negative value.
            const int inOctave = ((n % 12) + 12) % 12;
            const bool black = inOctave == 1 || inOctave == 3 || inOctave == 6 || inOctave == 8 || inOctave == 10;
            if (black)
            {
                g.setColour (theme::backgroundPanel.withAlpha (0.6f));
                g.fillRect ((float)area.getX(), yTop, (float)area.getWidth(), h);
            }
            g.setColour (black ? theme::backgroundBase : theme::textPrimary.withAlpha (0.8f));
            g.fillRect ((float)area.getX() - 40.0f, yTop, 38.0f, h - 1.0f);
            // Only each C gets a name, and only when its row is high enough for the 10 pt text.
            if (inOctave == 0 && h >= 9.0f)
            {
                g.setColour (theme::backgroundBase);
                g.drawText (plugins::i18n::noteName (n),
                            juce::Rectangle<float> ((float)area.getX() - 40.0f, yTop, 35.0f, h),
                            juce::Justification::centredRight, false);
            }
            g.setColour (theme::borderSubtle.withAlpha (inOctave == 0 ? 1.0f : 0.4f));
            g.drawHorizontalLine (juce::roundToInt (yBottom), (float)area.getX(), (float)area.getRight());
        }
    }

    editor.drawWaveform (g, area, theme::accent.withAlpha (0.16f));

    // The keys and the waveform are already drawn, so an empty state still shows the clip with the
    // reason from load() on top.
    if (analysis == nullptr || analysis->notes.empty())
    {
        g.setColour (theme::textSecondary);
        g.setFont (juce::Font (14.0f));
        g.drawFittedText (message, area.reduced (16), juce::Justification::centred, 3);
        return;
    }

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    if (editor.hasRangeSelection())
    {
        const int x1 = editor.xForSeconds (editor.getSelectionStart()),
                  x2 = editor.xForSeconds (editor.getSelectionEnd());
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
    const auto view = editor.getViewMapping();
    const auto viewStart = editor.getViewStart();
    // Limits the curves to the visible frames, clamped to the curve. The extra frame at the end
    // lets the line run to the right edge.
    const auto f0 = (size_t)juce::jlimit (0.0, frames, editor.sourceOfClipTime (viewStart) / hop);
    const auto f1 =
        (size_t)juce::jlimit (0.0, frames, editor.sourceOfClipTime (viewStart + editor.getViewLength()) / hop + 1.0);
    // Thins the curve out when zoomed far out: 10000 visible frames on 800 px give a step of 10000
    // / 1600 = 6. The inner minimum keeps the unsigned difference from wrapping when f1 lies
    // before f0, and a step of at least 1 makes the loop advance.
    const size_t step = std::max ((size_t)1, (f1 - std::min (f0, f1)) / (size_t)std::max (1, 2 * area.getWidth()));

    auto strokeCurve = [&] (auto valueOf, float width, juce::Colour colour)
    {
        juce::Path path;
        bool voiced = false;
        for (size_t f = f0; f < f1; f += step)
        {
            const float s = valueOf (f);
            // Written as a negation so that NaN counts as unvoiced as well. The next voiced frame
            // then starts a new sub-path instead of a line being drawn across the pause.
            if (!(s > 0.0f))
            {
                voiced = false;
                continue;
            }
            const auto x = (float)(area.getX() + view.secondsToExactX (editor.clipTimeOfSource ((double)f * hop)));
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
    // The pitch as sung, thin and pale; the corrected one goes over it. The bounds check covers a
    // corrected curve that is shorter than the analysed one.
    strokeCurve ([&curve] (size_t f) { return curve.semitones (f); }, 1.0f, theme::textSecondary.withAlpha (0.6f));
    strokeCurve ([this] (size_t f) { return f < correctedCurve.size() ? correctedCurve[f] : 0.0f; }, 1.4f,
                 theme::textPrimary);
}

//==============================================================================
void SamplePitchMode::commit()
{
    if (!editor.getClip() || analysis == nullptr)
        return;
    core::Result<void> result;
    {
        // The inner scope ends the wait cursor before an error is reported or the editor
        // refreshes.
        const WaitCursor wait;
        result = audioEdit.applyPitchEdits (editor.getClipId(), noteEdits);
    }
    dirty = false;
    if (!result)
        editor.reportError (result.error());
    editor.refresh();
    // Plays the first selected note so that the change can be heard. Without a selection the edit
    // concerned all notes, and none is played.
    if (result && !selectedNotes.empty())
        auditionNote ((int)notesToEdit().front());
}

void SamplePitchMode::sliderChanged (int index)
{
    const auto& spec = pitchSliderSpecs[index];
    auto& slider = sliders[(size_t)index];
    const auto value = (float)(slider.getValue() * spec.factor);
    // Writes the same absolute value to every note being edited, so differences between the
    // selected notes in this one field are lost.
    for (auto i : notesToEdit())
        if (i < noteEdits.size())
            noteEdits[i].*spec.field = value;
    dirty = true;
    updatePreview();
    // A typed value applies at once; a drag applies when the gesture ends.
    if (!slider.isMouseButtonDown())
        commit();
}

void SamplePitchMode::updateSliders()
{
    // Several notes can differ, but the sliders show the values of the first. They are set without
    // notification, since sliderChanged() would otherwise write those values to the whole
    // selection and commit.
    const auto indices = notesToEdit();
    const NoteEdit shown =
        !indices.empty() && indices.front() < noteEdits.size() ? noteEdits[indices.front()] : NoteEdit {};
    for (int i = 0; i < numSliders; ++i)
        sliders[(size_t)i].setValue (shown.*pitchSliderSpecs[i].field / pitchSliderSpecs[i].factor,
                                     juce::dontSendNotification);
}

void SamplePitchMode::auditionNote (int index)
{
    const auto& clip = editor.getClip();
    if (!auditionButton.getToggleState() || !clip || analysis == nullptr || index < 0 || index >= getNumNotes())
        return;
    const auto& note = analysis->notes[(size_t)index];
    const double hop = analysis->curve.hopSeconds;
    // Plays from the clip's file, so the position is in source seconds, not clip time. The stop
    // time is set only if playback started.
    if (preview.play (clip->file, (double)note.startFrame * hop))
        auditionStopMs = SamplePitchMode::auditionStopTime (juce::Time::getMillisecondCounter(),
                                                            (double)(note.endFrame - note.startFrame) * hop);
}

void SamplePitchMode::resetNotes()
{
    // Replaces the whole NoteEdit, so the dragged shift and the snap to the semitone go as well,
    // not just the slider values.
    for (auto i : notesToEdit())
        if (i < noteEdits.size())
            noteEdits[i] = NoteEdit {};
    commit();
}

void SamplePitchMode::appendInfoText (juce::String& text) const
{
    if (message.isNotEmpty())
        text << "  |  " << message;
    else if (analysis != nullptr)
        text << "  |  "
             << format (TRANS ("Notes: {count}, selected: {selected}"),
                        { { "count", juce::String (getNumNotes()) },
                          { "selected", juce::String ((int)selectedNotes.size()) } })
             << "  |  "
             << TRANS ("Drag a note up or down (Shift: fine), double-click snaps it to the "
                       "semitone; without a selection the controls apply to all notes");
}

//==============================================================================
void SamplePitchMode::mouseDown (const juce::MouseEvent& e)
{
    const int i = noteAt (e.getPosition());
    noteDragArmed = false;
    // Prepares a drag of the selection. The shifts are remembered for all notes, so mouseDrag()
    // can add the total distance to the starting value instead of summing up small, rounded steps.
    auto arm = [this, i]
    {
        selectedNotes.insert ((size_t)i);
        auditionNote (i);
        noteDragArmed = true;
        dragStartShifts.clear();
        for (const auto& edit : noteEdits)
            dragStartShifts.push_back (edit.shiftSemitones);
    };
    if (i >= 0 && !e.mods.isShiftDown())
    {
        // Clicking a note outside the selection selects it alone; clicking a selected one keeps
        // the group, so that it can be dragged together.
        if (selectedNotes.count ((size_t)i) == 0)
            selectedNotes.clear();
        arm();
    }
    else if (i >= 0)
    {
        // With Shift a click adds the note or takes it out. Taking one out does not arm a drag.
        if (selectedNotes.count ((size_t)i) > 0)
            selectedNotes.erase ((size_t)i);
        else
            arm();
    }
    else if (!e.mods.isShiftDown())
        selectedNotes.clear();
    noteDragMoved = false;
    updateSliders();
    editor.updateInfoText();
    editor.repaint();
}

void SamplePitchMode::mouseDrag (const juce::MouseEvent& e)
{
    const float d = SamplePitchMode::dragShiftSemitones ((float)e.getDistanceFromDragStartY(),
                                                         (float)editor.waveformArea().getHeight() / pitchSpan,
                                                         e.mods.isShiftDown());
    // Looks at the resulting shift, not at mouse movement: a drag back to the start, or one too
    // short for a whole semitone, counts as not moved.
    noteDragMoved = d != 0.0f;
    for (auto k : selectedNotes)
        if (k < noteEdits.size() && k < dragStartShifts.size())
            noteEdits[k].shiftSemitones = dragStartShifts[k] + d;
    dirty = true;
    updatePreview();
    updateSliders();
}

void SamplePitchMode::mouseUp()
{
    if (noteDragArmed)
    {
        noteDragArmed = false;
        if (noteDragMoved)
            commit();
        else if (dirty)
        {
            // The drag came back to its start, so there is nothing to apply; loading again clears
            // the preview of it and restores the stored edits.
            dirty = false;
            load();
        }
    }
    else if (editor.hasRangeSelection() && analysis != nullptr)
    {
        // Selects the notes that overlap the range. The comparisons are strict, so a note that
        // merely touches the edge is left out, and the notes are added to what is already
        // selected.
        const auto selectionStart = editor.getSelectionStart(), selectionEnd = editor.getSelectionEnd();
        const double hop = analysis->curve.hopSeconds;
        for (size_t n = 0; n < analysis->notes.size(); ++n)
        {
            const auto& note = analysis->notes[n];
            if (selectionStart < editor.clipTimeOfSource ((double)note.endFrame * hop) &&
                editor.clipTimeOfSource ((double)note.startFrame * hop) < selectionEnd)
                selectedNotes.insert (n);
        }
        updateSliders();
    }
}

void SamplePitchMode::doubleClick (const juce::MouseEvent& e)
{
    const int i = noteAt (e.getPosition());
    if (i < 0 || (size_t)i >= noteEdits.size())
        return;
    // The clicked note decides for all edited notes: if it is fully quantized they are all
    // released, otherwise all snap. A clicked note at 0.4 therefore goes to 1, and so does a
    // selected one that was at 1 already.
    const float quantize = noteEdits[(size_t)i].quantize >= 1.0f ? 0.0f : 1.0f;
    for (auto k : notesToEdit())
        if (k < noteEdits.size())
            noteEdits[k].quantize = quantize;
    noteDragArmed = false;
    commit();
}
} // namespace nq::ui
