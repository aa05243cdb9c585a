/*
 * Plays mouse gestures, nudges, clip actions and menu answers against the arrange view and checks
 * the selection, the edits and the undo steps that follow. Two fixtures lay out the rows: one with
 * two clips on the first of two tracks, the other with a folder between plain tracks. Gestures go
 * through a mouse helper at points given as row and seconds, so the rows and the time mapping must
 * have settled first. What the view holds is read through the probe, and the project's state
 * through the services.
 */
#include "nq/ui/lanes/ClipView.h"
#include "nq/ui/lanes/FolderHeader.h"
#include "nq/ui/window/MenuSeam.h"

#include "ArrangeViewFixture.h"

namespace
{
using nq::test::ArrangePeerMouse;
using nq::test::ArrangeViewTest;
using nq::ui::ArrangeView;
using nq::ui::ClipAction;
using nq::ui::Tool;

const juce::ModifierKeys noKeys;
const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);

/** Two tracks at 100 px a second; the first holds clips at 1 to 2 s and 3 to 4 s. */
class ArrangeSelectionTest : public ArrangeViewTest
{
protected:
    // The view opens on finished content, then gets its mapping. It settles last because inLane()
    // turns seconds into pixels and needs the final layout.
    void SetUp() override
    {
        ArrangeViewTest::SetUp();
        first = &audioTrack ("First");
        second = &audioTrack ("Second");
        one = addClip (*first, 1.0);
        two = addClip (*first, 3.0);
        openView();
        setMapping (100.0);
        settle();
    }

    juce::StringArray selected() const { return probe().getSelectedClipIds(); }
    // Sorts the expected ids, since clip ids have no order a test could know beforehand and the
    // lists are compared entry by entry.
    static juce::StringArray ids (std::initializer_list<juce::String> list)
    {
        juce::StringArray result (list.begin(), (int)list.size());
        result.sort (false);
        return result;
    }

    nq::te::AudioTrack* first = nullptr;
    nq::te::AudioTrack* second = nullptr;
    juce::String one, two;
};

// Both clips lie on row 0: 1.5 s hits the middle of the first and 3.5 s the middle of the second.
TEST_F (ArrangeSelectionTest, ClicksWithCtrlToggleAndPlainClicksSelectOnlyTheClip)
{
    ArrangePeerMouse mouse (*view);
    struct Step
    {
        double at;
        juce::ModifierKeys keys;
        std::vector<int> expected; // 1 and 2 for the clips
    };

    // Each step starts from the selection the one before it left, so the order matters. Ctrl adds
    // 2 to { 1 }, then takes 1 away again; the last step shows that shift adds 1 to { 2 }.
    const Step steps[] = {
        { 1.5, noKeys, { 1 } }, { 3.5, ctrl, { 1, 2 } }, { 1.5, ctrl, { 2 } },     { 1.5, ctrl, { 1, 2 } },
        { 3.5, ctrl, { 1 } },   { 3.5, noKeys, { 2 } },  { 1.5, shift, { 1, 2 } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.at) + " " + juce::String (step.keys.getRawFlags()));
        const auto at = inLane (0, step.at);
        mouse.press (at, step.keys);
        mouse.release (at);

        juce::StringArray expected;
        // The table uses 1 and 2 because the real ids exist only once the clips are made.
        for (int clip : step.expected)
            expected.add (clip == 1 ? one : two);
        expected.sort (false);
        EXPECT_EQ (selected(), expected);
    }

    // A plain press on a clip of a multiple selection keeps it for moving; the release without a
    // move leaves only the clip clicked, also after "select all".
    mouse.press (inLane (0, 3.5));
    // Both clips are still selected from the last step. The press alone must not change that, or a
    // drag could not move several clips together.
    EXPECT_EQ (selected(), ids ({ one, two }));
    mouse.release (inLane (0, 3.5));
    EXPECT_EQ (selected(), ids ({ two }));
    view->selectAllClips();
    ASSERT_EQ (selected(), ids ({ one, two }));
    mouse.press (inLane (0, 1.5));
    mouse.release (inLane (0, 1.5));
    EXPECT_EQ (selected(), ids ({ one }));

    // The lane shows the set.
    int shown = 0;
    for (auto* child : row (0).lane->getChildren())
        if (auto* clipView = dynamic_cast<nq::ui::ClipView*> (child))
        {
            ++shown;
            EXPECT_EQ (clipView->isSelected(), clipView->getClipInfo().id == one);
        }
    // Without this count the loop would also pass if the lane had no clip views at all.
    EXPECT_EQ (shown, 2);
}

// Whether a drag was a click or a band is judged by its length, not by what it reached: 3 px
// already gets to the clip's edge and still selects nothing.
TEST_F (ArrangeSelectionTest, ARubberBandOfThreePixelsIsAClickAndOfFourSelectsWhatItTouches)
{
    ArrangePeerMouse mouse (*view);

    struct Case
    {
        int distance;
        juce::ModifierKeys keys;
        bool twoSelectedAfter, oneSelectedAfter;
    };

    // The band starts 3 px left of the first clip and runs right; the second clip is selected before.
    const Case cases[] = {
        { 3, shift, true, false },
        { 4, shift, true, true },
        { 4, ctrl, true, true },
        { 4, noKeys, false, true },
    };

    // Each case starts by selecting just the second clip. The press at 0.97 s is pixel 97 and the
    // clip starts at pixel 100, so 4 px ends at 101, inside it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.distance) + " " + juce::String (c.keys.getRawFlags()));
        probe().selectClip (two, noKeys);
        const auto from = inLane (0, 0.97);
        mouse.press (from, c.keys);
        mouse.dragTo (from + juce::Point<int> (c.distance / 2, 0));
        // The band is shown after only 1 or 2 px, so the limit decides what the release does and
        // not whether the band is drawn.
        EXPECT_TRUE (probe().getMarquee().has_value());
        mouse.dragTo (from + juce::Point<int> (c.distance, 0));
        mouse.release (from + juce::Point<int> (c.distance, 0));
        EXPECT_FALSE (probe().getMarquee().has_value());
        // With shift or ctrl the band adds to the selection; without a key it replaces it, so the
        // second clip is dropped.
        EXPECT_EQ (selected().contains (two), c.twoSelectedAfter);
        EXPECT_EQ (selected().contains (one), c.oneSelectedAfter);
    }
}

TEST_F (ArrangeSelectionTest, RangeDragsSnapUnlessShiftIsHeldAndCoverTheRowsTheyCross)
{
    ArrangePeerMouse mouse (*view);
    view->setTool (Tool::range);

    // 1.23 s lies closest to the beat at 1.0 s and 2.77 s to the one at 3.0 s. The drag ends on
    // the second row, so both tracks belong to the range.
    mouse.drag (inLane (0, 1.23), inLane (1, 2.77));
    ASSERT_TRUE (view->getRangeSelection().has_value());
    EXPECT_DOUBLE_EQ (view->getRangeSelection()->startSeconds, 1.0);
    EXPECT_DOUBLE_EQ (view->getRangeSelection()->endSeconds, 3.0);
    EXPECT_EQ (view->getRangeSelection()->tracks, (juce::Array<nq::te::AudioTrack*> { first, second }));

    // Dragged from right to left, the range still has its smaller time as the start. Shift keeps
    // the exact times, which fall on whole pixels, 123 and 277.
    mouse.drag (inLane (0, 2.77), inLane (0, 1.23), shift);
    ASSERT_TRUE (view->getRangeSelection().has_value());
    EXPECT_NEAR (view->getRangeSelection()->startSeconds, 1.23, 1e-9);
    EXPECT_NEAR (view->getRangeSelection()->endSeconds, 2.77, 1e-9);
    EXPECT_EQ (view->getRangeSelection()->tracks, (juce::Array<nq::te::AudioTrack*> { first }));

    // A click without dragging removes the range; so does choosing another tool.
    mouse.drag (inLane (1, 2.0), inLane (1, 2.02));
    EXPECT_FALSE (view->getRangeSelection().has_value());
    mouse.drag (inLane (0, 1.0), inLane (0, 2.0));
    EXPECT_TRUE (view->getRangeSelection().has_value());
    view->setTool (Tool::select);
    EXPECT_FALSE (view->getRangeSelection().has_value());
}

// A nudge moves by one beat, here 0.5 s. From 0.1 s that would end at -0.4 s, so the clip stops at
// 0.
TEST_F (ArrangeSelectionTest, NudgingNeverMovesBeforeTimeZero)
{
    const auto early = addClip (*second, 0.1);
    settle();
    probe().selectClip (early, noKeys);

    view->nudgeSelectedClips (-1);
    EXPECT_NEAR (clipInfo (early).start, 0.0, 1e-9);
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Move clips");
    view->nudgeSelectedClips (1);
    EXPECT_NEAR (clipInfo (early).start, 0.5, 1e-9);

    // At 0 already, a nudge to the left changes nothing and opens no step.
    view->nudgeSelectedClips (-1);
    // Taken with the clip back at 0 s, so that the next nudge has nothing left to move.
    const auto steps = undoNames().size();
    view->nudgeSelectedClips (-1);
    EXPECT_EQ (undoNames().size(), steps);
    EXPECT_NEAR (clipInfo (early).start, 0.0, 1e-9);
}

TEST_F (ArrangeSelectionTest, MuteAndReverseToggleFollowTheClipsNotYetInTheNewState)
{
    // Leaves the selection mixed, one clip muted and one not, which is the case where the toggle
    // has to choose a direction.
    ASSERT_TRUE (clips->setClipsMuted ({ one }, true));
    probe().selectClip (one, noKeys);
    probe().selectClip (two, shift);

    // One clip is not muted yet, so the toggle mutes both instead of flipping each. Only when all
    // are muted does the next call unmute them.
    view->performClipAction (ClipAction::muteToggle);
    EXPECT_TRUE (clipInfo (one).muted);
    EXPECT_TRUE (clipInfo (two).muted);
    view->performClipAction (ClipAction::muteToggle);
    EXPECT_FALSE (clipInfo (one).muted);
    EXPECT_FALSE (clipInfo (two).muted);

    // A MIDI clip does not count: with the audio clip reversed, the toggle turns it back.
    auto& keys = midiTrack ("Keys");
    settle();
    auto midi = midiClips->createEmptyClip (keys, 0.0, 2.0);
    ASSERT_TRUE (midi) << nq::test::messageOf (midi);
    ASSERT_TRUE (clips->setClipsReversed ({ one }, true));
    settle();
    probe().selectClip (one, noKeys);
    probe().selectClip (*midi, shift);
    // If the MIDI clip counted as not yet reversed, the toggle would reverse again and the audio
    // clip would stay as it is.
    view->performClipAction (ClipAction::reverseToggle);
    EXPECT_FALSE (clipInfo (one).reversed);
    // A MIDI clip within the selection is passed over without an error message.
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("|");
}

TEST_F (ArrangeSelectionTest, GlueNeedsTwoClipsAndLeavesTheGluedOneSelected)
{
    // Nothing is selected yet, so there is nothing to copy. One clip is enough for copying, while
    // glueing needs the second.
    EXPECT_FALSE (view->canPerformClipAction (ClipAction::copy));
    probe().selectClip (one, noKeys);
    EXPECT_TRUE (view->canPerformClipAction (ClipAction::copy));
    EXPECT_FALSE (view->canPerformClipAction (ClipAction::glue));
    EXPECT_FALSE (view->canPerformClipAction (static_cast<ClipAction> (10)));
    probe().selectClip (two, shift);
    EXPECT_TRUE (view->canPerformClipAction (ClipAction::glue));

    view->performClipAction (ClipAction::glue);
    settle();
    ASSERT_EQ (selected().size(), 1);
    EXPECT_EQ (tracks->getClips (*first).size(), 1);
    // Compared with the clip left on the track rather than with an old id, because the test does
    // not assume which id the glued clip has.
    EXPECT_EQ (selected()[0], tracks->getClips (*first)[0].id);

    // Paste needs a clipboard and a selected track; without a track it says so.
    view->performClipAction (ClipAction::copy);
    view->selectTrack (nullptr);
    // The clipboard was filled just before, so the missing track alone makes this false.
    EXPECT_FALSE (view->canPerformClipAction (ClipAction::paste));
    view->performClipAction (ClipAction::paste);
    EXPECT_EQ (errors, juce::StringArray ("Select a track first to paste."));
}

TEST_F (ArrangeSelectionTest, TheRangeMenuWithoutARangeShowsItsItemsDisabledAndWithOneActs)
{
    std::vector<juce::PopupMenu> menus;
    int answer = 0;
    // Keeps a copy of each menu and answers at once, so the chosen action has run by the time
    // showRangeMenu() returns. The answer is read at that moment; 0 means that nothing was chosen.
    nq::ui::ScopedMenuHandler handler (
        [&] (juce::PopupMenu menu, const juce::PopupMenu::Options&, nq::ui::MenuReply reply)
        {
            menus.push_back (menu);
            reply (answer);
        });

    probe().showRangeMenu ({ 400, 200 });
    ASSERT_EQ (menus.size(), 1u);
    std::vector<std::pair<int, bool>> items;
    juce::String header;

    for (juce::PopupMenu::MenuItemIterator it (menus[0]); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            header = item.text;
        else if (!item.isSeparator)
            items.emplace_back (item.itemID, item.isEnabled);
    }

    EXPECT_EQ (header, "No range: drag one with the range tool");
    // The ids are compared together with the enabled flags, because the answer further down picks
    // an item by its id.
    EXPECT_EQ (items, (std::vector<std::pair<int, bool>> {
                          { 1, false }, { 2, false }, { 3, false }, { 4, false }, { 5, false }, { 6, false } }));

    // With a range, item 5 loops it.
    view->setTool (Tool::range);
    ArrangePeerMouse mouse (*view);
    mouse.drag (inLane (0, 1.0), inLane (0, 3.0));
    ASSERT_TRUE (view->getRangeSelection().has_value());
    // Has to be set before the menu is shown, since the handler replies while it is being opened.
    answer = 5;
    probe().showRangeMenu ({ 400, 200 });
    ASSERT_EQ (menus.size(), 2u);
    EXPECT_TRUE (menus[1].containsAnyActiveItems());
    EXPECT_DOUBLE_EQ (timeline->getLoopRange().start, 1.0);
    EXPECT_DOUBLE_EQ (timeline->getLoopRange().end, 3.0);
    EXPECT_TRUE (timeline->isLooping());
    // Looping only reads the range; it stays selected for further actions.
    EXPECT_TRUE (view->getRangeSelection().has_value());
}

/** The rows: Top, folder "Box" (holding Inner), Bottom. */
class ArrangeReorderTest : public ArrangeViewTest
{
protected:
    // Moving "Inner" gives the row order Top, Box, Inner, Bottom. Track rows are numbered without
    // the folder, so row (1) is Inner and row (2) is Bottom.
    void SetUp() override
    {
        ArrangeViewTest::SetUp();
        top = &audioTrack ("Top");
        box = &folderTrack ("Box");
        inner = &audioTrack ("Inner");
        bottom = &audioTrack ("Bottom");
        ASSERT_TRUE (tracks->moveIntoFolder (*inner, box));
        openView();
    }

    nq::te::AudioTrack* top = nullptr;
    nq::te::FolderTrack* box = nullptr;
    nq::te::AudioTrack* inner = nullptr;
    nq::te::AudioTrack* bottom = nullptr;
};

TEST_F (ArrangeReorderTest, AHeaderDroppedInAFolderHeadersMiddleHalfGoesIntoIt)
{
    ASSERT_EQ (probe().getFolderRows().size(), 1u);
    // Screen coordinates, because reorderTargetAt() is given a screen position; the line it
    // returns is in view coordinates.
    const auto folderHeader = probe().getFolderRows()[0].header->getScreenBounds();
    ASSERT_EQ (folderHeader.getHeight(), 34);

    struct Case
    {
        int dy; // from the folder header's top
        bool intoFolder;
        nq::te::Track* before;
    };

    // The cases sit on both sides of each border. A quarter of 34 px is 8 in whole pixels: 7 still
    // means before the folder, 8 and 25 mean into it, and 26 means before its first track.
    const Case cases[] = {
        { 0, false, box },     { 7, false, box },    { 8, true, nullptr },
        { 25, true, nullptr }, { 26, false, inner }, // the lower quarter: past the folder's middle, before the next row
        { 33, false, inner },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dy);
        const auto target = probe().reorderTargetAt (folderHeader.getY() + c.dy);
        EXPECT_EQ (target.intoFolder, c.intoFolder ? box : nullptr);
        EXPECT_EQ (target.beforeTrack, c.before);
    }

    // Past the last row there is no track to go before and no folder to enter, which means the end
    // of the list. The line is drawn at the bottom of the last header.
    const auto below = probe().reorderTargetAt (row (2).header->getScreenBounds().getBottom() + 40);
    EXPECT_EQ (below.beforeTrack, nullptr);
    EXPECT_EQ (below.intoFolder, nullptr);
    EXPECT_EQ (below.lineY, inView (*row (2).header).getBottom());

    // Dragged by its name through the window: the bottom track goes into the folder.
    ArrangePeerMouse mouse (*view);
    juce::Label* label = nullptr;
    for (auto* child : row (2).header->getChildren())
        if (label == nullptr)
            label = dynamic_cast<juce::Label*> (child);
    ASSERT_NE (label, nullptr);
    const auto from = inView (*label).getCentre();
    const auto to = juce::Point<int> (from.x, inView (*probe().getFolderRows()[0].header).getCentreY());
    mouse.press (from);
    // A first move of 10 px starts the drag; the next one goes straight to the middle of the
    // folder's header.
    mouse.dragTo (from + juce::Point<int> (0, -10));
    mouse.dragTo (to);
    ASSERT_TRUE (probe().getReorderIndicator().has_value());
    EXPECT_EQ (probe().getReorderIndicator()->intoFolder, box);
    mouse.release (to);
    settle();
    EXPECT_FALSE (probe().getReorderIndicator().has_value());
    // Checked on the project itself, as the indicator only shows what the release would do.
    EXPECT_EQ (tracks->getParentFolder (*bottom), box);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("|");
}

/** A clip dragged from the first row to the second lands on the second row's track, though a
    hidden track and a collapsed folder's track lie between them in the project's track list. */
TEST_F (ArrangeViewTest, AClipMovedToAnotherRowLandsOnTheTrackThatRowShows)
{
    auto& from = audioTrack ("From");
    auto& hidden = audioTrack ("Hidden");
    auto& shut = folderTrack ("Shut");
    auto& inside = audioTrack ("Inside");
    auto& to = audioTrack ("To");
    ASSERT_TRUE (tracks->moveIntoFolder (inside, &shut));
    tracks->setHidden (hidden, true);
    tracks->setFolderCollapsed (shut, true);
    const auto clip = addClip (from, 1.0);
    openView();
    setMapping (100.0);
    settle();

    ASSERT_EQ (probe().getTrackRows().size(), 2u);
    ASSERT_EQ (row (1).track, &to);
    // Pins down why the row number cannot serve as an index into the track list: "To" is row 1 but
    // entry 3, and entry 1 is the hidden track.
    ASSERT_EQ (tracks->getAudioTracks(), (juce::Array<nq::te::AudioTrack*> { &from, &hidden, &inside, &to }));

    // Along its own row first: one step, "Move clips".
    ArrangePeerMouse mouse (*view);
    // Gripped at 1.5 s, half a second into the clip, and moved by 1 s: the start goes from 1.0 to
    // 2.0 s.
    mouse.drag (inLane (0, 1.5), inLane (0, 2.5));
    settle();
    EXPECT_NEAR (clipInfo (clip).start, 2.0, 1e-9);
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Move clips");

    // The clip now covers 2 to 3 s, so 2.5 s grips its middle. Pressing and releasing at the same
    // time position changes the track and keeps the start.
    mouse.press (inLane (0, 2.5));
    mouse.dragTo (inLane (0, 2.5, 20));
    mouse.dragTo (inLane (1, 2.5));
    ASSERT_TRUE (probe().getDropPreview().has_value());
    EXPECT_EQ (probe().getDropPreview()->rowIndex, 1);
    EXPECT_EQ (probe().getDropPreview()->label, "Move here");
    mouse.release (inLane (1, 2.5));
    settle();

    EXPECT_FALSE (probe().getDropPreview().has_value());
    EXPECT_EQ (trackOfClip (clip), &to);
    EXPECT_NEAR (clipInfo (clip).start, 2.0, 1e-9);
    // A change of track has its own undo name, unlike the move along the row above.
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Move clips to another track");
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("|");
}
} // namespace

// The start is rounded down to the cell that holds the pointer, not to the nearest grid line as in
// other drags.
TEST_F (ArrangeViewTest, ThePencilStartsAClipInTheGridCellUnderThePointer)
{
    auto& keys = midiTrack ("Keys");
    openView();
    setMapping (100.0); // a beat is 50 px, a bar 200 px
    view->setTool (Tool::draw);
    view->setSnapEnabled (true);
    settle();
    ArrangePeerMouse mouse (*view);

    struct Case
    {
        nq::services::GridResolution::Type grid;
        double pressSeconds, releaseSeconds, expectedStart, expectedEnd;
    };
    using Grid = nq::services::GridResolution::Type;
    // At 0.4 s the nearest beat would be 0.5 s, yet the clip starts at 0. With bars of 2 s, 1.6 s
    // also goes back to 0 and not on to 2 s. The releases lie on grid lines, so the ends need no
    // rounding.
    const Case cases[] = {
        { Grid::beat, 0.05, 2.0, 0.0, 2.0 }, // just right of bar 1
        { Grid::beat, 0.4, 2.0, 0.0, 2.0 }, // late in the first beat: still its cell
        { Grid::beat, 4.3, 6.0, 4.0, 6.0 },
        { Grid::bar, 1.6, 4.0, 0.0, 4.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pressSeconds));
        // Clips from the case before are removed, so that the press meets an empty lane and the
        // count of one below holds.
        for (const auto& clip : tracks->getClips (keys))
            ASSERT_TRUE (clips->deleteClip (clip.id));
        settle();
        view->setGridResolution ({ c.grid, {} });
        mouse.drag (inLane (0, c.pressSeconds), inLane (0, c.releaseSeconds));
        settle();
        const auto made = tracks->getClips (keys);
        ASSERT_EQ (made.size(), 1);
        EXPECT_NEAR (made[0].start, c.expectedStart, 1e-6);
        EXPECT_NEAR (made[0].start + made[0].length, c.expectedEnd, 1e-6);
    }
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
