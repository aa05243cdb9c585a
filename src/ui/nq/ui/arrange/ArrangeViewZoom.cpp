/*
 * Controls which stretch of time the arrange view shows and keeps its parts in step with it.
 * Wheel, scroll bar and zoom commands each work out a new mapping between seconds and pixels and
 * pass it to setMapping. From there applySettings hands it to the ruler, the signature and marker
 * tracks, the lanes and the scroll bars. Apart from that, a timer callback refreshes recording
 * previews, meters and the playhead.
 */
#include "nq/ui/arrange/ArrangeView.h"

#include "nq/ui/arrange/ArrangeDrops.h"
#include "nq/ui/arrange/ArrangeOverlays.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/services/clips/ClipService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/ui/lanes/AutomationLane.h"
#include "nq/ui/lanes/FolderHeader.h"
#include "nq/ui/lanes/TrackHeader.h"
#include "nq/ui/lanes/TrackLane.h"

#include <algorithm>
#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

void ArrangeView::RowsViewport::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (auto* view = findParentComponentOfClass<ArrangeView>())
        view->mouseWheelMove (e.getEventRelativeTo (view), wheel);
}

//==============================================================================
void ArrangeView::applySettings()
{
    ruler.setTimeMapping (settings.mapping);
    signatureTrack.setSettings (settings);
    markerTrack.setSettings (settings);
    ruler.setGridResolution (settings.grid);
    ruler.setSnapEnabled (settings.snapEnabled);

    // Batched, because this runs on each zoom or scroll step and touches all the lanes, including
    // folded automation lanes.
    updateRowsQuietly (
        [this]
        {
            for (auto& row : trackRows)
            {
                row.lane->setSettings (settings);

                for (auto& automation : row.automationRows)
                    automation.lane->setSettings (settings);
            }

            for (auto& row : folderRows)
                row.lane->setMapping (settings.mapping);
        });

    updateScrollBar();
    repaint();
}

std::pair<double, double> ArrangeView::getVisibleRange() const
{
    return ArrangeZoom::visibleRange (settings.mapping, getLaneWidth());
}

double ArrangeView::getTimelineLengthSeconds() const
{
    // Leaves 30 s after the playhead and the content, with 60 s as the minimum. Content ending at
    // 100 s with the playhead at 10 s gives 130 s.
    return std::max ({ transportService.getPositionSeconds() + 30.0, getContentEndSeconds() + 30.0, 60.0 });
}

void ArrangeView::setMapping (TimeMapping mapping)
{
    settings.mapping = mapping;
    applySettings();
}

void ArrangeView::zoomAt (double anchor, bool zoomIn)
{
    setMapping (ArrangeZoom::zoomedAt (settings.mapping, anchor, zoomIn));
}

void ArrangeView::zoomStep (bool zoomIn)
{
    const auto [start, end] = getVisibleRange();
    const auto position = transportService.getPositionSeconds();
    // Zooms around the playhead if it is in view, otherwise around the middle. With 10 to 20 s
    // visible, a playhead at 12 s is the anchor; one at 40 s is not, and 15 s is used.
    zoomAt (position >= start && position <= end ? position : (start + end) / 2.0, zoomIn);
}

void ArrangeView::showTimeRange (double start, double end)
{
    setMapping (ArrangeZoom::showing (start, end, getLaneWidth()));
}

void ArrangeView::zoomToProject()
{
    auto end = getContentEndSeconds();

    // An empty project shows 16 bars: with bars of 2 s that is 32 s, or 32.64 s with the 2 percent
    // margin.
    if (end <= 0.0)
        end = 16.0 * timelineService.barLengthSeconds (0.0);

    showTimeRange (0.0, end * 1.02);
}

// A time range goes before selected clips. Returns false, leaving the zoom alone, when neither
// gives a span longer than zero.
bool ArrangeView::zoomToSelection()
{
    auto showPadded = [this] (double start, double end)
    {
        // A margin of 5 percent on each side: 10 to 20 s is shown as 9.5 to 20.5 s.
        const auto pad = (end - start) * 0.05;
        showTimeRange (start - pad, end + pad);
    };

    if (rangeSelection.has_value() && rangeSelection->endSeconds > rangeSelection->startSeconds)
    {
        showPadded (rangeSelection->startSeconds, rangeSelection->endSeconds);
        return true;
    }

    // These start values are the wrong way round on purpose: with no selected clip found, earliest
    // stays above latest and the test below fails.
    auto earliest = std::numeric_limits<double>::max();
    auto latest = std::numeric_limits<double>::lowest();

    for (const auto& clip : allClips())
    {
        if (!clipSelection.contains (clip.id))
            continue;

        earliest = std::min (earliest, clip.start);
        latest = std::max (latest, clip.start + clip.length);
    }

    if (!(earliest < latest))
        return false;

    showPadded (earliest, latest);
    return true;
}

//==============================================================================
void ArrangeView::setOverviewShown (bool shown)
{
    // Visibility has to be set first, because updateOverviewContent does nothing for a hidden bar.
    overviewBar.setVisible (shown);
    updateOverviewContent();
    resized();
}

void ArrangeView::updateOverviewContent()
{
    if (!overviewBar.isVisible())
        return;

    std::vector<OverviewBar::Row> rows;

    for (auto* track : displayedTracks())
    {
        OverviewBar::Row row;
        row.colour = trackService.getTrackInfo (*track).colour;

        for (const auto& clip : trackService.getClips (*track))
            row.clips.push_back ({ clip.start, clip.length });

        rows.push_back (std::move (row));
    }

    // The bar covers at least the visible end: content up to 100 s with a view ending at 80 s
    // gives 110 s, and a view ending at 150 s gives 150 s.
    overviewBar.setContent (std::move (rows), std::max (getVisibleRange().second, 1.1 * getContentEndSeconds()));
}

void ArrangeView::updateScrollBar()
{
    const auto start = settings.mapping.startSeconds;
    const auto visible = settings.mapping.secondsForPixels (getLaneWidth());

    if (overviewBar.isVisible())
    {
        // The view has moved past the end of the overview, so its total is extended before the
        // visible range is set.
        if (start + visible > overviewBar.getTotalSeconds())
            updateOverviewContent();

        overviewBar.setVisibleRange (start, start + visible);
    }

    // One view width is added to the limit so that the end of the timeline can be scrolled to the
    // left edge. Notifications are off, since scrollBarMoved would otherwise call back into
    // setMapping.
    horizontalScrollBar.setRangeLimits (0.0, getTimelineLengthSeconds() + visible, juce::dontSendNotification);
    horizontalScrollBar.setCurrentRange (start, visible, juce::dontSendNotification);
}

void ArrangeView::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    // Differences of up to a microsecond count as no movement, which avoids pointless updates.
    if (bar != &horizontalScrollBar || std::abs (newRangeStart - settings.mapping.startSeconds) <= 1.0e-6)
        return;

    setMapping (ArrangeZoom::limited (settings.mapping.pixelsPerSecond, newRangeStart));
}

void ArrangeView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Devices that scroll sideways report deltaX alone, so it stands in when deltaY is zero.
    const auto amount = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    const auto& mapping = settings.mapping;

    if (e.mods.isCtrlDown())
    {
        // Zooms around the time under the mouse; lanes begin at headerWidth, so it is subtracted
        // to get the position within the lane.
        setMapping (ArrangeZoom::wheelZoomedAt (mapping, (double)(e.x - headerWidth), amount > 0.0f));
        return;
    }

    if (!e.mods.isShiftDown() && wheel.deltaX == 0.0f)
    {
        // Plain vertical scrolling goes back to the viewport. This call scrolls it directly and
        // does not go through its mouseWheelMove, so the event does not circle.
        viewport.useMouseWheelMoveIfNeeded (e.getEventRelativeTo (&viewport), wheel);
        return;
    }

    setMapping (ArrangeZoom::scrolled (mapping, amount, getLaneWidth()));
}

//==============================================================================
void ArrangeView::repaintPlayheadStrip (int laneX) { repaint (laneX + headerWidth - 2, 0, 5, getHeight()); }

void ArrangeView::timerCallback()
{
    if (transportService.isRecording())
    {
        const auto tracks = displayedTracks();
        const std::pair<double, double> span { transportService.getRecordStartSeconds(),
                                               transportService.getPositionSeconds() };

        // Relies on trackRows and displayedTracks having the same order. The size check covers a
        // row without a matching track, which gets no preview.
        for (size_t j = 0; j < trackRows.size(); ++j)
        {
            const bool armed = (int)j < tracks.size() && trackService.isArmed (*tracks[(int)j]);
            trackRows[j].lane->setRecordingPreview (armed ? std::optional (span) : std::nullopt);
        }
    }
    else
    {
        // Takes the previews away on the first tick after recording stops.
        for (auto& row : trackRows)
            row.lane->setRecordingPreview (std::nullopt);
    }

    if (isShowing())
        for (auto& row : trackRows)
            row.header->updateMeter();

    const auto& mapping = settings.mapping;
    const int x = mapping.secondsToX (transportService.getPositionSeconds());

    // Repaints only when the playhead reaches another pixel. The old strip is repainted to erase
    // the line and the new one to draw it; each covers two pixels either side of it.
    if (x != lastPlayheadX)
    {
        repaintPlayheadStrip (lastPlayheadX);
        repaintPlayheadStrip (x);
        lastPlayheadX = x;
    }
}

//==============================================================================
void ArrangeView::paint (juce::Graphics& g) { g.fillAll (theme::backgroundBase); }

void ArrangeView::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children so the overlays lie on top of the rows.
    ArrangeOverlays::paint (g, *this, rowsContainer, viewport.getBounds(), transportService.getPositionSeconds());
}
} // namespace nq::ui
