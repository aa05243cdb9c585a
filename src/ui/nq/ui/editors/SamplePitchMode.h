#pragma once

#include "nq/dsp/pitch/CorrectionCurve.h"
#include "nq/services/clips/AudioEditService.h"
#include "nq/ui/look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace nq::services
{
class PreviewService;
}

namespace nq::ui
{
class SampleEditor;

/** The sample editor's Pitch mode: the analysed notes of a single voice and their edits, the
    pitch view they are drawn in, the note gestures (select, drag up or down, double-click to the
    semitone), the sliders that shape the notes to edit and the audition of a note. Edits made in
    the editor are applied to the clip when a gesture ends. It works on the clip the editor
    shows, through the editor's coordinates. Message thread. */
class SamplePitchMode
{
public:
    static constexpr int numSliders = 9;

    SamplePitchMode (SampleEditor& editor, services::AudioEditService&, services::PreviewService&);

    struct PitchView
    {
        float low = 48.0f;
        float span = 24.0f;
    };
    /** The pitch view around the levels; nothing without levels. */
    static std::optional<PitchView> fittedPitchRange (const std::vector<float>& levels);
    /** The shift of a vertical note drag, up positive: whole semitones unless fine. */
    static float dragShiftSemitones (float pixelsDown, float rowHeight, bool fine);
    /** When an audition of that length started at `nowMs` stops: at most 5 s later, never 0. */
    static juce::uint32 auditionStopTime (juce::uint32 nowMs, double durationSeconds);

    /** Stops a running audition. */
    ~SamplePitchMode();

    /** Makes the controls children of the editor. */
    void buildControls();
    /** Shows the controls in Pitch mode only; they work when there are notes to edit. */
    void updateControls (bool shown, bool forwards);
    void layoutControls (juce::Rectangle<int> row);

    /** Reads the analysis and stored edits of the edited clip. */
    void load();
    /** Forgets the previous clip's notes. */
    void forgetClip();
    bool isDirty() const noexcept { return dirty; }
    bool isNoteDragArmed() const noexcept { return noteDragArmed; }
    bool hasNotes() const noexcept { return analysis != nullptr && !analysis->notes.empty(); }

    int getNumNotes() const;
    juce::Rectangle<int> getNoteBounds (int index) const;
    int noteAt (juce::Point<int> position) const;
    /** Plays one note of the clip when auditioning is on. */
    void auditionNote (int index);
    /** The timer's part: stops an audition whose time is up. */
    void stopAuditionWhenDue (juce::uint32 nowMs);
    /** Moves the pitch view two semitones up for a positive delta, down otherwise. */
    void scrollPitch (float delta);

    void paint (juce::Graphics&, juce::Rectangle<int> area) const;
    void appendInfoText (juce::String& text) const;

    void mouseDown (const juce::MouseEvent&);
    void mouseDrag (const juce::MouseEvent&);
    /** Ends a note drag, or selects the notes under the editor's range selection. */
    void mouseUp();
    void doubleClick (const juce::MouseEvent&);

    float getPitchLow() const noexcept { return pitchLow; }
    float getPitchSpan() const noexcept { return pitchSpan; }
    const std::vector<dsp::pitch::NoteEdit>& getNoteEdits() const noexcept { return noteEdits; }
    const std::vector<float>& getNoteLevels() const noexcept { return noteLevels; }
    const std::set<size_t>& getSelectedNotes() const noexcept { return selectedNotes; }
    const juce::String& getMessage() const noexcept { return message; }
    juce::uint32 getAuditionStopMs() const noexcept { return auditionStopMs; }

    juce::Slider& getSlider (int index) noexcept { return sliders[(size_t)index]; }
    juce::Label& getLabel (int index) noexcept { return labels[(size_t)index]; }
    juce::TextButton& getResetNotesButton() noexcept { return resetNotesButton; }
    IconButton& getAuditionButton() noexcept { return auditionButton; }

private:
    void updatePreview();
    void fitRange();
    std::vector<size_t> notesToEdit() const;
    float yForSemitones (float semitones) const;
    void commit();
    void sliderChanged (int index);
    void updateSliders();
    void resetNotes();

    SampleEditor& editor;
    services::AudioEditService& audioEdit;
    services::PreviewService& preview;

    std::shared_ptr<const services::PitchAnalysis> analysis;
    std::vector<dsp::pitch::NoteEdit> noteEdits;
    std::vector<float> correctedCurve;
    std::vector<float> noteLevels;
    std::set<size_t> selectedNotes;
    juce::String message;
    float pitchLow = 48.0f, pitchSpan = 24.0f;
    bool noteDragArmed = false, noteDragMoved = false, dirty = false;
    std::vector<float> dragStartShifts;
    juce::uint32 auditionStopMs = 0;

    std::array<juce::Slider, numSliders> sliders;
    std::array<juce::Label, numSliders> labels;
    juce::TextButton resetNotesButton;
    IconButton auditionButton;

    JUCE_DECLARE_NON_COPYABLE (SamplePitchMode)
};
} // namespace nq::ui
