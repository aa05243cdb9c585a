/*
 * Builds, lays out and reorders the rows of the arrange view, each a header beside a lane, with a
 * track's automation rows beneath it. A rebuild destroys the old components, makes new ones in the
 * order of the service's track list, then brings the selections, layout and settings in line with
 * them. rowOrder is the display order: a slot says folder or track and gives an index into
 * folderRows or trackRows, so the three containers have to change together. Callbacks wired here
 * lead gestures on a row back to the view's selection, clip, marquee and reorder methods.
 */
#include "nq/ui/arrange/ArrangeView.h"

#include "nq/services/mixing/AutomationService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/lanes/AutomationHeader.h"
#include "nq/ui/lanes/AutomationLane.h"
#include "nq/ui/lanes/FolderHeader.h"
#include "nq/ui/lanes/TrackHeader.h"
#include "nq/ui/lanes/TrackLane.h"
#include "nq/services/tracks/TrackKinds.h"

#include <algorithm>

namespace nq::ui
{
// Runs change with the container hidden, so a batch of child updates does not repaint step by
// step. Calls may nest, as when a rebuild lays out rows: the inner call finds the container
// already hidden, leaves it alone, and the outermost call shows it again.
void ArrangeView::updateRowsQuietly (const std::function<void()>& change)
{
    // JUCE takes keyboard focus away from a component that gets hidden, so the container stays
    // visible while it or a child has focus. It also stays visible during a mouse drag, which may
    // have begun on one of its rows.
    const bool hide = rowsContainer.isVisible() && !rowsContainer.hasKeyboardFocus (true) &&
                      !juce::Desktop::getInstance().getMainMouseSource().isDragging();

    if (hide)
        rowsContainer.setVisible (false);

    change();

    if (hide)
        rowsContainer.setVisible (true);
}

void ArrangeView::rebuildRows()
{
    updateRowsQuietly ([this] { rebuildRowsNow(); });
}

void ArrangeView::rebuildRowsNow()
{
    // Lanes go before their headers, automation rows before their track's row.
    for (auto& row : trackRows)
    {
        for (auto& automation : row.automationRows)
        {
            automation.lane.reset();
            automation.header.reset();
        }

        row.lane.reset();
        row.header.reset();
    }

    for (auto& row : folderRows)
    {
        row.lane.reset();
        row.header.reset();
    }

    // Slots in rowOrder index the two vectors, so it is emptied with them.
    trackRows.clear();
    folderRows.clear();
    rowOrder.clear();

    const auto displayed = displayedTracks();

    // Erasing while iterating needs the iterator that erase returns. A track that is not displayed
    // loses its entry here, so if it is displayed again later its automation rows start out
    // folded.
    for (auto it = automationShownTracks.begin(); it != automationShownTracks.end();)
        it = displayed.contains (*it) ? std::next (it) : automationShownTracks.erase (it);

    for (const auto& entry : trackService.getTrackList())
    {
        if (entry.folder != nullptr)
            addFolderRow (*entry.folder, entry.depth);
        else if (entry.track != nullptr)
            addTrackRow (*entry.track, entry.depth);
    }

    // The range keeps its times but loses tracks that are no longer displayed; with no track left
    // it is dropped altogether. The test compares addresses and does not dereference the pointers.
    if (rangeSelection.has_value())
    {
        rangeSelection->tracks.removeIf ([&displayed] (te::AudioTrack* track) { return !displayed.contains (track); });

        if (rangeSelection->tracks.isEmpty())
            rangeSelection.reset();
    }

    // Call this once per rebuild: it also updates the known ids, so a second call would find
    // nothing new.
    const auto added = takeAddedTracks (displayed);

    // With A selected and C just added, added holds C and C gets selected. If an import added C
    // and D and already selected C, C stays. When the selection does not change, the listener is
    // still told after the rebuild.
    if (selectedTrack != nullptr && displayed.contains (selectedTrack))
    {
        // A track the user just made takes the selection, so the inspector shows it; an
        // import that already chose one of its new tracks keeps that one.
        if (!added.isEmpty() && !added.contains (selectedTrack))
            selectTrack (added.getLast());
        else if (onTrackSelected)
            onTrackSelected (selectedTrack);
    }
    else
    {
        // The selected track is gone or no longer displayed, so the last displayed one takes over,
        // or none if the view is empty.
        selectTrack (displayed.isEmpty() ? nullptr : displayed.getLast());
    }

    // The new lanes know neither the clip selection nor the zoom and tool settings, so these calls
    // have to follow the creation of the rows. Pruning also hands the remaining selection to the
    // lanes.
    pruneClipSelection();
    layoutRows();
    updateOverviewContent();
    applySettings();
}

// Returns the displayed tracks whose ids were not there at the last call. With ids 1 and 2 known
// and tracks 2 and 3 present, it returns track 3 and remembers 2 and 3. While no ids are known,
// all displayed tracks count as added.
juce::Array<te::AudioTrack*> ArrangeView::takeAddedTracks (const juce::Array<te::AudioTrack*>& displayed)
{
    // By id, not by address: a new track may be built where a deleted one lay.
    std::set<juce::String> present;
    juce::Array<te::AudioTrack*> added;

    for (auto* track : trackService.getAudioTracks())
    {
        const auto id = trackService.getTrackId (*track);
        // Recorded even if the track is not displayed, so unhiding it later does not make it count
        // as added.
        present.insert (id);

        if (knownTrackIds.count (id) == 0 && displayed.contains (track))
            added.add (track);
    }

    // Replaced rather than merged: the id of a deleted track drops out, and a track that returns
    // with that id counts as added again.
    knownTrackIds = std::move (present);
    return added;
}

void ArrangeView::addTrackRow (te::AudioTrack& track, int depth)
{
    const auto colour = trackService.getTrackInfo (track).colour;
    // Equals the position the row gets in trackRows at the end of this method. The callbacks
    // capture it, so nothing may be pushed to trackRows in between.
    const int rowIndex = (int)trackRows.size();

    TrackRow row;
    row.track = &track;
    row.depth = depth;
    row.header = std::make_unique<TrackHeader> (trackService, mixerService, track);
    row.lane = std::make_unique<TrackLane> (trackService, clipService, midiClipService, timelineService,
                                            waveformService, track, colour);
    // Numbered by track rows alone: the first track's lane is "lane0" even when a folder stands
    // above it.
    row.lane->setComponentID ("lane" + juce::String (rowIndex));
    row.automationShown = automationShownTracks.count (&track) > 0;

    auto* trackPointer = &track;
    const int lanes = automationService.getNumLanes (track);

    // Automation rows are built even when folded. They are added as invisible children and then
    // shown according to automationShown, which also decides whether layout gives them space.
    for (int index = 0; index < lanes; ++index)
    {
        AutomationRow automation;
        automation.header = std::make_unique<AutomationHeader> (automationService, track, index);
        automation.lane = std::make_unique<AutomationLane> (automationService, timelineService, track, index, colour);
        automation.header->onPressed = [this, trackPointer] { selectTrack (trackPointer); };
        automation.lane->onPressed = [this, trackPointer] { selectTrack (trackPointer); };
        rowsContainer.addChildComponent (*automation.header);
        rowsContainer.addChildComponent (*automation.lane);
        automation.header->setVisible (row.automationShown);
        automation.lane->setVisible (row.automationShown);
        row.automationRows.push_back (std::move (automation));
    }

    wireTrackRow (row, rowIndex);
    row.header->setAutomationShown (row.automationShown);
    row.header->setSelected (&track == selectedTrack);

    rowsContainer.addAndMakeVisible (*row.header);
    rowsContainer.addAndMakeVisible (*row.lane);
    rowOrder.push_back ({ false, rowIndex });
    // Moving the row is fine for the callbacks: they hold the track pointer and index, not the
    // row's address, and the components stay where they are behind their unique_ptrs.
    trackRows.push_back (std::move (row));
}

// Connects a row whose header and lane already exist. The lambdas capture the track and rowIndex
// by value, which hold until the next rebuild replaces the row. The view's own callbacks are
// tested when an event arrives, not here, so they may be set after the rows are built.
void ArrangeView::wireTrackRow (TrackRow& row, int rowIndex)
{
    auto* track = row.track;
    auto& header = *row.header;
    auto& lane = *row.lane;

    header.onSelect = [this, track] { selectTrack (track); };
    header.onAutomationToggled = [this, track] (bool shown) { setAutomationShown (*track, shown); };
    header.onOpenInstrument = [this, track]
    {
        if (onOpenInstrument)
            onOpenInstrument (*track);
    };
    header.onBake = [this, track] (BakeAction action)
    {
        if (onBake)
            onBake (*track, action);
    };
    header.onReorderHover = [this] (int screenY) { showReorderHover (screenY); };
    header.onReorderDrop = [this, track] (int screenY) { dropReorder (services::asTrack (*track), screenY); };
    header.onError = [this] (const juce::String& message)
    {
        if (onError)
            onError (message);
    };

    lane.onPressed = [this, track] { selectTrack (track); };
    lane.onOpenAudioClip = [this, track] (const juce::String& clipId)
    {
        if (onOpenAudioClip)
            onOpenAudioClip (*track, clipId);
    };
    lane.onOpenMidiClip = [this] (const juce::String& clipId)
    {
        if (onOpenMidiClip)
            onOpenMidiClip (clipId);
    };
    lane.onSelectClip = [this] (const juce::String& clipId, juce::ModifierKeys mods) { selectClip (clipId, mods); };
    lane.onClearSelection = [this] { clearClipSelection(); };
    lane.onClipAction = [this] (ClipAction action) { performClipAction (action); };
    lane.onZoomAt = [this] (double seconds, bool zoomIn) { zoomAt (seconds, zoomIn); };
    lane.onMarqueeStart = [this] (juce::Point<int> screenPoint, juce::ModifierKeys) { marqueeStarted (screenPoint); };
    lane.onMarqueeDrag = [this] (juce::Point<int> screenPoint, juce::ModifierKeys mods)
    { marqueeMoved (screenPoint, mods); };
    lane.onMarqueeEnd = [this] (juce::Point<int> screenPoint, juce::ModifierKeys mods)
    { marqueeEnded (screenPoint, mods); };
    lane.onRangeMenu = [this] (juce::Point<int> screenPoint) { showRangeMenu (screenPoint); };
    // Passing the source row lets the view tell a drag within one row from a drag to another and
    // work out the track offset.
    lane.onMovePreview = [this, rowIndex] (double newStart, int screenY)
    { showMovePreview (newStart, screenY, rowIndex); };
    lane.onMoveClips = [this, rowIndex] (const juce::String& clipId, double timeOffset, int screenY)
    { moveClips (clipId, timeOffset, screenY, rowIndex); };
    lane.onMessage = [this] (const juce::String& message)
    {
        if (onError)
            onError (message);
    };
}

// Folders have their own index count. The sequence folder, track, track, folder gives the slots
// {true, 0}, {false, 0}, {false, 1}, {true, 1}.
void ArrangeView::addFolderRow (te::FolderTrack& folder, int depth)
{
    FolderRow row;
    row.folder = &folder;
    row.depth = depth;
    row.header = std::make_unique<FolderHeader> (trackService, folder);
    row.lane = std::make_unique<FolderLane> (trackService, folder);

    auto* folderTrack = &folder;
    row.header->onReorderHover = [this] (int screenY) { showReorderHover (screenY); };
    row.header->onReorderDrop = [this, folderTrack] (int screenY)
    { dropReorder (services::asTrack (*folderTrack), screenY); };
    row.header->onError = [this] (const juce::String& message)
    {
        if (onError)
            onError (message);
    };

    rowsContainer.addAndMakeVisible (*row.header);
    rowsContainer.addAndMakeVisible (*row.lane);
    rowOrder.push_back ({ true, (int)folderRows.size() });
    folderRows.push_back (std::move (row));
}

// Used both for the total and for placing the rows, so the two passes of the layout agree.
int ArrangeView::trackRowHeight (const TrackRow& row) const { return trackHeight + row.lane->getExtraHeight(); }

void ArrangeView::layoutRows()
{
    updateRowsQuietly ([this] { layoutRowsNow(); });
}

// The first pass adds up the heights so the container has its final size before the second pass
// places the children. A folder followed by a track with two shown automation rows takes
// folderRowHeight + trackRowHeight + 2 * automationRowHeight.
void ArrangeView::layoutRowsNow()
{
    const int width = std::max (viewport.getMaximumVisibleWidth(), 1);
    int total = 0;

    for (const auto& slot : rowOrder)
    {
        if (slot.isFolder)
        {
            total += folderRowHeight;
            continue;
        }

        const auto& row = trackRows[(size_t)slot.index];
        total += trackRowHeight (row);

        if (row.automationShown)
            total += automationRowHeight * (int)row.automationRows.size();
    }

    rowsContainer.setSize (width, total);
    const int laneWidth = width - headerWidth;
    int y = 0;

    for (const auto& slot : rowOrder)
    {
        if (slot.isFolder)
        {
            auto& row = folderRows[(size_t)slot.index];
            const int indent = indentPerDepth * row.depth;
            row.header->setBounds (indent, y, headerWidth - indent, folderRowHeight);
            row.lane->setBounds (headerWidth, y, laneWidth, folderRowHeight);
            y += folderRowHeight;
            continue;
        }

        auto& row = trackRows[(size_t)slot.index];
        // The indent shifts the header's left edge and is taken off its width, so its right edge
        // stays at headerWidth and the lanes line up at any depth.
        const int indent = indentPerDepth * row.depth;
        const int h = trackRowHeight (row);
        row.header->setBounds (indent, y, headerWidth - indent, h);
        row.lane->setBounds (headerWidth, y, laneWidth, h);
        y += h;

        if (!row.automationShown)
            continue;

        for (auto& automation : row.automationRows)
        {
            automation.header->setBounds (indent, y, headerWidth - indent, automationRowHeight);
            automation.lane->setBounds (headerWidth, y, laneWidth, automationRowHeight);
            y += automationRowHeight;
        }
    }
}

//==============================================================================
ArrangeView::ReorderTarget ArrangeView::reorderTargetAt (int screenY) const
{
    // Checks the rows from the top and takes the first match. For a folder header at y 100 with
    // height 40, 110 to 129 means into the folder and less than 110 means before it. From 130 on
    // the search goes to the next row, whose upper half means before that row.
    ReorderTarget target;

    if (rowOrder.empty())
        return target;

    juce::Rectangle<int> lastHeader;

    for (const auto& slot : rowOrder)
    {
        const juce::Component* header =
            slot.isFolder ? static_cast<const juce::Component*> (folderRows[(size_t)slot.index].header.get())
                          : static_cast<const juce::Component*> (trackRows[(size_t)slot.index].header.get());
        const auto screen = header->getScreenBounds();
        const int top = screen.getY();
        const int h = screen.getHeight();
        // Hit testing uses screen coordinates, as the drag reports them; the indicator is drawn in
        // the view's own coordinates.
        const auto inView = getLocalArea (&rowsContainer, header->getBounds());
        lastHeader = inView;

        // Has to come before the half-height test, which would otherwise claim the upper part of
        // this middle zone.
        if (slot.isFolder && screenY >= top + h / 4 && screenY < top + h - h / 4)
        {
            target.intoFolder = folderRows[(size_t)slot.index].folder;
            target.folderArea = inView;
            return target;
        }

        if (screenY < top + h / 2)
        {
            target.beforeTrack = slot.isFolder ? services::asTrack (folderRows[(size_t)slot.index].folder)
                                               : services::asTrack (trackRows[(size_t)slot.index].track);
            target.lineY = inView.getY();
            return target;
        }
    }

    // Below the midpoint of the last row: no track to insert before is set, and the line goes
    // under the last header.
    target.lineY = lastHeader.getBottom();
    return target;
}

// A folder target takes precedence over beforeTrack.
void ArrangeView::reorderTrack (te::Track& track, const ReorderTarget& target)
{
    const auto moved = target.intoFolder != nullptr ? trackService.moveIntoFolder (track, target.intoFolder)
                                                    : trackService.moveTrackBefore (track, target.beforeTrack);

    if (!moved)
        reportError (moved.error());
}

void ArrangeView::showReorderHover (int screenY)
{
    reorderIndicator = reorderTargetAt (screenY);
    repaint();
}

void ArrangeView::dropReorder (te::Track& track, int screenY)
{
    // Worked out afresh from the drop position instead of taken from the last hover. The indicator
    // is cleared before the move, so it disappears even if the move fails.
    const auto target = reorderTargetAt (screenY);
    reorderIndicator.reset();
    repaint();
    reorderTrack (track, target);
}
} // namespace nq::ui
