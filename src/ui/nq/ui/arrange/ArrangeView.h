#pragma once

#include "nq/core/Error.h"
#include "nq/services/mixing/AutomationService.h"
#include "nq/services/ServicesFwd.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/lanes/BakeAction.h"
#include "nq/ui/lanes/ClipAction.h"
#include "nq/ui/lanes/LaneSettings.h"
#include "nq/ui/arrange/ArrangeZoom.h"
#include "nq/ui/arrange/ClipSelection.h"
#include "nq/ui/arrange/MarkerTrack.h"
#include "nq/ui/arrange/OverviewBar.h"
#include "nq/ui/arrange/PlaybackPreparationStrip.h"
#include "nq/ui/arrange/RangeSelection.h"
#include "nq/ui/arrange/SignatureTrack.h"
#include "nq/ui/arrange/TimeRuler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace nq::te
{
class AudioTrack;
class FolderTrack;
class Track;
} // namespace nq::te

namespace nq::ui
{
class ArrangeDrops;
class TrackHeader;
class TrackLane;
class AutomationHeader;
class AutomationLane;
class FolderHeader;
class FolderLane;

/** The arrangement: the time line of track rows in the middle of the main window. From the top:
    the overview bar (when shown), the time ruler, the signature and marker tracks, the scrolling
    rows (a folder row per folder, a track row per track with its automation rows below it) and
    the horizontal scroll bar. It owns its rows and rebuilds them whenever the track structure
    changes, keeps the arrangement's selections and tells its owner what to do through the `on...`
    callbacks. Parts with a role of their own: the zoom arithmetic (`ArrangeZoom`), the clip
    selection (`ClipSelection`) and dropping files (`ArrangeDrops`). Message thread only. */
class ArrangeView
    : public juce::Component
    , public juce::FileDragAndDropTarget
    , public juce::DragAndDropTarget
    , private services::TrackService::Listener
    , private services::AutomationService::Listener
    , private services::TimelineService::Listener
    , private juce::ScrollBar::Listener
    , private juce::Timer
{
public:
    /** What to do with the range selection; the range menu's item ids are these + 1. */
    enum class RangeAction : std::int32_t
    {
        deleteLeavingGap = 0,
        removeClosingGap = 1,
        insertSilence = 2, // of the range's length, at its start
        splitAtBoundaries = 3,
        loopRange = 4, // set the loop to the range and switch looping on
        clearSelection = 5
    };

    /** How a MIDI import treats a file tempo that differs from the project's. */
    enum class MidiTempo : std::int32_t
    {
        Ask = 0, // ask through the tempo-question callback; without one, keep the project's tempo
        UseFileTempo = 1, // apply the file's tempo at the drop time, then import
        KeepProjectTempo = 2
    };

    /** The services the arrangement works with, filled by the main window from its own. */
    struct Services
    {
        services::TrackService& trackService;
        services::ClipService& clipService;
        services::MidiClipService& midiClipService;
        services::TransportService& transportService;
        services::TimelineService& timelineService;
        services::WaveformService& waveformService;
        services::MixerService& mixerService;
        services::AutomationService& automationService;
        services::SignatureService& signatureService;
        services::MarkerService& markerService;
    };

    explicit ArrangeView (Services);
    ~ArrangeView() override;

    //==============================================================================
    // Callbacks to the owner; an empty one is skipped.
    std::function<void (te::AudioTrack*)> onTrackSelected;
    std::function<void (const juce::String& clipId)> onOpenMidiClip;
    std::function<void (te::AudioTrack&, const juce::String& clipId)> onOpenAudioClip;
    std::function<void (te::AudioTrack&)> onOpenInstrument;
    std::function<void (te::AudioTrack&, BakeAction)> onBake;
    std::function<void()> onClipSelectionChanged;
    std::function<void (const juce::String& message)> onError;
    /** What an import made of its files that the user should know (a file cut short, channels mixed down). */
    std::function<void (const juce::String& message)> onNotice;
    std::function<void (const juce::String& fileName, double bpm, std::function<void (bool useFileTempo)> reply)>
        onAskMidiTempo;
    std::function<te::AudioTrack*(const juce::String& trackName)> onCreateInstrumentTrack;

    //==============================================================================
    // Settings, rows and selection of tracks.
    void setTool (Tool);
    void setGridResolution (services::GridResolution);
    void setSnapEnabled (bool);

    void setTrackHeight (int);
    int getTrackHeight() const noexcept { return trackHeight; }

    te::AudioTrack* getSelectedTrack() const noexcept { return selectedTrack; }
    void selectTrack (te::AudioTrack*);

    //==============================================================================
    // The range selection and the actions on it and on the selected clips.
    const std::optional<RangeSelection>& getRangeSelection() const noexcept { return rangeSelection; }
    juce::StringArray getSelectedClipIds() const;
    void performRangeAction (RangeAction);
    bool canPerformClipAction (ClipAction) const;
    void performClipAction (ClipAction);
    void selectAllClips();
    /** Negative: earlier, by one grid step but never before 0; otherwise later. */
    void nudgeSelectedClips (int direction);

    //==============================================================================
    // Dropping and importing files (done by the view's `ArrangeDrops`).
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void importFilesAtPlayhead (const juce::StringArray& paths);

    //==============================================================================
    // Zoom, scrolling and the overview.
    TimeMapping getTimeMapping() const noexcept { return settings.mapping; }
    std::pair<double, double> getVisibleRange() const;
    void zoomAt (double anchorSeconds, bool zoomIn);
    void zoomStep (bool zoomIn);
    void showTimeRange (double start, double end);
    void zoomToProject();
    /** False when there was nothing to show (the view is left as it was). */
    bool zoomToSelection();

    void setOverviewShown (bool);
    bool isOverviewShown() const { return overviewBar.isVisible(); }

    //==============================================================================
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** The 30 Hz tick: recording preview, meters, play cursor. Public so that a test or a
        benchmark can run one step without waiting. */
    void timerCallback() override;

private:
    // The parts with a role of their own work on the rows, the selections and the layout the
    // view keeps; the tests read them through their probe.
    friend class ArrangeDrops;
    friend struct ArrangeOverlays;
    friend class ArrangeViewProbe;

    //==============================================================================
    // Rows.
    struct AutomationRow
    {
        std::unique_ptr<AutomationHeader> header;
        std::unique_ptr<AutomationLane> lane;
    };

    struct TrackRow
    {
        TrackRow();
        TrackRow (TrackRow&&) noexcept;
        TrackRow& operator= (TrackRow&&) noexcept;
        ~TrackRow();

        te::AudioTrack* track = nullptr;
        std::unique_ptr<TrackHeader> header;
        std::unique_ptr<TrackLane> lane;
        std::vector<AutomationRow> automationRows; // in lane order
        bool automationShown = false;
        int depth = 0; // folder nesting, 0 at the top level
    };

    struct FolderRow
    {
        FolderRow();
        FolderRow (FolderRow&&) noexcept;
        FolderRow& operator= (FolderRow&&) noexcept;
        ~FolderRow();

        te::FolderTrack* folder = nullptr;
        std::unique_ptr<FolderHeader> header;
        std::unique_ptr<FolderLane> lane;
        int depth = 0;
    };

    /** One entry of the display order: a folder row or a track row, by index into its list. */
    struct RowSlot
    {
        bool isFolder = false;
        int index = 0;
    };

    /** The rubber band being dragged in a lane, in view coordinates. */
    struct Marquee
    {
        juce::Point<int> start;
        juce::Point<int> current;
        bool rangeMode = false; // builds the range selection instead of a clip selection
    };

    /** Where a dragged track or folder header would land. */
    struct ReorderTarget
    {
        te::Track* beforeTrack = nullptr; // null without a folder: after the last row
        te::FolderTrack* intoFolder = nullptr;
        int lineY = 0; // view y of the insertion line
        juce::Rectangle<int> folderArea; // view coordinates, drawn when going into a folder
    };

    /** The hover indication of a drag over the view. */
    struct DropPreview
    {
        int rowIndex = -1; // into the track rows; -1 when new tracks would be made
        double seconds = 0.0;
        juce::String label; // empty: the default text chosen when painting
    };

    static constexpr int headerWidth = 220;
    static constexpr int indentPerDepth = 14;
    static constexpr int folderRowHeight = 34;
    static constexpr int automationRowHeight = 60;
    static constexpr int defaultTrackHeight = 72;
    static constexpr int minTrackHeight = 56;
    static constexpr int maxTrackHeight = 160;
    static constexpr int overviewHeight = 30;
    static constexpr int rulerHeight = 24;
    static constexpr int signatureTrackHeight = 54;
    static constexpr int markerTrackHeight = 20;
    static constexpr int scrollBarHeight = 12;

    const LaneSettings& getSettings() const noexcept { return settings; }
    const std::vector<TrackRow>& getTrackRows() const noexcept { return trackRows; }
    const std::vector<FolderRow>& getFolderRows() const noexcept { return folderRows; }
    const std::vector<RowSlot>& getRowOrder() const noexcept { return rowOrder; }
    const std::optional<Marquee>& getMarquee() const noexcept { return marquee; }
    const std::optional<ReorderTarget>& getReorderIndicator() const noexcept { return reorderIndicator; }
    const std::optional<DropPreview>& getDropPreview() const noexcept;

    //==============================================================================
    // Operations the rows' callbacks and the view's parts call.
    void setAutomationShown (te::AudioTrack&, bool shown);
    /** The tracks the rows show, in row order (the folder entries left out). */
    juce::Array<te::AudioTrack*> displayedTracks() const;
    /** The time under a view x: never before 0, snapped when asked and snapping is on. */
    double secondsAtLocalX (int x, bool snap) const;
    int getLaneWidth() const noexcept;
    double getTimelineLengthSeconds() const;
    void importFiles (const juce::StringArray& paths, int x, int y, MidiTempo);
    /** Logs the failure with the arrangement's prefix, then shows it through `onError`. */
    void reportError (const core::Error&);
    /** Logs the notice with the import's prefix, then shows it through `onNotice`. */
    void reportNotice (const juce::String& message);

    //==============================================================================
    // Clip selection, rubber band, clip moves and track reordering.
    void selectClip (const juce::String& clipId, juce::ModifierKeys);
    void clearClipSelection();
    void pruneClipSelection();
    void pushClipSelectionToRows();

    void marqueeStarted (juce::Point<int> screenPoint);
    void marqueeMoved (juce::Point<int> screenPoint, juce::ModifierKeys);
    void marqueeEnded (juce::Point<int> screenPoint, juce::ModifierKeys);
    void showRangeMenu (juce::Point<int> screenPoint);

    /** The hover of a clip drag from the track row `sourceRow`. */
    void showMovePreview (double newStart, int screenY, int sourceRow);
    void moveClips (const juce::String& clipId, double timeOffset, int screenY, int sourceRow);

    ReorderTarget reorderTargetAt (int screenY) const;
    void reorderTrack (te::Track&, const ReorderTarget&);

    //==============================================================================
    // Lookups and upkeep of the rows, the scroll bar and the overview.
    /** The track row whose lane and shown automation rows hold the screen y, or -1. */
    int rowIndexAtScreenY (int screenY) const;
    /** The tracks whose lanes overlap the span between two view y values, in row order. */
    juce::Array<te::AudioTrack*> tracksBetween (int y1, int y2) const;
    /** The latest clip end of the project, 0 without clips. */
    double getContentEndSeconds() const;
    void updateOverviewContent();
    void updateScrollBar();
    void applySettings();

    void tracksChanged() override;
    void contentChanged() override;
    void automationChanged() override;
    void timelineChanged() override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    void rebuildRows();
    void rebuildRowsNow();
    /** The displayed tracks that were not in the project at the last rebuild, in row order;
        remembers the present ones for the next. */
    juce::Array<te::AudioTrack*> takeAddedTracks (const juce::Array<te::AudioTrack*>& displayed);
    void addTrackRow (te::AudioTrack&, int depth);
    void addFolderRow (te::FolderTrack&, int depth);
    void wireTrackRow (TrackRow&, int rowIndex);
    void layoutRows();
    void layoutRowsNow();
    int trackRowHeight (const TrackRow&) const;
    /** The lane's bounds and, when shown, its automation rows', in rowsContainer coordinates. */
    juce::Rectangle<int> trackRowExtent (const TrackRow&) const;
    /** Runs a change that moves many row components with the rows hidden when nothing in them
        holds the keyboard focus or a mouse drag: the framework asks the X server whether the
        window is minimised on every move of a showing component, so thousands of clip views
        moving at once would each wait for a reply. */
    void updateRowsQuietly (const std::function<void()>& change);
    void showReorderHover (int screenY);
    void dropReorder (te::Track&, int screenY);
    void afterSelectionChange();
    /** The clips of every audio track of the project. */
    juce::Array<services::ClipInfo> allClips() const;
    /** Takes a mapping from `ArrangeZoom` and hands it to every row. */
    void setMapping (TimeMapping);
    void repaintPlayheadStrip (int laneX);

    services::TrackService& trackService;
    services::ClipService& clipService;
    services::MidiClipService& midiClipService;
    services::TransportService& transportService;
    services::TimelineService& timelineService;
    services::WaveformService& waveformService;
    services::MixerService& mixerService;
    services::AutomationService& automationService;
    services::SignatureService& signatureService;

    std::set<te::AudioTrack*> automationShownTracks;
    te::AudioTrack* selectedTrack = nullptr;
    std::set<juce::String> knownTrackIds; // every track of the project at the last rebuild
    ClipSelection clipSelection;
    LaneSettings settings;

    OverviewBar overviewBar;
    TimeRuler ruler;
    SignatureTrack signatureTrack;
    MarkerTrack markerTrack;
    /** Sends every wheel event over the rows to the view, which decides between zooming,
        scrolling the time and scrolling the rows. */
    struct RowsViewport : juce::Viewport
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    };

    RowsViewport viewport;
    juce::Component rowsContainer;
    juce::ScrollBar horizontalScrollBar { false };
    /** Also holds the hover indication of a drag over the view. */
    std::unique_ptr<ArrangeDrops> drops;
    /** Long audio being made ready for playback, over the foot of the rows. */
    PlaybackPreparationStrip preparation { [this] { return clipService.getPlaybackPreparation(); },
                                           [this] { clipService.cancelPlaybackPreparation(); } };

    std::vector<TrackRow> trackRows;
    std::vector<FolderRow> folderRows;
    std::vector<RowSlot> rowOrder;

    int lastPlayheadX = -1;
    std::optional<ReorderTarget> reorderIndicator;
    std::optional<Marquee> marquee;
    std::optional<RangeSelection> rangeSelection;
    int trackHeight = defaultTrackHeight;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ArrangeView)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangeView)
};
} // namespace nq::ui
