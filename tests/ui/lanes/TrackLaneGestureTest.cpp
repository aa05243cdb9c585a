/*
 * Tests what the mouse does on a track lane with each tool, by pressing, dragging and releasing at
 * pixel positions. The lane shows 100 px per second from time 0, so x 150 is 1.5 s, and y 40 lies
 * in the clips' row below the fade handles. A gesture previews on the clip's view while the mouse
 * moves and is committed on release, through the clip service or through the owner's callbacks.
 * Tests therefore compare three things: the clip as stored, the undo names and the view's bounds.
 * After an edit, refreshLane brings the lane up to date before the next gesture.
 */
#include "TrackLaneFixture.h"

#include "nq/services/tracks/TrackProperties.h"
#include "nq/te/model/TrackFreeze.h"

namespace
{
using nq::test::messageOf;
using nq::ui::Tool;

const juce::ModifierKeys altKey (juce::ModifierKeys::altModifier);
const juce::ModifierKeys ctrlKey (juce::ModifierKeys::ctrlModifier);

// Provides the usual drag and MIDI track for the tests, plus the two tooltips that tell which zone
// the mouse is over.
class TrackLaneGestureTest : public nq::test::TrackLaneTest
{
protected:
    /** A press at one point, a drag and a release at another. */
    void dragFromTo (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys keys = {})
    {
        // Two drag steps, one at the midpoint and one at the end, so each drag gives two previews.
        // Tests that count them rely on this.
        mouse.press (from, keys);
        mouse.dragTo ((from + to) / 2);
        mouse.dragTo (to);
        mouse.release (to);
    }

    nq::te::AudioTrack& midiTrack (const juce::String& name)
    {
        auto& track = addTrack (name);
        // Written straight to the track's state without an undo manager, so the preparation leaves
        // no undo step.
        track.state.setProperty (nq::services::trackProperties::externalMidi, true, nullptr);
        return track;
    }

    const juce::String trimTip = "Drag: trim. Alt+drag on the right edge: stretch (time stretch)";
    const juce::String moveTip = "Drag: move. Right-click: menu (tempo and pitch, normalize, ...)";
};

// A 12 px clip has zones of 12 / 3 = 4 px: x 100 to 103 and 108 to 111. For the 30 px clip a third
// would be 10, so the limit of 6 applies: 300 to 305 and 324 to 329. For 2 px a third rounds down
// to nothing, so the clip can only be moved.
TEST_F (TrackLaneGestureTest, EdgeZonesAreAThirdOfTheClipUpToSixPixelsAndNarrowClipsOnlyMove)
{
    auto& track = addTrack ("Keys");
    const auto narrow = midiClip (track, 1.0, 0.125); // x 100, 12 px
    const auto wide = midiClip (track, 3.0, 0.305); // x 300, 30 px
    const auto sliver = midiClip (track, 5.0, 0.025); // x 500, 2 px
    showLane (track);
    // The x values in the table depend on these exact widths: 12.5, 30.5 and 2.5 px are cut to
    // whole pixels.
    ASSERT_EQ (viewOf (narrow)->getWidth(), 12);
    ASSERT_EQ (viewOf (wide)->getWidth(), 30);
    ASSERT_EQ (viewOf (sliver)->getWidth(), 2);

    struct Case
    {
        int x;
        bool trims;
    };
    const Case cases[] = { { 100, true }, { 103, true }, { 104, false }, { 107, false }, { 108, true },
                           { 111, true }, { 300, true }, { 305, true },  { 306, false }, { 323, false },
                           { 324, true }, { 329, true }, { 500, false }, { 501, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        mouse.moveTo ({ c.x, 40 });
        EXPECT_EQ (lane->getTooltip(), c.trims ? trimTip : moveTip);
        EXPECT_TRUE (lane->getMouseCursor() == juce::MouseCursor (c.trims ? juce::MouseCursor::LeftRightResizeCursor
                                                                          : juce::MouseCursor::DraggingHandCursor));
    }

    // Empty space, other tools and the zones of a narrow clip when trimmed by the mouse.
    mouse.moveTo ({ 700, 40 });
    EXPECT_EQ (lane->getTooltip(), "");
    // x 305 is in an edge zone, but only the select tool trims there, so the tip must be gone.
    setTool (Tool::split);
    mouse.moveTo ({ 305, 40 });
    EXPECT_EQ (lane->getTooltip(), "");
    setTool (Tool::select);

    // Grabs x 110, inside the right zone, and drags 40 px: 0.125 s + 0.4 s = 0.525 s.
    dragFromTo ({ 110, 40 }, { 150, 40 });
    EXPECT_NEAR (infoOf (track, narrow).length, 0.525, 1.0e-6) << "the right edge zone of a 12 px clip trims";
    EXPECT_EQ (undoNames().strings.getLast(), "Trim clip");
}

// In the corner the fade handle and the edge zone lie on top of each other, and the fade handle
// wins. MIDI clips have no such handle, so the same press trims them.
TEST_F (TrackLaneGestureTest, TheTopLeftCornerGrabsTheFadeHandleOfAnAudioClipAndTrimsAMidiClip)
{
    for (bool midi : { false, true })
    {
        SCOPED_TRACE (midi ? "MIDI" : "audio");
        auto& track = addTrack (midi ? "M" : "A");
        const auto id = midi ? midiClip (track, 1.0, 2.0) : importWav (track, 1.0, 2.0);
        showLane (track);

        mouse.moveTo ({ 100, 4 });
        // The fade handle has no tip of its own: it shows the move tip, and only the cursor tells
        // it apart.
        EXPECT_EQ (lane->getTooltip(), midi ? trimTip : moveTip);
        EXPECT_TRUE (lane->getMouseCursor() == juce::MouseCursor (midi ? juce::MouseCursor::LeftRightResizeCursor
                                                                       : juce::MouseCursor::NormalCursor));

        dragFromTo ({ 100, 4 }, { 150, 4 });
        const auto info = infoOf (track, id);
        // The drag is 50 px, or 0.5 s. It becomes the length of the fade-in while the audio clip
        // stays at 1.0, or moves the start of the MIDI clip to 1.5.
        EXPECT_NEAR (info.start, midi ? 1.5 : 1.0, 1.0e-6);
        EXPECT_NEAR (info.fadeIn, midi ? 0.0 : 0.5, 1.0e-6);
        EXPECT_EQ (undoNames().strings.getLast(), midi ? "Trim clip" : "Drag fade");
    }
}

// Guards against small slips of the mouse during a click. An offset of (2, 2), about 2.8 px long,
// is still a click, while 3 px along one axis are a drag. The rule is the same for moving,
// trimming and fading.
TEST_F (TrackLaneGestureTest, APressThatMovesTwoPixelsCommitsNothingAndThreeDo)
{
    auto& track = addTrack ("A");
    const auto id = importWav (track, 1.0, 2.0); // x 100 to 300

    struct Case
    {
        juce::Point<int> press;
        juce::Point<int> offset;
        const char* committed; // the undo step, none for a click
    };
    // x 298 is in the right edge zone and (101, 4) on the fade-in handle, so clicks of each
    // gesture are covered.
    const Case cases[] = {
        { { 200, 40 }, { 0, 0 }, nullptr },      { { 200, 40 }, { 2, 2 }, nullptr },
        { { 200, 40 }, { -2, 0 }, nullptr },     { { 298, 40 }, { -2, 1 }, nullptr },
        { { 101, 4 }, { 2, 0 }, nullptr },       { { 200, 40 }, { 3, 0 }, "Move clip" },
        { { 298, 40 }, { -3, 0 }, "Trim clip" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.press.toString() + " by " + c.offset.toString());
        showLane (track);
        const auto before = undoNames();
        ASSERT_NE (viewOf (id), nullptr);
        // A copy, since the view may be moved by the preview during the gesture.
        const auto realBounds = viewOf (id)->getBounds();

        mouse.press (c.press);
        mouse.dragTo (c.press + c.offset);
        mouse.release (c.press + c.offset);

        if (c.committed == nullptr)
        {
            EXPECT_EQ (undoNames(), before);
            EXPECT_EQ (viewOf (id)->getBounds(), realBounds) << "laid out again at its real place";
        }
        else
        {
            EXPECT_EQ (undoNames().size(), before.size() + 1);
            EXPECT_EQ (undoNames().strings.getLast(), c.committed);
            // Undone so that the next case finds the clip at x 100 to 300 again.
            projectService->undo();
        }
    }
}

// A trimmed edge has three limits: the start of the source file, time zero, and a remaining length
// of 0.05 s, as in 5.95 to 6.0. Each drag goes far beyond its limit, and the opposite edge must
// not move.
TEST_F (TrackLaneGestureTest, TrimmingStopsAtTheSourceStartAtZeroAndAFiftiethOfASecondBeforeTheOtherEdge)
{
    struct Case
    {
        const char* name;
        // A negative value skips the step. "Not before zero" uses both: the clip is trimmed to 1.0
        // to 4.0, then moved to 0.5 to 3.5, so its source would start at -0.5 and zero is the
        // limit reached first.
        double importAt, trimStartTo, moveTo; // a trim before the gesture gives the clip an offset
        bool startEdge;
        int dragBy;
        double start, end;
    };
    const Case cases[] = {
        { "at the source start", 2.0, -1.0, -1.0, true, -150, 2.0, 6.0 },
        { "back to the source start", 2.0, 3.0, -1.0, true, -250, 2.0, 6.0 },
        { "not before zero", 0.0, 1.0, 0.5, true, -300, 0.0, 3.5 },
        { "start before the end", 2.0, -1.0, -1.0, true, 700, 5.95, 6.0 },
        { "end after the start", 2.0, -1.0, -1.0, false, -700, 2.0, 2.05 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& track = addTrack (c.name);
        const auto id = importWav (track, c.importAt, 4.0);
        if (c.trimStartTo >= 0.0)
        {
            // The end stays where the import put it, 4 s after the start, so only the start gains
            // an offset into the source.
            ASSERT_TRUE (clips->trimClip (id, c.trimStartTo, c.importAt + 4.0));
        }
        if (c.moveTo >= 0.0)
        {
            ASSERT_TRUE (clips->moveClip (id, c.moveTo));
        }
        showLane (track);

        const auto& bounds = viewOf (id)->getBounds();
        // Two pixels inside the edge, and the drag is relative to this point. The edge therefore
        // moves by the dragged distance and doesn't jump to the mouse.
        const juce::Point<int> grip (c.startEdge ? bounds.getX() + 2 : bounds.getRight() - 2, 40);
        dragFromTo (grip, grip.translated (c.dragBy, 0));

        const auto info = infoOf (track, id);
        EXPECT_NEAR (info.start, c.start, 1.0e-6);
        EXPECT_NEAR (info.start + info.length, c.end, 1.0e-6);
    }
}

// Both clips grow from 2 s to 4 s with a drag of 200 px. The audio clip gets there by playing at
// half speed, 2 / 4 = 0.5, and the MIDI clip by a plain trim with its speed unchanged.
TEST_F (TrackLaneGestureTest, AltOnTheRightEdgeStretchesAnAudioClipAndTrimsAMidiClip)
{
    for (bool midi : { false, true })
    {
        SCOPED_TRACE (midi ? "MIDI" : "audio");
        auto& track = addTrack (midi ? "M" : "A");
        const auto id = midi ? midiClip (track, 2.0, 2.0) : importWav (track, 2.0, 2.0); // x 200 to 400
        showLane (track);

        dragFromTo ({ 398, 40 }, { 598, 40 }, altKey);

        const auto info = infoOf (track, id);
        EXPECT_NEAR (info.length, 4.0, 1.0e-6);
        EXPECT_NEAR (info.speedRatio, midi ? 1.0 : 0.5, 1.0e-6);
        EXPECT_EQ (undoNames().strings.getLast(), midi ? "Trim clip" : "Stretch clip");
        EXPECT_EQ (viewOf (id)->getWidth(), 400) << "refreshed to the new length";
    }
}

// In a clip of 2 s with a fade-out of 0.5 s the fade-in can grow to 1.5 s at most. The other way
// round, a fade-in of 0.5 s limits the fade-out to 1.5 s.
TEST_F (TrackLaneGestureTest, FadeDragsNeverLetTheFadesOverlapAndEachIsOneUndoStep)
{
    auto& track = addTrack ("A");
    const auto id = importWav (track, 1.0, 2.0); // x 100 to 300
    ASSERT_TRUE (clips->setFades (id, 0.0, 0.5));
    showLane (track);
    const auto before = undoNames().size();

    // Far to the right: the fade-in stops where the fade-out begins, in the preview as well.
    mouse.press ({ 101, 5 });
    mouse.dragTo ({ 900, 5 });
    EXPECT_NEAR (viewOf (id)->getClipInfo().fadeIn, 1.5, 1.0e-6);
    mouse.dragTo ({ 130, 5 });
    // The fade follows the distance from the press, (130 - 101) / 100 = 0.29 s. Having run into
    // the limit before leaves no trace.
    EXPECT_NEAR (viewOf (id)->getClipInfo().fadeIn, 0.29, 1.0e-6);
    mouse.dragTo ({ 900, 5 });
    mouse.release ({ 900, 5 });
    EXPECT_NEAR (infoOf (track, id).fadeIn, 1.5, 1.0e-6);
    // The fade-out keeps its length; the dragged fade is the one that gives way.
    EXPECT_NEAR (infoOf (track, id).fadeOut, 0.5, 1.0e-6);

    // Swaps the roles for the second drag: a fixed fade-in, and a fade-out that starts from
    // nothing.
    ASSERT_TRUE (clips->setFades (id, 0.5, 0.0));
    refreshLane();
    // The fade-out handle of a clip without fade-out sits on its right edge.
    dragFromTo ({ 299, 5 }, { 0, 5 });
    EXPECT_NEAR (infoOf (track, id).fadeIn, 0.5, 1.0e-6);
    EXPECT_NEAR (infoOf (track, id).fadeOut, 1.5, 1.0e-6);

    EXPECT_EQ (undoNames().size(), before + 2);
    EXPECT_EQ (undoNames().strings.getLast(), "Drag fade");
    projectService->undo();
    EXPECT_NEAR (infoOf (track, id).fadeOut, 0.0, 1.0e-6) << "the whole drag is undone at once";
}

TEST_F (TrackLaneGestureTest, TheGlueToolJoinsTheNextClipStartingAMillisecondLaterOrSaysThereIsNone)
{
    auto& track = addTrack ("M");
    const auto first = midiClip (track, 1.0, 1.0); // x 100 to 200
    // Starts only half a millisecond after the first clip, too close to count as the next one.
    const auto close = midiClip (track, 1.0005, 0.4); // x 100 to 140, drawn above the first
    showLane (track);
    setTool (Tool::glue);
    const auto expected = "There is no clip to the right of this one that it can be glued to.";

    // x 180 is past the end of the short clip at 140, so the click reaches the first clip below
    // it.
    mouse.click ({ 180, 40 });
    ASSERT_EQ (messages.size(), 1);
    EXPECT_EQ (messages[0], expected);
    // A refused glue leaves both clips as they were.
    EXPECT_EQ (tracks->getClips (track).size(), 2);

    const auto later = midiClip (track, 3.0, 1.0);
    refreshLane();
    // The first clip now finds the one at 3.0 s and skips the close one. The result spans the gap,
    // from 1.0 s to 4.0 s.
    mouse.click ({ 180, 40 });
    EXPECT_EQ (messages.size(), 1);
    const auto remaining = tracks->getClips (track);
    ASSERT_EQ (remaining.size(), 2);
    EXPECT_EQ (infoOf (track, close).id, close);
    // infoOf gives an empty id for a clip that is gone. The glued clip has an id of its own, and
    // neither of its two sources survives.
    EXPECT_TRUE (infoOf (track, first).id.isEmpty());
    EXPECT_TRUE (infoOf (track, later).id.isEmpty());
    // The close clip is left over beside the glued one, so the other of the two is picked without
    // relying on their order.
    const auto glued = remaining[0].id == close ? remaining[1] : remaining[0];
    EXPECT_NEAR (glued.start, 1.0, 1.0e-6);
    EXPECT_NEAR (glued.length, 3.0, 1.0e-6);

    // The last clip of the track.
    refreshLane();
    mouse.click ({ 350, 40 });
    EXPECT_EQ (messages.size(), 2);
    EXPECT_EQ (messages[1], expected);
}

// Drawing from right to left gives the same clip as from left to right: the smaller time is the
// start. From x 400 to 150 that makes 1.5 s with a length of 2.5 s.
TEST_F (TrackLaneGestureTest, ThePencilDrawsEitherWayAClickMakesOneBarAndAnAudioTrackGetsAMessage)
{
    auto& keys = midiTrack ("Keys");
    showLane (keys);
    setTool (Tool::draw);

    dragFromTo ({ 400, 40 }, { 150, 40 });
    auto made = tracks->getClips (keys);
    ASSERT_EQ (made.size(), 1);
    EXPECT_TRUE (made[0].isMidi);
    EXPECT_NEAR (made[0].start, 1.5, 1.0e-6);
    EXPECT_NEAR (made[0].length, 2.5, 1.0e-6);
    EXPECT_EQ (undoNames().strings.getLast(), "Add MIDI clip");

    // A click has no length to draw, so the clip gets a default of one bar, starting at the
    // clicked time.
    mouse.click ({ 500, 40 });
    made = tracks->getClips (keys);
    ASSERT_EQ (made.size(), 2);
    EXPECT_NEAR (made[1].start, 5.0, 1.0e-6);
    EXPECT_NEAR (made[1].length, 2.0, 1.0e-6) << "one bar of 4/4 at 120 BPM";
    EXPECT_TRUE (messages.isEmpty());

    auto& audio = addTrack ("Audio");
    showLane (audio);
    setTool (Tool::draw);
    const auto before = undoNames();
    // On a track that can't hold drawn MIDI clips the whole drag yields one message and leaves
    // neither a clip nor an undo step.
    dragFromTo ({ 100, 40 }, { 300, 40 });
    EXPECT_TRUE (tracks->getClips (audio).isEmpty());
    EXPECT_EQ (undoNames(), before);
    ASSERT_EQ (messages.size(), 1);
    EXPECT_EQ (
        messages[0],
        "The pencil creates MIDI clips and needs an instrument track for that. Create an \"Instrument\" track above.");
}

// The kind of clip decides which editor opens, not the kind of track: the audio clip sits on a
// MIDI track here.
TEST_F (TrackLaneGestureTest, DoubleClicksOpenTheClipsEditorsOrDrawOnInstrumentTracks)
{
    auto& keys = midiTrack ("Keys");
    const auto midi = midiClip (keys, 1.0, 1.0);
    const auto audio = importWav (keys, 3.0, 1.0);
    showLane (keys);
    juce::StringArray opened;
    lane->onOpenMidiClip = [&] (const juce::String& id) { opened.add ("midi " + id); };
    lane->onOpenAudioClip = [&] (const juce::String& id) { opened.add ("audio " + id); };

    // The three points are the MIDI clip, the audio clip and empty space. On empty space of a MIDI
    // track a double-click adds a bar at 6.0 s without the pencil being chosen.
    for (int x : { 150, 350, 600 })
    {
        mouse.click ({ x, 40 });
        // The second press at the same place is what turns the click before it into a
        // double-click.
        mouse.pressAgain ({ x, 40 });
        mouse.release ({ x, 40 });
    }

    EXPECT_EQ (opened, juce::StringArray ("midi " + midi, "audio " + audio));
    const auto made = tracks->getClips (keys);
    ASSERT_EQ (made.size(), 3);
    EXPECT_NEAR (made.getLast().start, 6.0, 1.0e-6);
    EXPECT_NEAR (made.getLast().length, 2.0, 1.0e-6);
}

// A click on a take row covers no time and only switches the take. A drag across it uses that take
// for the dragged range, which splits the clip.
TEST_F (TrackLaneGestureTest, CompingShorterThanAHundredthOfASecondOnlyMakesTheTakeCurrent)
{
    auto& track = addTrack ("Vocals");
    const auto id = importWav (track, 1.0, 2.0, "take1.wav"); // x 100 to 300
    for (auto name : { "take2.wav", "take3.wav" })
    {
        const auto file = folder / ("outside/" + juce::String (name));
        nq::test::writeWav (file, 2.0);
        ASSERT_TRUE (clips->addTakeFromFile (id, file));
    }
    ASSERT_TRUE (clips->setShowingTakes (id, true));
    showLane (track);
    // Each of the three takes has a row of 18 px, plus 4 px: 58 px below the 80 px of the clips.
    ASSERT_EQ (lane->getExtraHeight(), 3 * 18 + 4);
    ASSERT_EQ (lane->getHeight(), 80 + 58);

    // Take rows at y 80, 98 and 116.
    mouse.click ({ 150, 100 });
    // y 100 falls into the second row, 98 to 115, which is take index 1.
    EXPECT_EQ (infoOf (track, id).currentTake, 1);
    EXPECT_EQ (undoNames().strings.getLast(), "Select take");

    refreshLane();
    // y 125 is in the third row. The drag from x 120 to 160 cuts the clip into 1.0 to 1.2, 1.2 to
    // 1.6 and 1.6 to 3.0 s.
    dragFromTo ({ 120, 125 }, { 160, 125 });
    EXPECT_EQ (undoNames().strings.getLast(), "Take for range");
    const auto parts = tracks->getClips (track);
    EXPECT_EQ (parts.size(), 3) << "split at 1.2 s and 1.6 s";
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("|");
}

// One click at 1.5 s per tool, each on a track of its own. Tools without an undo step must leave
// the clip and the undo list alone.
TEST_F (TrackLaneGestureTest, ClicksOfTheOneClipTools)
{
    struct Case
    {
        Tool tool;
        juce::ModifierKeys keys;
        const char* undoStep; // none: no edit
        int clipsAfter;
    };
    const Case cases[] = {
        { Tool::split, {}, "Split clip", 2 }, { Tool::erase, {}, "Delete clip", 0 },
        { Tool::mute, {}, "Mute clips", 1 },  { Tool::select, {}, nullptr, 1 },
        { Tool::zoom, {}, nullptr, 1 },       { Tool::zoom, altKey, nullptr, 1 },
        { Tool::range, {}, nullptr, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int)c.tool);
        auto& track = addTrack ("A");
        importWav (track, 1.0, 2.0);
        showLane (track);
        setTool (c.tool);
        std::vector<std::pair<double, bool>> zooms;
        // Zooming is left to the owner, who gets the time under the mouse and the direction. Alt
        // turns zooming in into zooming out.
        lane->onZoomAt = [&] (double t, bool in) { zooms.emplace_back (t, in); };
        const auto before = undoNames();

        mouse.click ({ 150, 40 }, c.keys);

        EXPECT_EQ (tracks->getClips (track).size(), c.clipsAfter);
        if (c.undoStep == nullptr)
        {
            EXPECT_EQ (undoNames(), before);
        }
        else
            EXPECT_EQ (undoNames().strings.getLast(), c.undoStep);

        if (c.tool == Tool::split)
        {
            EXPECT_NEAR (tracks->getClips (track)[1].start, 1.5, 1.0e-6);
        }
        if (c.tool == Tool::mute)
        {
            EXPECT_TRUE (tracks->getClips (track)[0].muted);
        }
        if (c.tool == Tool::zoom)
        {
            ASSERT_EQ (zooms.size(), 1);
            EXPECT_NEAR (zooms[0].first, 1.5, 1.0e-6);
            EXPECT_EQ (zooms[0].second, !c.keys.isAltDown());
        }
    }
}

// Selecting is also up to the owner. A plain press on a selected clip is not reported, so a drag
// can then move the whole selection, while Ctrl is passed on in any case.
TEST_F (TrackLaneGestureTest, SelectPressesKeepAMultipleSelectionAndEmptySpaceClearsAndStartsTheMarquee)
{
    auto& track = addTrack ("A");
    const auto id = importWav (track, 1.0, 2.0);
    showLane (track);
    juce::StringArray calls;
    lane->onPressed = [&] { calls.add ("pressed"); };
    lane->onClearSelection = [&] { calls.add ("clear"); };
    lane->onMarqueeStart = [&] (juce::Point<int>, juce::ModifierKeys) { calls.add ("start"); };
    lane->onMarqueeDrag = [&] (juce::Point<int>, juce::ModifierKeys) { calls.add ("drag"); };
    lane->onMarqueeEnd = [&] (juce::Point<int>, juce::ModifierKeys) { calls.add ("end"); };

    mouse.click ({ 150, 40 });
    // The lane doesn't select by itself, so the test does it as the owner would. Without this line
    // the second click would be reported like the first.
    lane->setSelectedClips ({ id });
    mouse.click ({ 150, 40 });
    mouse.click ({ 150, 40 }, ctrlKey);
    EXPECT_EQ (selections, juce::StringArray (id, id + " ctrl"))
        << "a plain press on a selected clip keeps the selection";

    calls.clear();
    dragFromTo ({ 600, 40 }, { 700, 60 });
    mouse.click ({ 600, 40 }, ctrlKey);
    // The drag gives two "drag" calls because dragFromTo moves in two steps. The Ctrl click still
    // starts and ends a marquee but lacks "clear", so the selection is kept.
    EXPECT_EQ (calls,
               juce::StringArray ({ "pressed", "clear", "start", "drag", "drag", "end", "pressed", "start", "end" }));
}

// When the service refuses an edit, its text must appear in the messages exactly once, and in the
// log behind a fixed prefix. The clip has to look unchanged afterwards.
TEST_F (TrackLaneGestureTest, ARefusedStretchAndASplitOnABakedTrackShowTheServicesTextOnceAndLogIt)
{
    auto& track = addTrack ("A");
    const auto id = importWav (track, 2.0, 2.0); // x 200 to 400
    // Ties the clip's length to the tempo, which is the reason the stretch is refused.
    ASSERT_TRUE (clips->setFollowsTempo ({ id }, true, 120.0));
    showLane (track);

    dragFromTo ({ 398, 40 }, { 598, 40 }, altKey);
    const juce::String refused =
        "The clip follows the project tempo, so the tempo determines its length. Turn off \"Follow tempo\" first.";
    EXPECT_EQ (messages, juce::StringArray (refused));
    EXPECT_TRUE (log.lines.contains ("Clip-Aktion fehlgeschlagen: " + refused)) << log.lines.joinIntoString ("|");
    EXPECT_EQ (viewOf (id)->getWidth(), 200) << "snapped back to its real length";

    messages.clear();
    // Bakes the track directly in the model, so the lane has to be refreshed before it is used
    // again.
    nq::te::setFrozen (track, true, nq::te::FreezeType::individualFreeze, nullptr);
    refreshLane();
    setTool (Tool::split);
    mouse.click ({ 300, 40 });
    const juce::String baked = "\"A\" is baked. To edit it, unbake it first (track header or inspector).";
    EXPECT_EQ (messages, juce::StringArray (baked));
    EXPECT_EQ (log.lines.strings.getLast(), "Clip-Aktion fehlgeschlagen: " + baked);
    EXPECT_EQ (tracks->getClips (track).size(), 1);
}

// With onMoveClips set the lane edits nothing itself: it previews, reports the clip with the time
// difference and puts the view back.
TEST_F (TrackLaneGestureTest, MovesGoToTheOwnerWhenItListensAndToTheClipServiceOtherwise)
{
    auto& track = addTrack ("A");
    const auto id = importWav (track, 1.0, 2.0); // x 100 to 300
    showLane (track);
    std::vector<double> previews;
    std::vector<std::pair<juce::String, double>> moves;

    // Without a listener: one "Move clip", never before 0.
    dragFromTo ({ 200, 40 }, { 0, 40 });
    EXPECT_NEAR (infoOf (track, id).start, 0.0, 1.0e-6);
    EXPECT_EQ (undoNames().strings.getLast(), "Move clip");

    refreshLane();
    lane->onMovePreview = [&] (double start, int) { previews.push_back (start); };
    lane->onMoveClips = [&] (const juce::String& clip, double delta, int) { moves.emplace_back (clip, delta); };
    const auto before = undoNames();
    dragFromTo ({ 100, 40 }, { 250, 40 });
    // The previews are start times, one per drag step: 75 px and 150 px from the clip's start at
    // 0.
    EXPECT_EQ (previews, (std::vector<double> { 0.75, 1.5 }));
    ASSERT_EQ (moves.size(), 1);
    EXPECT_EQ (moves[0].first, id);
    EXPECT_NEAR (moves[0].second, 1.5, 1.0e-6);
    EXPECT_EQ (undoNames(), before);
    EXPECT_EQ (viewOf (id)->getX(), 0) << "back in place until the owner's move arrives";

    // Straight down, to another row.
    dragFromTo ({ 100, 40 }, { 100, 70 });
    ASSERT_EQ (moves.size(), 2);
    // A move without any time difference is reported too, since a drag to another row is still a
    // move.
    EXPECT_EQ (moves[1].second, 0.0);
}

// What snaps is the resulting time, not the dragged distance: the clip at 1.0 s dragged by 0.37 s
// would start at 1.37 s and lands on 1.5 s.
TEST_F (TrackLaneGestureTest, MouseTimesSnapToTheBeatWhileSnapping)
{
    // Beats are 0.5 s: 0.37 s of drag and a click at 1.63 s land on 1.5 s.
    auto& keys = midiTrack ("Keys");
    const auto id = midiClip (keys, 1.0, 1.0); // x 100 to 200
    showLane (keys, true);

    dragFromTo ({ 150, 40 }, { 187, 40 });
    EXPECT_NEAR (infoOf (keys, id).start, 1.5, 1.0e-6);

    refreshLane();
    // The end would be at 2.87 s and snaps to 3.0 s. The start found by the previous drag, 1.5 s,
    // stays.
    dragFromTo ({ 248, 40 }, { 285, 40 }); // the right edge, from 2.5 s to 2.87 s
    EXPECT_NEAR (infoOf (keys, id).start + infoOf (keys, id).length, 3.0, 1.0e-6);

    refreshLane();
    // Scale and scroll stay at 100 px per second from 0; only the tool changes, with the beat grid
    // and snapping still on. The click at 2.63 s then splits at 2.5 s.
    lane->setSettings ({ { 100.0, 0.0 }, Tool::split, { nq::services::GridResolution::Type::beat, {} }, true });
    mouse.click ({ 263, 40 });
    const auto parts = tracks->getClips (keys);
    ASSERT_EQ (parts.size(), 2);
    EXPECT_NEAR (parts[1].start, 2.5, 1.0e-6);

    lane->setSettings ({ { 100.0, 0.0 }, Tool::draw, { nq::services::GridResolution::Type::beat, {} }, true });
    mouse.click ({ 563, 40 });
    const auto drawn = tracks->getClips (keys);
    ASSERT_EQ (drawn.size(), 3);
    // The click at 5.63 s snaps back to 5.5 s, so the pencil uses the same grid as the other
    // tools.
    EXPECT_NEAR (drawn[2].start, 5.5, 1.0e-6);
}
} // namespace
