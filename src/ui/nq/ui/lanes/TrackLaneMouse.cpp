// How the track lane reads presses, tool by tool.
#include "nq/ui/lanes/TrackLane.h"

#include "nq/services/clips/ClipService.h"
#include "nq/services/tracks/TrackService.h"

#include <cmath>

namespace nq::ui
{
namespace
{
/** The take strip's rows. */
constexpr int takeRowHeight = 18;
} // namespace

// Decides what a press at this point of the view would drag. The fade handles, widened by 3
// pixels, are tested first, so they win where they overlap a trim edge. MIDI clips skip them.
TrackLane::DragMode TrackLane::modeAt (const ClipView& view, juce::Point<int> inView) const
{
    if (!view.getClipInfo().isMidi)
    {
        if (view.getFadeInHandle().expanded (3).contains (inView))
            return DragMode::FadeIn;
        if (view.getFadeOutHandle().expanded (3).contains (inView))
            return DragMode::FadeOut;
    }

    const int width = view.getWidth();
    // Narrow clips keep a middle part to move them by. A width of 100 gives edges of 6 pixels; a
    // width of 9 gives 3, so 0 to 2 trims the start, 3 to 5 moves and 6 to 8 trims the end.
    const int edge = std::min (width / 3, 6);
    if (inView.x < edge)
        return DragMode::TrimStart;
    if (inView.x < width - edge)
        return DragMode::Move;
    return DragMode::TrimEnd;
}

void TrackLane::mouseMove (const juce::MouseEvent& e)
{
    // Both start out neutral, so leaving a clip or changing the tool clears the old hint with the
    // next mouse movement.
    juce::String tip;
    auto cursor = juce::MouseCursor::NormalCursor;

    if (settings.tool == Tool::select && e.y < clipAreaHeight())
    {
        if (auto* view = findClipAt (e.x))
        {
            switch (modeAt (*view, e.getPosition() - view->getPosition()))
            {
                case DragMode::TrimStart:
                case DragMode::TrimEnd:
                    tip = TRANS ("Drag: trim. Alt+drag on the right edge: stretch (time stretch)");
                    cursor = juce::MouseCursor::LeftRightResizeCursor;
                    break;
                case DragMode::Move:
                    tip = TRANS ("Drag: move. Right-click: menu (tempo and pitch, normalize, ...)");
                    cursor = juce::MouseCursor::DraggingHandCursor;
                    break;
                case DragMode::FadeIn:
                case DragMode::FadeOut:
                    tip = TRANS ("Drag: move. Right-click: menu (tempo and pitch, normalize, ...)");
                    break;
            }
        }
    }

    if (tip != getTooltip())
        setTooltip (tip);
    setMouseCursor (cursor);
}

// Sorts a press by height, tool and button. The range and zoom tools act on the clip area before
// any clip is looked for; what is left goes to the clip under the mouse or to the empty area.
void TrackLane::mouseDown (const juce::MouseEvent& e)
{
    // The owner's reaction to a press may delete this lane, so no member is touched before the
    // check.
    juce::Component::SafePointer<TrackLane> self (this);
    if (onPressed)
        onPressed();
    if (self == nullptr)
        return;

    const bool rightClick = e.mods.isPopupMenu();
    const auto screen = e.getScreenPosition();

    if (e.y < clipAreaHeight())
    {
        if (settings.tool == Tool::range)
        {
            if (rightClick)
            {
                if (onRangeMenu)
                    onRangeMenu (screen);
            }
            else if (onMarqueeStart)
            {
                // While this is set, mouseDrag and mouseUp pass their events on to the owner. It
                // is set only if there is an owner's callback to start the marquee.
                marquee = true;
                onMarqueeStart (screen, e.mods);
            }
            return;
        }

        if (settings.tool == Tool::zoom && !rightClick)
        {
            // The flag is true for a plain click and false with Alt held.
            if (onZoomAt)
                onZoomAt (timeAt (e.x), !e.mods.isAltDown());
            return;
        }
    }
    else
    {
        if (rightClick && settings.tool == Tool::range)
        {
            if (onRangeMenu)
                onRangeMenu (screen);
            return;
        }

        // In the take strip a left press always means choosing takes, whatever the tool. A right
        // press goes on to the clip menu below.
        if (!rightClick)
        {
            startComping (e);
            return;
        }
    }

    if (auto* view = findClipAt (e.x))
        pressOnClip (*view, e);
    else
        pressOnEmptyArea (e);
}

// Starts choosing a take on the clip whose strip lies under the mouse. Where no clip there shows
// several takes, the press does nothing.
void TrackLane::startComping (const juce::MouseEvent& e)
{
    for (const auto& view : clipViews)
    {
        const auto& info = view->getClipInfo();
        // The right border does not belong to the clip, so two clips that touch never both claim
        // the same pixel.
        if (!info.showingTakes || info.numTakes <= 1 || e.x < view->getX() || e.x >= view->getRight())
            continue;

        // Rows count down from the top of the strip: 40 pixels below it is row 2. Below the last
        // row the last take is used, so with three takes 70 pixels also gives 2 instead of 3.
        const int take = std::min (info.numTakes - 1, (e.y - clipAreaHeight()) / takeRowHeight);
        const auto t = snapped (timeAt (e.x));
        // The range starts empty. If it stays so until the release, mouseUp takes the press as a
        // click.
        comping = CompingState { info.id, take, t, t };
        repaint();
        return;
    }
}

void TrackLane::pressOnClip (ClipView& view, const juce::MouseEvent& e)
{
    // A copy, because selecting the clip may replace the view this id came from.
    const auto id = view.getClipInfo().id;
    juce::Component::SafePointer<TrackLane> self (this);

    if (e.mods.isPopupMenu())
    {
        // A right-click on a clip that is already selected leaves a larger selection as it is.
        if (!view.isSelected() && onSelectClip)
            onSelectClip (id, juce::ModifierKeys());
        // Selecting may have refreshed the lane; the menu works on the view that shows the clip now.
        if (self != nullptr)
            if (auto* shown = findView (id))
                showClipMenu (*shown, e.getScreenPosition());
        return;
    }

    switch (settings.tool)
    {
        case Tool::select:
        {
            // Worked out before onSelectClip is called, since the view may no longer exist
            // afterwards.
            const auto mode = modeAt (view, e.getPosition() - view.getPosition());
            const bool extending = e.mods.isCtrlDown() || e.mods.isShiftDown();
            // With three clips selected, a plain press on one of them keeps all three so that they
            // can be dragged. Only a release without movement reduces the selection to this one.
            const bool keepsLargerSelection = view.isSelected() && !extending && selectedClipCount > 1;
            if (!(view.isSelected() && !extending) && onSelectClip)
                onSelectClip (id, e.mods);
            if (self != nullptr)
                if (auto* shown = findView (id))
                {
                    // Uses the view found after the selection, as the drag state stores a pointer
                    // to it.
                    startClipDrag (*shown, mode, e.mods.isAltDown());
                    // Has to follow startClipDrag, which replaces the whole drag state.
                    drag->selectOnlyOnRelease = keepsLargerSelection;
                }
            break;
        }
        // The draw tool moves a clip from wherever it is pressed, without trim edges or fade
        // handles.
        case Tool::draw: startClipDrag (view, DragMode::Move, false); break;
        case Tool::split: reportFailure (clips.splitClip (id, snapped (timeAt (e.x)))); break;
        case Tool::erase: reportFailure (clips.deleteClip (id)); break;
        case Tool::glue: glueToRightNeighbour (id); break;
        case Tool::mute: reportFailure (clips.setClipsMuted ({ id }, !view.getClipInfo().muted)); break;
        case Tool::range:
        case Tool::zoom: break;
    }
}

// Merges the clip with the one that starts next after it on this track, however large the gap is.
void TrackLane::glueToRightNeighbour (const juce::String& clipId)
{
    const auto all = tracks.getClips (track);
    const auto* self = std::find_if (all.begin(), all.end(), [&] (const auto& c) { return c.id == clipId; });
    if (self == all.end())
        return;

    const services::ClipInfo* next = nullptr;
    // Clips that start less than 1 ms later do not count as lying to the right. For a clip at 2.0
    // and others at 2.0005, 5.0 and 3.0, the one at 3.0 is taken.
    for (const auto& other : all)
        if (other.id != clipId && other.start >= self->start + 0.001 && (next == nullptr || other.start < next->start))
            next = &other;

    if (next == nullptr)
    {
        if (onMessage)
            onMessage (TRANS ("There is no clip to the right of this one that it can be glued to."));
        return;
    }

    reportFailure (clips.mergeClips ({ clipId, next->id }));
}

// Records the clip's values at the press. dragClip and releaseClip work from these, so the preview
// never feeds back into the calculation.
void TrackLane::startClipDrag (ClipView& view, DragMode mode, bool altHeld)
{
    const auto& info = view.getClipInfo();
    DragState state;
    state.clip = &view;
    state.mode = mode;
    state.startSeconds = info.start;
    state.lengthSeconds = info.length;
    state.offsetSeconds = info.offset;
    state.fadeInSeconds = state.previewFadeIn = info.fadeIn;
    state.fadeOutSeconds = state.previewFadeOut = info.fadeOut;
    // Alt matters only at the right edge of an audio clip; anywhere else the drag stays what its
    // mode says.
    state.timeStretch = mode == DragMode::TrimEnd && altHeld && !info.isMidi;
    drag = state;
}

void TrackLane::pressOnEmptyArea (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    if (settings.tool == Tool::draw)
    {
        if (acceptsMidiClips())
        {
            // The pencil starts at the beginning of the cell under the mouse, with an empty range
            // that mouseDrag then extends.
            const auto t = cellStart (std::max (0.0, timeAt (e.x)));
            pencil = PencilState { t, t };
            repaint();
        }
        else if (onMessage)
        {
            onMessage (TRANS ("The pencil creates MIDI clips and needs an instrument track for that. "
                              "Create an \"Instrument\" track above."));
        }
        return;
    }

    if (settings.tool == Tool::select)
    {
        juce::Component::SafePointer<TrackLane> self (this);
        // Ctrl and Shift keep the present selection, so that a marquee can add to it. The callback
        // may delete the lane, hence the check below.
        if (!e.mods.isCtrlDown() && !e.mods.isShiftDown() && onClearSelection)
            onClearSelection();
        if (self != nullptr && onMarqueeStart)
        {
            marquee = true;
            onMarqueeStart (e.getScreenPosition(), e.mods);
        }
    }
}

// Opens the clip under the mouse in the editor for its kind, or asks for a new MIDI clip where
// there is none.
void TrackLane::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (auto* view = findClipAt (e.x))
    {
        const auto& info = view->getClipInfo();
        if (info.isMidi)
        {
            if (onOpenMidiClip)
                onOpenMidiClip (info.id);
        }
        else if (onOpenAudioClip)
        {
            onOpenAudioClip (info.id);
        }
        return;
    }

    createMidiClipAt (e.x);
}
} // namespace nq::ui
