#pragma once

#include "nq/core/Error.h"
#include "nq/services/ServicesFwd.h"
#include "nq/ui/lanes/ClipAction.h"
#include "nq/ui/lanes/ClipView.h"
#include "nq/ui/lanes/LaneSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace nq::te
{
class AudioTrack;
}

namespace nq::ui
{
/** The clip area of one track row: the grid, one ClipView per clip, take lanes, a recording
    span, the pencil's rubber band and the veil of a baked track. Presses, drags and releases
    act by the current tool: single-clip edits go straight to the clip services, everything
    that concerns more than this row goes to the owner through the callbacks (an empty one is
    skipped). Listens to no service; the owner calls refresh. Message thread. */
class TrackLane
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    TrackLane (services::TrackService&, services::ClipService&, services::MidiClipService&, services::TimelineService&,
               services::WaveformService&, te::AudioTrack&, juce::Colour trackColour);
    ~TrackLane() override;

    /** First thing on every press, any button. */
    std::function<void()> onPressed;
    std::function<void (const juce::String& clipId)> onOpenMidiClip;
    std::function<void (const juce::String& clipId)> onOpenAudioClip;
    std::function<void (const juce::String& clipId, juce::ModifierKeys)> onSelectClip;
    std::function<void()> onClearSelection;
    /** Release of a clip move: the clip, how far in time, the screen y it was let go at. */
    std::function<void (const juce::String& clipId, double timeDelta, int screenY)> onMoveClips;
    /** Every drag step of a clip move. */
    std::function<void (double newStart, int screenY)> onMovePreview;
    /** An action on the selection, chosen in the clip menu. */
    std::function<void (ClipAction)> onClipAction;
    /** A message the user must see. */
    std::function<void (const juce::String&)> onMessage;
    std::function<void (juce::Point<int> screen, juce::ModifierKeys)> onMarqueeStart;
    std::function<void (juce::Point<int> screen, juce::ModifierKeys)> onMarqueeDrag;
    std::function<void (juce::Point<int> screen, juce::ModifierKeys)> onMarqueeEnd;
    std::function<void (juce::Point<int> screen)> onRangeMenu;
    std::function<void (double seconds, bool zoomIn)> onZoomAt;

    /** Rebuilds the clip views (keeping those whose clip is still there) and the bake text; ends a clip drag. */
    void refresh();
    void setSettings (const LaneSettings&);
    void setSelectedClips (const std::set<juce::String>& clipIds);
    /** The span being recorded onto this track; repaints only on a change. */
    void setRecordingPreview (std::optional<std::pair<double, double>> span);
    /** Room the take lanes need below the clips; the owner adds it to the row height. */
    int getExtraHeight() const;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    /** What a press on a clip will change. */
    enum class DragMode
    {
        Move = 0,
        TrimStart = 1,
        TrimEnd = 2,
        FadeIn = 3,
        FadeOut = 4
    };

    struct CompingState
    {
        juce::String clipId;
        int take = 0;
        double start = 0.0, end = 0.0;
    };

    struct DragState
    {
        ClipView* clip = nullptr;
        DragMode mode = DragMode::Move;
        double startSeconds = 0.0, lengthSeconds = 0.0, offsetSeconds = 0.0;
        double fadeInSeconds = 0.0, fadeOutSeconds = 0.0;
        bool moved = false;
        bool timeStretch = false;
        // A plain press on a clip of a larger selection keeps the set for moving; a release
        // without a move then leaves only this clip selected.
        bool selectOnlyOnRelease = false;
        // The fades the drag last previewed; the release commits these.
        double previewFadeIn = 0.0, previewFadeOut = 0.0;
    };

    struct PencilState
    {
        double start = 0.0, end = 0.0;
    };

    int clipAreaHeight() const;
    void layoutClips();
    void placeView (ClipView&, double start, double length);
    ClipView* findClipAt (int x) const;
    DragMode modeAt (const ClipView&, juce::Point<int> inView) const;
    double timeAt (int x) const;
    double snapped (double seconds) const;
    /** Where drawing starts: the grid cell under the pointer, not the nearest line. */
    double cellStart (double seconds) const;
    std::pair<double, double> trimmedRange (const DragState&, double delta) const;
    void startClipDrag (ClipView&, DragMode, bool altHeld);
    void pressOnClip (ClipView&, const juce::MouseEvent&);
    void pressOnEmptyArea (const juce::MouseEvent&);
    void startComping (const juce::MouseEvent&);
    void dragClip (const juce::MouseEvent&);
    void releaseClip (const juce::MouseEvent&);
    void glueToRightNeighbour (const juce::String& clipId);
    bool acceptsMidiClips() const;
    void createMidiClip (double start, double end);
    void createMidiClipAt (int x);
    void reportError (const core::Error&);
    template <typename T>
    bool reportFailure (const core::Result<T>& result)
    {
        if (result)
            return false;
        reportError (result.error());
        return true;
    }
    void paintTakeLanes (juce::Graphics&);

    // The clip menu and its small editors.
    void showClipMenu (ClipView&, juce::Point<int> screen);
    void clipMenuChosen (int itemId, const juce::String& clipId, juce::Point<int> screen);
    void showClipGainEditor (ClipView&, juce::Rectangle<int> screenTarget);
    void showStretchEditor (const juce::String& clipId, juce::Rectangle<int> screenTarget);
    void addTakeFromFile (const juce::String& clipId);
    ClipView* findView (const juce::String& clipId) const;

    bool marquee = false;
    std::optional<CompingState> comping;

    services::TrackService& tracks;
    services::ClipService& clips;
    services::MidiClipService& midiClips;
    services::TimelineService& timeline;
    services::WaveformService& waveforms;
    te::AudioTrack& track;
    juce::Colour trackColour;

    LaneSettings settings;
    std::vector<std::unique_ptr<ClipView>> clipViews;
    std::optional<DragState> drag;
    size_t selectedClipCount = 0; // over the whole arrangement, not only this lane
    std::optional<std::pair<double, double>> recordingSpan;
    std::optional<PencilState> pencil;
    juce::String bakeText;
    /** The tempo and pitch panel holds the track: it closes with the lane, which goes with the track. */
    juce::Component::SafePointer<juce::CallOutBox> stretchCallOut;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TrackLane)
};
} // namespace nq::ui
