#pragma once

#include "nq/core/Error.h"
#include "nq/dsp/warp/WarpMap.h"
#include "nq/services/clips/AudioEditService.h"
#include "nq/services/clips/ClipService.h"
#include "nq/services/tracks/TrackInfo.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/arrange/TimeMapping.h"
#include "nq/ui/editors/EditorRuler.h"
#include "nq/ui/editors/SamplePitchMode.h"
#include "nq/ui/editors/SampleWarpMode.h"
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
    The editor keeps the clip, the visible range and the Edit mode; the Warp and Pitch modes are
    parts of their own that work through the editor's coordinates. Failures go to `onError`;
    nothing is logged. Message thread. */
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
    /** The snapshot shown, read at the last refresh. */
    const std::optional<services::ClipInfo>& getClip() const noexcept { return clip; }
    const juce::String& getClipId() const noexcept { return clipId; }

    //==============================================================================
    // Coordinates: clip seconds on screen, and the clip's time bases.
    juce::Rectangle<int> waveformArea() const;
    /** Clip seconds along the waveform area, x 0 at its left edge. */
    TimeMapping getViewMapping() const noexcept;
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
    /** Whether the clip's thumbnail has loaded enough to be drawn. */
    bool hasWaveform() const;

    //==============================================================================
    // Edit mode.
    void apply (services::ClipService::AudioProcess process, float value);
    void reportError (const core::Error& error);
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
    // Warp and Pitch mode.
    const std::vector<dsp::warp::WarpMarker>& getMarkers() const noexcept { return warp.getMarkers(); }
    const std::vector<double>& getOnsets() const noexcept { return warp.getOnsets(); }
    int getWarpMarkerX (int index) const { return warp.markerX (index); }
    int markerAt (int x) const { return warp.markerAt (x); }

    int getNumNotes() const { return pitch.getNumNotes(); }
    juce::Rectangle<int> getNoteBounds (int index) const { return pitch.getNoteBounds (index); }
    int noteAt (juce::Point<int> position) const { return pitch.noteAt (position); }
    void auditionNote (int index) { pitch.auditionNote (index); }
    float getPitchLow() const noexcept { return pitch.getPitchLow(); }
    float getPitchSpan() const noexcept { return pitch.getPitchSpan(); }
    const std::vector<dsp::pitch::NoteEdit>& getNoteEdits() const noexcept { return pitch.getNoteEdits(); }
    const std::vector<float>& getNoteLevels() const noexcept { return pitch.getNoteLevels(); }
    const std::set<size_t>& getSelectedNotes() const noexcept { return pitch.getSelectedNotes(); }
    const juce::String& getPitchMessage() const noexcept { return pitch.getMessage(); }
    bool isPitchDirty() const noexcept { return pitch.isDirty(); }
    juce::uint32 getAuditionStopMs() const noexcept { return pitch.getAuditionStopMs(); }

    //==============================================================================
    // The controls, for the owner's tests.
    IconButton& getEditButton (int index) noexcept { return *editButtons[(size_t)index]; }
    static constexpr int numEditButtons = 7;
    IconButton& getAmplifyButton() noexcept { return amplifyButton; }
    IconButton& getZoomInButton() noexcept { return zoomInButton; }
    juce::Label& getInfoLabel() noexcept { return infoLabel; }
    juce::TextButton& getFindAttacksButton() noexcept { return warp.getFindAttacksButton(); }
    juce::TextButton& getQuantizeButton() noexcept { return warp.getQuantizeButton(); }
    juce::TextButton& getRemoveWarpButton() noexcept { return warp.getRemoveWarpButton(); }
    juce::ComboBox& getGridBox() noexcept { return warp.getGridBox(); }
    juce::Slider& getSensitivitySlider() noexcept { return warp.getSensitivitySlider(); }
    juce::Slider& getPitchSlider (int index) noexcept { return pitch.getSlider (index); }
    juce::Label& getPitchLabel (int index) noexcept { return pitch.getLabel (index); }
    juce::TextButton& getResetNotesButton() noexcept { return pitch.getResetNotesButton(); }
    IconButton& getAuditionButton() noexcept { return pitch.getAuditionButton(); }
    EditorRuler& getRuler() noexcept { return ruler; }
    std::optional<double> getPlayheadClipSeconds() const noexcept { return playheadClipSeconds; }

private:
    void buildControls();
    void updateControls();
    void showGainMenu();
    void paintEdit (juce::Graphics&, juce::Rectangle<int> area) const;
    void drawTimeAxis (juce::Graphics&, juce::Rectangle<int> area) const;
    void repaintView();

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

    // Controls, in the order they are made.
    IconButton silenceButton, amplifyButton, normalizeButton, fadeInButton, fadeOutButton, reverseButton, invertButton;
    std::array<IconButton*, numEditButtons> editButtons;
    IconButton zoomInButton, zoomOutButton, zoomFitButton;
    juce::Label infoLabel;
    juce::TextButton editModeButton, warpModeButton, pitchModeButton;
    std::array<juce::TextButton*, 3> modeButtons;
    // The modes' parts, after the controls: they add their own controls to the editor.
    SampleWarpMode warp;
    SamplePitchMode pitch;
    EditorRuler ruler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleEditor)
};
} // namespace nq::ui
