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
class SampleEditor
    : public juce::Component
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

    void drawWaveform (juce::Graphics&, juce::Rectangle<int> area, juce::Colour colour) const;

    //==============================================================================
    // Edit mode.
    void apply (services::ClipService::AudioProcess process, float value);
    void reportError (const core::Error& error);
    void updateInfoText();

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

private:
    // The modes are parts of the editor: they read the clip, the view and the selection it keeps.
    friend class SampleWarpMode;
    friend class SamplePitchMode;
    friend class SampleEditorProbe; // the tests' view of the controls and the modes

    static constexpr int numEditButtons = 7;

    /** The snapshot shown, read at the last refresh. */
    const std::optional<services::ClipInfo>& getClip() const noexcept { return clip; }
    const juce::String& getClipId() const noexcept { return clipId; }
    /** Clip seconds along the waveform area, x 0 at its left edge. */
    TimeMapping getViewMapping() const noexcept;
    double getViewStart() const noexcept { return viewStart; }
    double getViewLength() const noexcept { return viewLength; }
    /** Whether the clip's thumbnail has loaded enough to be drawn. */
    bool hasWaveform() const;
    bool hasRangeSelection() const noexcept { return hasSelection; }
    double getSelectionStart() const noexcept { return selectionStart; }
    double getSelectionEnd() const noexcept { return selectionEnd; }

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
