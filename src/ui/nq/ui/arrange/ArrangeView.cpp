/*
 * Holds the arrangement together: it owns the ruler, the timeline tracks, the scrolling rows and
 * the drop handling, and listens to the track, timeline and automation services. Their
 * notifications flow in one direction: a service changes, a callback here decides between
 * repainting, refreshing and rebuilding the rows, and the child components follow. Row index i
 * means the same track in trackRows and displayedTracks, which several methods rely on. File drops
 * are passed on to ArrangeDrops, which calls back into this view for tracks, selection and
 * messages.
 */
#include "nq/ui/arrange/ArrangeView.h"

#include "nq/ui/arrange/ArrangeDrops.h"

#include "nq/services/mixing/AutomationService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/lanes/AutomationHeader.h"
#include "nq/ui/lanes/AutomationLane.h"
#include "nq/ui/lanes/FolderHeader.h"
#include "nq/ui/lanes/TrackHeader.h"
#include "nq/ui/lanes/TrackLane.h"

#include <algorithm>

namespace nq::ui
{
// Defaulted in this file, where the header and lane classes are included in full. The moves are
// spelled out because a declared destructor suppresses the implicit ones; rows can be moved but
// not copied.
ArrangeView::TrackRow::TrackRow() = default;
ArrangeView::TrackRow::TrackRow (TrackRow&&) noexcept = default;
ArrangeView::TrackRow& ArrangeView::TrackRow::operator= (TrackRow&&) noexcept = default;
ArrangeView::TrackRow::~TrackRow() = default;

ArrangeView::FolderRow::FolderRow() = default;
ArrangeView::FolderRow::FolderRow (FolderRow&&) noexcept = default;
ArrangeView::FolderRow& ArrangeView::FolderRow::operator= (FolderRow&&) noexcept = default;
ArrangeView::FolderRow::~FolderRow() = default;

// `drops` receives the view while it is still under construction, so the ArrangeDrops constructor
// must not call into it.
ArrangeView::ArrangeView (Services services)
    : trackService (services.trackService), clipService (services.clipService),
      midiClipService (services.midiClipService), transportService (services.transportService),
      timelineService (services.timelineService), waveformService (services.waveformService),
      mixerService (services.mixerService), automationService (services.automationService),
      signatureService (services.signatureService), ruler (services.transportService, services.timelineService),
      signatureTrack (services.signatureService, services.timelineService),
      markerTrack (services.markerService, services.transportService, services.timelineService),
      drops (std::make_unique<ArrangeDrops> (*this, services, rowsContainer))
{
    settings.mapping.pixelsPerSecond = 20.0;

    // false: the container is a member of the view, and the viewport must not delete it.
    viewport.setViewedComponent (&rowsContainer, false);
    // The viewport scrolls vertically only. Horizontal movement changes the time mapping and has
    // its own scroll bar.
    viewport.setScrollBarsShown (true, false);
    horizontalScrollBar.setAutoHide (false);
    horizontalScrollBar.addListener (this);

    // Added hidden, and resized gives it space only while it is visible.
    addChildComponent (overviewBar);
    overviewBar.onVisibleRangeChanged = [this] (double start, double end) { showTimeRange (start, end); };
    // Looks at onError when the message arrives, so the handler can be set after construction.
    markerTrack.onError = [this] (const juce::String& message)
    {
        if (onError)
            onError (message);
    };

    addAndMakeVisible (ruler);
    addAndMakeVisible (signatureTrack);
    addAndMakeVisible (markerTrack);
    addAndMakeVisible (viewport);
    addAndMakeVisible (horizontalScrollBar);
    addChildComponent (preparation);

    trackService.addListener (*this);
    timelineService.addListener (*this);
    automationService.addListener (*this);

    // The listeners report later changes only, so the rows for the tracks already there are built
    // by hand.
    rebuildRows();
    startTimerHz (30);
}

ArrangeView::~ArrangeView()
{
    // The timer and the listeners go first, so that no callback reaches rows that are being
    // destroyed.
    stopTimer();
    horizontalScrollBar.removeListener (this);
    automationService.removeListener (*this);
    timelineService.removeListener (*this);
    trackService.removeListener (*this);

    // Destroys the rows explicitly, while the view's other members are still alive.
    rowOrder.clear();
    trackRows.clear();
    folderRows.clear();
}

//==============================================================================
void ArrangeView::setTool (Tool tool)
{
    settings.tool = tool;

    // A range selection belongs to the range tool and is dropped on a change to another tool.
    if (tool != Tool::range)
        rangeSelection.reset();

    applySettings();
}

void ArrangeView::setGridResolution (services::GridResolution grid)
{
    settings.grid = grid;
    applySettings();
}

void ArrangeView::setSnapEnabled (bool shouldSnap)
{
    settings.snapEnabled = shouldSnap;
    applySettings();
}

void ArrangeView::setTrackHeight (int height)
{
    // Callers may pass any height, for example from zooming; it is pulled into the allowed limits
    // here.
    trackHeight = std::clamp (height, minTrackHeight, maxTrackHeight);
    layoutRows();
}

// Null clears the selection in all headers. The callback runs even when the track was already
// selected, so handlers must cope with repeats.
void ArrangeView::selectTrack (te::AudioTrack* track)
{
    selectedTrack = track;

    for (auto& row : trackRows)
        row.header->setSelected (track != nullptr && row.track == track);

    if (onTrackSelected)
        onTrackSelected (track);
}

void ArrangeView::setAutomationShown (te::AudioTrack& track, bool shown)
{
    if (shown)
    {
        // Recorded before a lane is added, because the rebuild that follows has to find the track
        // in this set.
        automationShownTracks.insert (&track);

        // The notification of the new lane rebuilds the rows with it shown.
        if (automationService.getNumLanes (track) == 0)
        {
            automationService.addLane (track, {});
            return;
        }
    }
    else
    {
        // Only the display is switched off; the automation lanes themselves stay.
        automationShownTracks.erase (&track);
    }

    // With lanes already present no rebuild is needed: the existing row is switched in place and
    // then laid out again.
    for (auto& row : trackRows)
    {
        if (row.track != &track)
            continue;

        row.automationShown = shown;
        row.header->setAutomationShown (shown);

        for (auto& automation : row.automationRows)
        {
            automation.header->setVisible (shown);
            automation.lane->setVisible (shown);
            // Brings the lane up to date with the current zoom, grid and tool when it is switched.
            automation.lane->setSettings (settings);
            automation.lane->refresh();
        }
    }

    layoutRows();
}

//==============================================================================
juce::Array<te::AudioTrack*> ArrangeView::displayedTracks() const
{
    // Entries without a track are left out, so that the result lines up with trackRows by index.
    juce::Array<te::AudioTrack*> tracks;

    for (const auto& entry : trackService.getTrackList())
        if (entry.track != nullptr)
            tracks.add (entry.track);

    return tracks;
}

double ArrangeView::secondsAtLocalX (int x, bool snap) const
{
    // x is in view coordinates, header column included; positions left of the lanes end up at 0 or
    // at an earlier visible time.
    auto seconds = settings.mapping.xToSeconds ((double)(x - headerWidth));

    if (!(seconds > 0.0))
        seconds = 0.0;

    // Needs both the caller's wish and the user's setting; `snap` cannot force snapping on.
    if (snap && settings.snapEnabled)
        seconds = timelineService.snapSeconds (seconds, settings.grid);

    return seconds;
}

juce::Rectangle<int> ArrangeView::trackRowExtent (const TrackRow& row) const
{
    // In the container's coordinates. Two open automation rows add twice automationRowHeight to
    // the lane's own height.
    auto extent = row.lane->getBounds();

    if (row.automationShown)
        extent.setHeight (extent.getHeight() + automationRowHeight * (int)row.automationRows.size());

    return extent;
}

int ArrangeView::rowIndexAtScreenY (int screenY) const
{
    for (size_t i = 0; i < trackRows.size(); ++i)
    {
        const auto extent = trackRowExtent (trackRows[i]);
        // Compares on the screen, so scrolling is already accounted for.
        const int top = rowsContainer.localPointToGlobal (extent.getPosition()).y;

        // The lower edge is excluded, so neighbours never both match: a row at 100 with height 50
        // covers 100 to 149.
        if (screenY >= top && screenY < top + extent.getHeight())
            return (int)i;
    }

    return -1;
}

juce::Array<te::AudioTrack*> ArrangeView::tracksBetween (int y1, int y2) const
{
    // The two positions may come in either order, as from a drag upwards.
    const int low = std::min (y1, y2);
    const int high = std::max (y1, y2);
    juce::Array<te::AudioTrack*> tracks;

    for (const auto& row : trackRows)
    {
        const auto lane = getLocalArea (&rowsContainer, row.lane->getBounds());

        // A lane counts as soon as it is touched. One from 100 to 150 matches a span ending at
        // 100, but not one starting at 150. Automation rows are not part of the test.
        if (lane.getY() <= high && lane.getBottom() > low)
            tracks.add (row.track);
    }

    return tracks;
}

juce::Array<services::ClipInfo> ArrangeView::allClips() const
{
    juce::Array<services::ClipInfo> clips;

    // Asks for the audio tracks directly instead of going through the displayed rows.
    for (auto* track : trackService.getAudioTracks())
        clips.addArray (trackService.getClips (*track));

    return clips;
}

double ArrangeView::getContentEndSeconds() const
{
    // Stays 0 when there are no clips.
    double end = 0.0;

    for (const auto& clip : allClips())
        end = std::max (end, clip.start + clip.length);

    return end;
}

// At least 1, even before the view has a size, so it can be used as a divisor.
int ArrangeView::getLaneWidth() const noexcept { return std::max (getWidth() - headerWidth, 1); }

//==============================================================================
void ArrangeView::resized()
{
    const int w = getWidth();
    // The width of the header column, despite the name, limited to the view in case that is
    // narrower.
    const int h = std::min (w, headerWidth);
    auto area = getLocalBounds();

    // Each call cuts a strip off `area`, so the order of the calls is the order on screen and the
    // viewport gets what remains.
    auto takeTop = [&area] (int height) { return area.removeFromTop (std::min (height, area.getHeight())); };

    if (overviewBar.isVisible())
        overviewBar.setBounds (takeTop (overviewHeight).withTrimmedLeft (h));

    ruler.setBounds (takeTop (rulerHeight).withTrimmedLeft (h));
    // Uses the full width, header column included, unlike the ruler.
    signatureTrack.setBounds (takeTop (signatureTrackHeight));
    markerTrack.setBounds (takeTop (markerTrackHeight));
    horizontalScrollBar.setBounds (
        area.removeFromBottom (std::min (scrollBarHeight, area.getHeight())).withTrimmedLeft (h));
    viewport.setBounds (area);
    // Lies over the bottom of the viewport instead of taking room from it, so the rows do not
    // shift when it appears.
    preparation.setBounds (
        area.withTop (area.getBottom() - std::min (PlaybackPreparationStrip::preferredHeight, area.getHeight()))
            .withTrimmedLeft (h));

    // Rows are placed first; the settings then go out to lanes that have their new size.
    layoutRows();
    applySettings();
}

//==============================================================================
void ArrangeView::tracksChanged() { rebuildRows(); }

// For changes inside tracks: the existing rows are refreshed and kept, while tracksChanged builds
// them anew.
void ArrangeView::contentChanged()
{
    for (auto& row : trackRows)
    {
        row.header->refresh();
        row.lane->refresh();
    }

    for (auto& row : folderRows)
    {
        row.header->refresh();
        row.lane->refresh();
    }

    // Sent again although the selection is the same, so that whoever shows the track picks up its
    // new content.
    if (onTrackSelected)
        onTrackSelected (selectedTrack);

    // Clips may have gone, so the selection is cleaned before the overview and scroll bar are
    // updated.
    pruneClipSelection();
    layoutRows();
    updateOverviewContent();
    updateScrollBar();
}

void ArrangeView::automationChanged()
{
    const auto tracks = displayedTracks();

    for (size_t i = 0; i < trackRows.size() && (int)i < tracks.size(); ++i)
    {
        auto& track = *tracks[(int)i];
        const int lanes = automationService.getNumLanes (track);

        // Only a different number of lanes calls for new rows.
        if ((int)trackRows[i].automationRows.size() != lanes)
        {
            // Once its last lane is gone the track is forgotten here; otherwise the next lane
            // added would open its automation unasked.
            if (lanes == 0)
                automationShownTracks.erase (&track);

            rebuildRows();
            // The rebuild replaces the rows this loop walks over and covers all tracks, so the
            // loop must end here.
            return;
        }
    }
}

void ArrangeView::timelineChanged()
{
    // The ruler paints the loop range and grid straight from the timeline service, so a repaint is
    // enough.
    ruler.repaint();

    for (auto& row : trackRows)
        row.lane->repaint();
}

//==============================================================================
void ArrangeView::reportError (const core::Error& error)
{
    // Error messages are UTF-8 in a std::string; a plain conversion would garble accented letters.
    const auto message = juce::String::fromUTF8 (error.message.c_str());
    juce::Logger::writeToLog ("Clip-Aktion fehlgeschlagen: " + message);

    if (onError)
        onError (message);
}

void ArrangeView::reportNotice (const juce::String& message)
{
    juce::Logger::writeToLog ("Import-Hinweis: " + message);
    if (onNotice)
        onNotice (message);
}
//==============================================================================

bool ArrangeView::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One usable file is enough to accept the drag; importFiles skips the others.
    return std::any_of (files.begin(), files.end(),
                        [] (const juce::String& path) { return ArrangeDrops::isImportableFile (path); });
}

void ArrangeView::fileDragEnter (const juce::StringArray& files, int x, int y) { drops->hoverFiles (files, x, y); }
void ArrangeView::fileDragMove (const juce::StringArray& files, int x, int y) { drops->hoverFiles (files, x, y); }
void ArrangeView::fileDragExit (const juce::StringArray&) { drops->setPreview (std::nullopt); }

void ArrangeView::filesDropped (const juce::StringArray& files, int x, int y)
{
    // Cleared first, because the import may ask about the tempo, and the indication would stay on
    // screen meanwhile.
    drops->setPreview (std::nullopt);
    importFiles (files, x, y, MidiTempo::Ask);
}

bool ArrangeView::isInterestedInDragSource (const SourceDetails& details)
{
    // A drag from elsewhere yields an empty list, in which nothing is importable, and is refused.
    return isInterestedInFileDrag (ArrangeDrops::filesFromDragDescription (details.description));
}

void ArrangeView::itemDragEnter (const SourceDetails& details) { itemDragMove (details); }
void ArrangeView::itemDragMove (const SourceDetails& details)
{
    drops->hoverItem (details.localPosition.x, details.localPosition.y);
}
void ArrangeView::itemDragExit (const SourceDetails&) { drops->setPreview (std::nullopt); }

void ArrangeView::itemDropped (const SourceDetails& details)
{
    drops->setPreview (std::nullopt);
    importFiles (ArrangeDrops::filesFromDragDescription (details.description), details.localPosition.x,
                 details.localPosition.y, MidiTempo::Ask);
}

void ArrangeView::importFiles (const juce::StringArray& paths, int x, int y, MidiTempo tempoMode)
{
    // Also the way back in after the tempo question: ArrangeDrops calls this with the chosen mode.
    drops->importFiles (paths, x, y, tempoMode);
}

void ArrangeView::importFilesAtPlayhead (const juce::StringArray& paths)
{
    drops->importFilesAtPlayhead (paths, viewport.getBottom() + 1);
}

const std::optional<ArrangeView::DropPreview>& ArrangeView::getDropPreview() const noexcept
{
    return drops->getPreview();
}
} // namespace nq::ui
