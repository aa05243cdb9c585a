#pragma once

#include "nq/core/Error.h"
#include "nq/dsp/pitch/CorrectionCurve.h"
#include "nq/dsp/warp/WarpMap.h"
#include "nq/services/clips/AudioEditService.h"
#include "nq/services/clips/ClipService.h"
#include "nq/services/tracks/TrackInfo.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/editors/EditorRuler.h"
#include "nq/ui/look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace nq::te
{
class SmartThumbnail;
}

namespace nq::services
{
class PreviewService;
class TimelineService;
class TransportService;
class WaveformService;
} // namespace nq::services

namespace nq::ui
{
/** The sample-editor tab: one audio clip's waveform over a time axis, edited in one of three
    modes: Edit (destructive processing of a section or the whole clip), Warp (markers that move
    attacks in time) and Pitch (note-wise correction of a single voice). Holds ids and a snapshot
    only; every edit is one service call and the track service's notification re-reads the clip.
    Failures go to `onError`; nothing is logged. Message thread. */
class SampleEditor : public juce::Component
    , public services::TrackService::Listener
    , public juce::Timer
{
public:
    enum class Mode
    {
        Edit = 0,
        Warp = 1,
        Pitch = 2
    };

    struct Services
    {
        services::ClipService& clips;
        services::TrackService& tracks;
        services::WaveformService& waveforms;
        services::AudioEditService& audioEdit;
        services::TimelineService& timeline;
        services::TransportService& transport;
        services::PreviewService& preview;
    };

    explicit SampleEditor (Services services);
    ~SampleEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void tracksChanged() override;
    void contentChanged() override;
    void timerCallback() override;

    std::function<void (const juce::String& message)> onError;

    void setClip (const juce::String& newTrackId, const juce::String& newClipId);
    /** Re-reads the clip and everything derived from it; the view stays. */
    void refresh();
    void setMode (Mode newMode);
    Mode getMode() const noexcept { return mode; }
    std::optional<services::ClipInfo> currentClip() const;

    //==============================================================================
    // Coordinates: clip seconds on screen, and the clip's time bases.
    juce::Rectangle<int> waveformArea() const;
    double secondsAtX (int x) const;
    int xForSeconds (double seconds) const;
    double warpedOfClipTime (double clipSeconds) const;
    double clipTimeOfWarped (double warpedSeconds) const;
    double sourceOfClipTime (double clipSeconds) const;
    double clipTimeOfSource (double sourceSeconds) const;

    void zoom (double factor, double anchorSeconds);
    void zoomToFit();
    double getViewStart() const noexcept { return viewStart; }
    double getViewLength() const noexcept { return viewLength; }

    void drawWaveform (juce::Graphics&, juce::Rectangle<int> area, juce::Colour colour) const;
    void drawTimeAxis (juce::Graphics&, juce::Rectangle<int> area) const;
    /** Whether the clip's thumbnail has loaded enough to be drawn. */
    bool hasWaveform() const;

    //==============================================================================
    // Edit mode.
    void apply (services::ClipService::AudioProcess process, float value);
    void showGainMenu();
    void reportError (const core::Error& error);
    void updateControls();
    void updateInfoText();

    bool hasRangeSelection() const noexcept { return hasSelection; }
    double getSelectionStart() const noexcept { return selectionStart; }
    double getSelectionEnd() const noexcept { return selectionEnd; }

    //==============================================================================
    // The arithmetic of the view, without pixels.
    struct View
    {
        double start = 0.0;
        double length = 1.0;
    };
    /** The view after zooming by the factor around the anchor, within a clip of that length. */
    static View zoomedView (View view, double factor, double anchorSeconds, double clipLength);
    /** The spacing of the time axis' labels: at least 60 px apart on an area that wide. */
    static double timeAxisStep (double viewLength, int areaWidth);

    struct WarpLimits
    {
        double lo = 0.0;
        double hi = 0.0;
    };
    /** The warped times a marker may take so that both sections beside it keep a stretch between
        1/3.996 and 3.996; lo > hi when there is none. */
    static WarpLimits warpDragLimits (dsp::warp::WarpMarker previous, double sourceSeconds, dsp::warp::WarpMarker next);
    /** The grid's offset in warped seconds, so that its lines fall on the project's beats. */
    static double quantizeGridOffset (double clipOffset, double speedRatio, double clipStart, double spacing);
    /** The grid box's note length in beats for the item index (clamped). */
    static double gridBeats (int itemIndex);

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

    //==============================================================================
    // Warp mode.
    void loadWarp();
    std::vector<dsp::warp::WarpMarker> markersWithEnd() const;
    void rebuildWarpMap();
    int getWarpMarkerX (int index) const;
    int markerAt (int x) const;
    void paintWarp (juce::Graphics&, juce::Rectangle<int> area) const;
    void commitWarp();
    void findOnsets();
    void quantizeToGrid();
    void removeWarp();

    const std::vector<dsp::warp::WarpMarker>& getMarkers() const noexcept { return markers; }
    const std::vector<double>& getOnsets() const noexcept { return onsets; }
    const dsp::warp::WarpMap& getWarpMap() const noexcept { return warpMap; }

    //==============================================================================
    // Pitch mode.
    void loadPitch();
    void updatePitchPreview();
    void fitPitchRange();
    std::vector<size_t> notesToEdit() const;
    int getNumNotes() const;
    float yForSemitones (float semitones) const;
    juce::Rectangle<int> getNoteBounds (int index) const;
    int noteAt (juce::Point<int> position) const;
    void paintPitch (juce::Graphics&, juce::Rectangle<int> area) const;
    void commitPitch();
    void pitchSliderChanged (int index);
    void updatePitchSliders();
    void auditionNote (int index);
    void resetNotes();

    static constexpr int numPitchSliders = 9;
    float getPitchLow() const noexcept { return pitchLow; }
    float getPitchSpan() const noexcept { return pitchSpan; }
    const std::vector<dsp::pitch::NoteEdit>& getNoteEdits() const noexcept { return noteEdits; }
    const std::vector<float>& getNoteLevels() const noexcept { return noteLevels; }
    const std::set<size_t>& getSelectedNotes() const noexcept { return selectedNotes; }
    const juce::String& getPitchMessage() const noexcept { return pitchMessage; }
    bool isPitchDirty() const noexcept { return pitchDirty; }
    juce::uint32 getAuditionStopMs() const noexcept { return auditionStopMs; }

    //==============================================================================
    // The controls, for the owner's tests.
    IconButton& getEditButton (int index) noexcept { return *editButtons[(size_t)index]; }
    static constexpr int numEditButtons = 7;
    IconButton& getAmplifyButton() noexcept { return amplifyButton; }
    IconButton& getZoomInButton() noexcept { return zoomInButton; }
    IconButton& getZoomOutButton() noexcept { return zoomOutButton; }
    IconButton& getZoomFitButton() noexcept { return zoomFitButton; }
    juce::Label& getInfoLabel() noexcept { return infoLabel; }
    juce::TextButton& getModeButton (Mode m) noexcept { return *modeButtons[(size_t)m]; }
    juce::TextButton& getFindAttacksButton() noexcept { return findAttacksButton; }
    juce::TextButton& getQuantizeButton() noexcept { return quantizeButton; }
    juce::TextButton& getRemoveWarpButton() noexcept { return removeWarpButton; }
    juce::ComboBox& getGridBox() noexcept { return gridBox; }
    juce::Slider& getSensitivitySlider() noexcept { return sensitivitySlider; }
    juce::Slider& getStrengthSlider() noexcept { return strengthSlider; }
    juce::Slider& getPitchSlider (int index) noexcept { return pitchSliders[(size_t)index]; }
    juce::Label& getPitchLabel (int index) noexcept { return pitchLabels[(size_t)index]; }
    juce::TextButton& getResetNotesButton() noexcept { return resetNotesButton; }
    IconButton& getAuditionButton() noexcept { return auditionButton; }
    EditorRuler& getRuler() noexcept { return ruler; }
    std::optional<double> getPlayheadClipSeconds() const noexcept { return playheadClipSeconds; }

private:
    void buildControls();
    void buildWarpControls();
    void buildPitchControls();
    void styleSlider (juce::Slider& slider, juce::Label& label, const juce::String& name);
    void layoutSecondRow (juce::Rectangle<int> bounds);
    void paintEdit (juce::Graphics&, juce::Rectangle<int> area) const;
    double clipLength() const noexcept { return clip ? clip->length : 0.0; }
    void repaintView();

    void warpMouseDown (const juce::MouseEvent&);
    void warpMouseDrag (const juce::MouseEvent&);
    void warpMouseUp();
    void warpDoubleClick (const juce::MouseEvent&);
    void pitchMouseDown (const juce::MouseEvent&);
    void pitchMouseDrag (const juce::MouseEvent&);
    void pitchMouseUp();
    void pitchDoubleClick (const juce::MouseEvent&);
    void warpInfoText (juce::String& text) const;
    void pitchInfoText (juce::String& text) const;

    services::ClipService& clips;
    services::TrackService& tracks;
    services::WaveformService& waveforms;
    services::AudioEditService& audioEdit;
    services::TimelineService& timeline;
    services::TransportService& transport;
    services::PreviewService& preview;

    Mode mode = Mode::Edit;
    juce::String trackId, clipId;
    std::optional<services::ClipInfo> clip;
    juce::File thumbnailFile;
    std::unique_ptr<te::SmartThumbnail> thumbnail;
    double viewStart = 0.0, viewLength = 1.0;
    bool hasSelection = false;
    double selectionStart = 0.0, selectionEnd = 0.0, dragAnchor = 0.0;
    bool pressInArea = false;
    std::optional<double> playheadClipSeconds;
    juce::uint32 auditionStopMs = 0;

    // Warp state.
    std::vector<dsp::warp::WarpMarker> markers;
    dsp::warp::WarpMarker endMarker;
    dsp::warp::WarpMap warpMap { 0.0 };
    std::vector<double> onsets;
    int draggedMarker = -1;
    bool markerMoved = false;

    // Pitch state.
    std::shared_ptr<const services::PitchAnalysis> analysis;
    std::vector<dsp::pitch::NoteEdit> noteEdits;
    std::vector<float> correctedCurve;
    std::vector<float> noteLevels;
    std::set<size_t> selectedNotes;
    juce::String pitchMessage;
    float pitchLow = 48.0f, pitchSpan = 24.0f;
    bool noteDragArmed = false, noteDragMoved = false, pitchDirty = false;
    std::vector<float> dragStartShifts;

    // Controls, in the order they are made.
    IconButton silenceButton, amplifyButton, normalizeButton, fadeInButton, fadeOutButton, reverseButton, invertButton;
    std::array<IconButton*, numEditButtons> editButtons;
    IconButton zoomInButton, zoomOutButton, zoomFitButton;
    juce::Label infoLabel;
    juce::TextButton editModeButton, warpModeButton, pitchModeButton;
    std::array<juce::TextButton*, 3> modeButtons;
    juce::TextButton findAttacksButton, quantizeButton, removeWarpButton;
    juce::ComboBox gridBox;
    juce::Slider sensitivitySlider;
    juce::Label sensitivityLabel;
    juce::Slider strengthSlider;
    juce::Label strengthLabel;
    juce::Label gridLabel;
    std::array<juce::Slider, numPitchSliders> pitchSliders;
    std::array<juce::Label, numPitchSliders> pitchLabels;
    juce::TextButton resetNotesButton;
    IconButton auditionButton;
    EditorRuler ruler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleEditor)
};
} // namespace nq::ui
