/*
 * Turns clicks, marquee drags, menu choices and clip drags into changes of two selections and into
 * calls on the clip service. The clip selection is a set of clip ids; the range selection is a
 * time span over some tracks. Changes to the clip selection are pushed to the track lanes first
 * and then announced to the listener. A marquee goes through started, moved and ended, and the
 * tool in use at its start decides which selection it changes. Failed edits come back as results
 * and end in an error report.
 */
#include "nq/ui/arrange/ArrangeView.h"

#include "nq/ui/arrange/ArrangeDrops.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/services/clips/ClipService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/ui/window/MenuSeam.h"
#include "nq/ui/lanes/TrackLane.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nq::ui
{
namespace
{
// In pixels. The marquee distance is cut to a whole number first, so a drag of 3 across and 2 down
// (about 3.6) still counts as a click.
constexpr int clickTolerance = 3;
} // namespace

//==============================================================================
juce::StringArray ArrangeView::getSelectedClipIds() const { return clipSelection.toArray(); }

void ArrangeView::pushClipSelectionToRows()
{
    for (auto& row : trackRows)
        row.lane->setSelectedClips (clipSelection.getIds());
}

// Lanes are updated before the listener runs, so it finds them in step with the selection.
void ArrangeView::afterSelectionChange()
{
    pushClipSelectionToRows();

    if (onClipSelectionChanged)
        onClipSelectionChanged();
}

void ArrangeView::selectClip (const juce::String& clipId, juce::ModifierKeys mods)
{
    clipSelection.click (clipId, mods.isCtrlDown(), mods.isShiftDown());
    afterSelectionChange();
}

void ArrangeView::clearClipSelection()
{
    // The listener hears of it only if clear reports that something was dropped.
    if (clipSelection.clear())
        afterSelectionChange();
}

void ArrangeView::selectAllClips()
{
    // Clearing first also drops ids that belong to tracks not displayed.
    clipSelection.clear();

    for (auto* track : displayedTracks())
        for (const auto& clip : trackService.getClips (*track))
            clipSelection.add (clip.id);

    afterSelectionChange();
}

// Drops ids of clips that no longer exist. The lanes get the selection even if nothing was
// dropped, because after a rebuild they are new; the listener is told only of a real change, which
// is why this does not go through afterSelectionChange.
void ArrangeView::pruneClipSelection()
{
    std::set<juce::String> existing;

    for (const auto& clip : allClips())
        existing.insert (clip.id);

    const bool dropped = clipSelection.keepOnly (existing);
    pushClipSelectionToRows();

    if (dropped && onClipSelectionChanged)
        onClipSelectionChanged();
}

//==============================================================================
void ArrangeView::marqueeStarted (juce::Point<int> screenPoint)
{
    // A null source tells JUCE that the point is in screen coordinates. The tool is recorded here,
    // so switching tools during the drag does not change what the marquee does.
    const auto point = getLocalPoint (nullptr, screenPoint);
    marquee = Marquee { point, point, settings.tool == Tool::range };
    repaint();
}

void ArrangeView::marqueeMoved (juce::Point<int> screenPoint, juce::ModifierKeys mods)
{
    if (!marquee.has_value())
        return;

    marquee->current = getLocalPoint (nullptr, screenPoint);

    if (marquee->rangeMode)
    {
        // Holding shift turns snapping off for both ends. The range is computed anew from the
        // fixed start point on each move, so it follows the mouse live and may shrink again.
        const bool snap = !mods.isShiftDown();
        const auto t1 = secondsAtLocalX (marquee->start.x, snap);
        const auto t2 = secondsAtLocalX (marquee->current.x, snap);
        rangeSelection = RangeSelection::between (t1, t2, tracksBetween (marquee->start.y, marquee->current.y));
    }

    repaint();
}

void ArrangeView::marqueeEnded (juce::Point<int> screenPoint, juce::ModifierKeys mods)
{
    if (!marquee.has_value())
        return;

    // Applies the release point and its modifiers before the result is judged. The marquee is then
    // copied, because it is reset before its values are used.
    marqueeMoved (screenPoint, mods);
    const auto band = *marquee;
    marquee.reset();
    const int distance = (int)band.start.getDistanceFrom (band.current);

    if (band.rangeMode)
    {
        // The move above has already replaced the old range, so a click with the range tool ends
        // with no range at all.
        if (distance <= clickTolerance)
            rangeSelection.reset();
        else if (rangeSelection.has_value() && (rangeSelection->tracks.isEmpty() ||
                                                rangeSelection->endSeconds - rangeSelection->startSeconds < 0.0001))
            rangeSelection.reset();
    }
    else if (distance > clickTolerance)
    {
        // Ordering the ends makes a drag to the left work like one to the right. Nothing is
        // snapped, so the band covers just what was drawn.
        const auto t1 = secondsAtLocalX (std::min (band.start.x, band.current.x), false);
        const auto t2 = secondsAtLocalX (std::max (band.start.x, band.current.x), false);
        clipSelection.band (clipService.getClipsInRange (tracksBetween (band.start.y, band.current.y), t1, t2),
                            mods.isCtrlDown(), mods.isShiftDown());
        afterSelectionChange();
    }

    repaint();
}

//==============================================================================
void ArrangeView::showRangeMenu (juce::Point<int> screenPoint)
{
    // The menu opens without a range too, with its items disabled and a header that explains how
    // to make one.
    const bool hasRange = rangeSelection.has_value();
    juce::PopupMenu menu;

    if (hasRange)
        menu.addSectionHeader (
            plugins::i18n::format (TRANS ("Range: {from} to {to}"),
                                   { { "from", timelineService.formatBarsBeats (rangeSelection->startSeconds) },
                                     { "to", timelineService.formatBarsBeats (rangeSelection->endSeconds) } }));
    else
        menu.addSectionHeader (TRANS ("No range: drag one with the range tool"));

    // The ids are tied to RangeAction: id 1 becomes value 0, id 6 becomes value 5. Reordering
    // either side alone would run the wrong action.
    menu.addItem (1, TRANS ("Delete (leave gap)") + "\tDel", hasRange);
    menu.addItem (2, TRANS ("Remove (close gap)") + "\tShift+Del", hasRange);
    menu.addItem (3, TRANS ("Insert silence"), hasRange);
    menu.addItem (4, TRANS ("Split at the boundaries"), hasRange);
    menu.addItem (5, TRANS ("Loop to the range"), hasRange);
    menu.addSeparator();
    menu.addItem (6, TRANS ("Clear selection"), hasRange);

    const auto options = juce::PopupMenu::Options().withTargetScreenArea ({ screenPoint.x, screenPoint.y, 1, 1 });
    // The answer may come after the view is deleted; the SafePointer is null by then. Id 0 means
    // the menu was closed without a choice.
    juce::Component::SafePointer<ArrangeView> safe (this);

    showMenu (std::move (menu), options,
              [safe] (int id)
              {
                  if (safe != nullptr && id >= 1 && id <= 6)
                      safe->performRangeAction (static_cast<RangeAction> (id - 1));
              });
}

void ArrangeView::performRangeAction (RangeAction action)
{
    if (!rangeSelection.has_value())
        return;

    // Copied out, so the calls below do not depend on rangeSelection staying unchanged while the
    // edit runs.
    const auto start = rangeSelection->startSeconds;
    const auto end = rangeSelection->endSeconds;
    const auto tracks = rangeSelection->tracks;
    // Starts out as success, so the loop and clear cases, which do not assign it, report no error.
    core::Result<void> result;

    switch (action)
    {
        case RangeAction::deleteLeavingGap: result = clipService.deleteRange (tracks, start, end, false); break;
        case RangeAction::removeClosingGap: result = clipService.deleteRange (tracks, start, end, true); break;
        case RangeAction::insertSilence: result = clipService.insertSilence (tracks, start, end); break;
        case RangeAction::splitAtBoundaries: result = clipService.splitAtRange (tracks, start, end); break;
        case RangeAction::loopRange:
            timelineService.setLoopRange ({ start, end });
            timelineService.setLooping (true);
            break;
        case RangeAction::clearSelection: rangeSelection.reset(); break;
    }

    if (!result)
        reportError (result.error());

    repaint();
}

//==============================================================================
bool ArrangeView::canPerformClipAction (ClipAction action) const
{
    if (!isClipAction (action))
        return false;

    // Paste depends on the clipboard and a target track, not on selected clips. Glue needs two
    // clips; the remaining actions need one.
    if (action == ClipAction::paste)
        return clipService.hasClipboardContent() && selectedTrack != nullptr;

    if (action == ClipAction::glue)
        return clipSelection.size() >= 2;

    return !clipSelection.isEmpty();
}

// Runs one action on the ids selected at the start. Actions that create clips select the new ones,
// so a following action works on those. Errors are gathered in result and reported once, and lanes
// and listener are updated at the end even after a failure.
void ArrangeView::performClipAction (ClipAction action)
{
    const auto ids = getSelectedClipIds();
    core::Result<void> result;

    auto selectExactly = [this] (const juce::StringArray& newIds) { clipSelection.selectExactly (newIds); };

    switch (action)
    {
        case ClipAction::cut: result = clipService.cutClips (ids); break;
        case ClipAction::copy: result = clipService.copyClips (ids); break;
        case ClipAction::paste:
            if (selectedTrack == nullptr)
            {
                if (onError)
                    onError (TRANS ("Select a track first to paste."));
            }
            else if (auto pasted = clipService.pasteClips (*selectedTrack, transportService.getPositionSeconds()))
                selectExactly (*pasted);
            else
                result = std::unexpected (pasted.error());
            break;
        case ClipAction::duplicate:
            if (auto copies = clipService.duplicateClips (ids))
                selectExactly (*copies);
            else
                result = std::unexpected (copies.error());
            break;
        case ClipAction::glue:
            if (auto glued = clipService.mergeClips (ids))
                selectExactly ({ *glued });
            else
                result = std::unexpected (glued.error());
            break;
        case ClipAction::remove: result = clipService.deleteClips (ids); break;
        case ClipAction::muteToggle:
        {
            // One unmuted clip is enough to mute them all. With A muted and B not, the first
            // toggle mutes both and the next unmutes both.
            bool anyUnmuted = false;

            for (const auto& clip : allClips())
                anyUnmuted = anyUnmuted || (clipSelection.contains (clip.id) && !clip.muted);

            result = clipService.setClipsMuted (ids, anyUnmuted);
            break;
        }
        case ClipAction::normalize: result = clipService.normalizeClips (ids, 0.0f); break;
        case ClipAction::reverseToggle:
        {
            // Same rule as for mute, but MIDI clips do not count: a reversed audio clip selected
            // with a MIDI clip gives false, so the audio clip is turned forward again.
            bool anyForward = false;

            for (const auto& clip : allClips())
                anyForward = anyForward || (clipSelection.contains (clip.id) && !clip.isMidi && !clip.reversed);

            result = clipService.setClipsReversed (ids, anyForward);
            break;
        }
        case ClipAction::invertPhase: result = clipService.invertPhase (ids); break;
    }

    if (!result)
        reportError (result.error());

    afterSelectionChange();
}

// Moves the selected clips by one shared offset, so the distances between them stay the same. Only
// the sign of direction matters, and zero counts as forward.
void ArrangeView::nudgeSelectedClips (int direction)
{
    if (clipSelection.isEmpty())
        return;

    double earliest = std::numeric_limits<double>::max();

    for (const auto& clip : allClips())
        if (clipSelection.contains (clip.id))
            earliest = std::min (earliest, clip.start);

    // Still the start value: none of the selected ids was found among the clips.
    if (earliest == std::numeric_limits<double>::max())
        return;

    const auto step = timelineService.gridStepSeconds (earliest, settings.grid);
    // A step to the left is cut so the earliest clip stops at 0: with a start of 0.3 s and a step
    // of 0.5 s the offset is -0.3. At 0 the offset is zero and nothing is moved.
    const auto offset = direction < 0 ? -std::min (earliest, step) : step;

    if (offset == 0.0)
        return;

    if (const auto moved = clipService.moveClips (getSelectedClipIds(), offset, 0); !moved)
        reportError (moved.error());
}

//==============================================================================
void ArrangeView::showMovePreview (double newStart, int screenY, int sourceRow)
{
    const int row = rowIndexAtScreenY (screenY);
    // An empty preview removes the one on display, so dragging back to the source row or off the
    // rows takes the mark away.
    drops->setPreview (row >= 0 && row != sourceRow ? std::optional (DropPreview { row, newStart, TRANS ("Move here") })
                                                    : std::nullopt);
}

void ArrangeView::moveClips (const juce::String& clipId, double timeOffset, int screenY, int sourceRow)
{
    // Cleared first, so the preview goes away even if the move fails.
    drops->setPreview (std::nullopt);

    const int row = rowIndexAtScreenY (screenY);
    // Stays 0 when the drop hits no row; the clips then move in time only.
    int trackOffset = 0;

    // The service counts the offset in the project's list of audio tracks, which also holds the
    // hidden tracks and those of collapsed folders that have no row: count between the two tracks
    // there, so the clips land on the row that showed "Move here".
    if (row >= 0 && sourceRow >= 0 && row < (int)trackRows.size() && sourceRow < (int)trackRows.size())
    {
        // With project tracks A, H, B and rows for A and B only, a drag from A to B gives 2 - 0 =
        // 2, although the rows are just 1 apart.
        const auto all = trackService.getAudioTracks();
        const int from = all.indexOf (trackRows[(size_t)sourceRow].track);
        const int to = all.indexOf (trackRows[(size_t)row].track);

        if (from >= 0 && to >= 0)
            trackOffset = to - from;
    }

    // A dragged clip that is not part of the selection moves alone; otherwise the whole selection
    // goes with it.
    const auto ids = clipSelection.contains (clipId) ? getSelectedClipIds() : juce::StringArray { clipId };

    if (const auto moved = clipService.moveClips (ids, timeOffset, trackOffset); !moved)
        reportError (moved.error());
}
} // namespace nq::ui
