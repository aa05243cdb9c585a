// How the track lane follows a drag and commits it on the release.
#include "nq/ui/lanes/TrackLane.h"

#include "nq/services/clips/ClipService.h"

#include <cmath>

namespace nq::ui
{
namespace
{
/** A press that moves no further than this is no drag. */
constexpr int clipDragTolerance = 2;
} // namespace

// Turns a drag distance in seconds into the clip's new start and end. The preview in dragClip and
// the commit in releaseClip both use it, so the clip lands where it was shown.
std::pair<double, double> TrackLane::trimmedRange (const DragState& state, double delta) const
{
    const auto s0 = state.startSeconds;
    const auto e0 = s0 + state.lengthSeconds;

    if (state.mode == DragMode::TrimStart)
    {
        // The start can move left only by the offset, and never before 0. With a start of 10, an
        // offset of 2 and a length of 5, a drag by -3 asks for 7 but gives { 8, 15 }.
        const auto limit = std::max (0.0, s0 - state.offsetSeconds);
        const auto t = snapped (s0 + delta);
        if (limit > t)
            return { limit, e0 };
        // At least 0.05 s of the clip remains. For an end at 15, a start dragged to 14.99 is held
        // at 14.95.
        return { std::min (e0 - 0.05, t), e0 };
    }

    const auto t = snapped (e0 + delta);
    // The same minimum length for the other edge, which here has no upper limit.
    return { s0, std::max (t, s0 + 0.05) };
}

// At most one of the gestures below is followed, the first that is active. Each was started by
// mouseDown or by a method it calls.
void TrackLane::mouseDrag (const juce::MouseEvent& e)
{
    if (marquee)
    {
        if (onMarqueeDrag)
            onMarqueeDrag (e.getScreenPosition(), e.mods);
        return;
    }

    if (pencil)
    {
        // The time is clamped before snapping, since a drag past the left border gives a negative
        // time.
        pencil->end = snapped (std::max (0.0, timeAt (e.x)));
        repaint();
        return;
    }

    if (comping)
    {
        comping->end = snapped (std::max (0.0, timeAt (e.x)));
        repaint();
        return;
    }

    if (drag)
        dragClip (e);
}

// Shows the drag on the view without telling the service. The distance is measured from the press
// each time, so rounding and snapping errors do not add up.
void TrackLane::dragClip (const juce::MouseEvent& e)
{
    auto& state = *drag;
    const auto offset = e.getOffsetFromDragStart();
    // Once set, the flag stays set: dragging 3 pixels away and back again still counts as a drag,
    // while 2 pixels do not.
    if (std::abs (offset.x) > clipDragTolerance || std::abs (offset.y) > clipDragTolerance)
        state.moved = true;

    const auto delta = settings.mapping.secondsForPixels (offset.x);
    auto& view = *state.clip;

    switch (state.mode)
    {
        case DragMode::TrimStart:
        case DragMode::TrimEnd:
        {
            const auto [s, end] = trimmedRange (state, delta);
            // The offset moves along with the start. A clip at 10 with offset 2 that is trimmed to
            // 11.5 previews offset 3.5. When the end is trimmed, s equals the old start and the
            // offset stays.
            view.setPreviewPosition (s, end - s, s - state.startSeconds + state.offsetSeconds);
            placeView (view, s, end - s);
            break;
        }
        case DragMode::FadeIn:
            // The two fades may meet but not overlap: in a clip of 4 s with a fade-out of 1 s, the
            // fade-in stops at 3 s.
            state.previewFadeIn = juce::jlimit (0.0, std::max (0.0, state.lengthSeconds - state.previewFadeOut),
                                                state.fadeInSeconds + delta);
            view.setPreviewFades (state.previewFadeIn, state.previewFadeOut);
            break;
        case DragMode::FadeOut:
            // Dragging left gives a negative delta and must lengthen the fade-out, hence the
            // minus.
            state.previewFadeOut = juce::jlimit (0.0, std::max (0.0, state.lengthSeconds - state.previewFadeIn),
                                                 state.fadeOutSeconds - delta);
            view.setPreviewFades (state.previewFadeIn, state.previewFadeOut);
            break;
        case DragMode::Move:
        {
            const auto newStart = snapped (std::max (0.0, state.startSeconds + delta));
            placeView (view, newStart, state.lengthSeconds);
            if (onMovePreview)
                onMovePreview (newStart, e.getScreenY());
            break;
        }
    }
}

void TrackLane::mouseUp (const juce::MouseEvent& e)
{
    if (marquee)
    {
        // Cleared before the callback, so the gesture is already over when the owner reacts.
        marquee = false;
        if (onMarqueeEnd)
            onMarqueeEnd (e.getScreenPosition(), e.mods);
        return;
    }

    if (pencil)
    {
        const auto [start, end] = std::minmax (pencil->start, pencil->end);
        pencil.reset();
        repaint();
        createMidiClip (start, end);
        return;
    }

    if (comping)
    {
        // The copy keeps the clip id, the take and the times usable after the reset.
        const auto state = *comping;
        comping.reset();
        repaint();
        const auto [start, end] = std::minmax (state.start, state.end);
        // A press without a real drag chooses the take for the clip, a longer one only for the
        // marked range. From 4.0 to 4.0 calls setCurrentTake; dragging from 6 back to 4 calls
        // useTakeForRange with 4 and 6.
        if (end - start < 0.01)
            reportFailure (clips.setCurrentTake (state.clipId, state.take));
        else
            reportFailure (clips.useTakeForRange (state.clipId, state.take, start, end));
        return;
    }

    if (drag)
        releaseClip (e);
}

void TrackLane::releaseClip (const juce::MouseEvent& e)
{
    // The state goes first: what the services and the owner do next may refresh this lane.
    const auto state = *drag;
    drag.reset();

    if (!state.moved)
    {
        // The previews of the small movement go too: the clip shows what the service holds.
        state.clip->setPreviewPosition (state.startSeconds, state.lengthSeconds, state.offsetSeconds);
        state.clip->setPreviewFades (state.fadeInSeconds, state.fadeOutSeconds);
        layoutClips();
        // A plain click on one clip of a larger selection narrows the selection to it. That had to
        // wait until now, because a drag should keep the whole selection.
        if (state.selectOnlyOnRelease && onSelectClip)
            onSelectClip (state.clip->getClipInfo().id, juce::ModifierKeys());
        return;
    }

    // Read before any service call, as a refresh may replace the view that state.clip points to.
    const auto id = state.clip->getClipInfo().id;
    const auto delta = settings.mapping.secondsForPixels (e.getDistanceFromDragStartX());

    switch (state.mode)
    {
        case DragMode::TrimStart:
        case DragMode::TrimEnd:
        {
            const auto [s, end] = trimmedRange (state, delta);
            juce::Component::SafePointer<TrackLane> self (this);
            // Stretching passes only a length: startClipDrag allows it for the right edge alone,
            // so the start does not change.
            if (state.timeStretch)
                reportFailure (clips.stretchClip (id, end - s));
            else
                reportFailure (clips.trimClip (id, s, end));
            // Also after a refusal, so that the clip snaps back to its real size.
            if (self != nullptr)
                refresh();
            break;
        }
        case DragMode::FadeIn:
        case DragMode::FadeOut:
            // The fades are committed as dragClip last previewed them. Both are passed, although
            // only one was dragged.
            clips.beginChange (TRANS ("Drag fade"));
            reportFailure (clips.setFades (id, state.previewFadeIn, state.previewFadeOut));
            break;
        case DragMode::Move:
        {
            const auto newStart = snapped (std::max (0.0, state.startSeconds + delta));
            if (onMoveClips)
            {
                juce::Component::SafePointer<TrackLane> self (this);
                // The owner gets the shift and not the new position: from 4 to 6 it is 2.0. The
                // screen height goes along with it, as in onMovePreview.
                onMoveClips (id, newStart - state.startSeconds, e.getScreenY());
                // Puts the views back in their places after the preview, whether or not the move
                // was carried out.
                if (self != nullptr)
                    layoutClips();
            }
            else
            {
                // Without an owner's callback the clip moves in time only, and the mouse height is
                // not used.
                reportFailure (clips.moveClip (id, newStart));
            }
            break;
        }
    }
}
} // namespace nq::ui
