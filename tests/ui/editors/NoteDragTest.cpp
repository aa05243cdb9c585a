/*
 * Tests the arithmetic of a mouse gesture on notes without a window, a clip or a service. A
 * gesture starts with beginEdit, beginDraw or beginLasso, and update then turns the pointer's
 * offset from the press and its position into dragged notes, a drawn note or a lasso rectangle.
 * Results are worked out from the state kept at the start of the gesture, so repeated updates do
 * not add up. The tests pin down snapping, the limits for pitch, time and velocity, and what a new
 * gesture clears.
 */
#include "nq/ui/editors/NoteDrag.h"

#include <gtest/gtest.h>

using nq::services::EditableNote;
using nq::ui::NoteDrag;
using Mode = NoteDrag::Mode;

namespace
{
/** 64 px per beat, quarter-beat grid, 12 px rows. */
const NoteDrag::Scale scale { 0.25, 64.0, 12, 128 };

// Starts an edit gesture on a fresh drag. The anchor is a note's index in the clip, not its place
// in the vector, so it must match the first field of one of the notes.
NoteDrag editOf (Mode mode, std::vector<EditableNote> notes, int anchor = 0, bool copy = false)
{
    NoteDrag drag;
    drag.beginEdit (mode, notes, anchor, copy);
    return drag;
}
} // namespace

TEST (NoteDragTest, DeadZoneEndsAfterTwoPixelsAndStaysLeft)
{
    struct Case
    {
        std::vector<juce::Point<int>> offsets;
        bool moved;
    };
    // The limit applies to each axis by itself: (2, 2) stays inside although it is about 2.8 px
    // away, while 3 px along one axis ends the zone.
    const Case cases[] = {
        { { { 2, 2 }, { -2, -2 } }, false },
        { { { 3, 0 } }, true },
        { { { 0, -3 } }, true },
        { { { 3, 0 }, { 0, 0 } }, true }, // back inside still counts as a drag
    };

    for (const auto& c : cases)
    {
        auto drag = editOf (Mode::Move, { { 0, 60, 1.0, 1.0, 100, {} } });
        for (auto offset : c.offsets)
            drag.update (offset, offset, scale);
        EXPECT_EQ (drag.moved, c.moved) << c.offsets.back().x << "," << c.offsets.back().y;
    }
}

TEST (NoteDragTest, MoveSnapsTheAnchorAndClampsTheGroup)
{
    struct Case
    {
        const char* what;
        std::vector<EditableNote> notes;
        juce::Point<int> offset;
        std::vector<std::pair<int, double>> expected; // pitch, start per note in index order
    };
    // Only the anchor is snapped and the others move by the same amount: 1.1 + 20 / 64 = 1.4125
    // snaps to 1.5, a shift of 0.4, so 1.6 becomes 2.0. Limits hold for the group as well. With
    // one note at 127 the other stays at 120 instead of closing the gap, and a block in time does
    // not block the pitch.
    const Case cases[] = {
        { "snaps the anchor, keeps distances",
          { { 0, 60, 1.1, 1, 100, {} }, { 1, 64, 1.6, 1, 100, {} } },
          { 20, 0 },
          { { 60, 1.5 }, { 64, 2.0 } } },
        { "up 11 px: no transpose", { { 0, 60, 1.0, 1, 100, {} } }, { 0, -11 }, { { 60, 1.0 } } },
        { "up 12 px: one semitone", { { 0, 60, 1.0, 1, 100, {} } }, { 0, -12 }, { { 61, 1.0 } } },
        { "down 12 px: minus one", { { 0, 60, 1.0, 1, 100, {} } }, { 0, 12 }, { { 59, 1.0 } } },
        { "earliest at 0 stays in time, pitch follows",
          { { 0, 60, 0.0, 1, 100, {} }, { 1, 62, 1.0, 1, 100, {} } },
          { -200, -24 },
          { { 62, 0.0 }, { 64, 1.0 } } },
        { "top note 127 cannot go up",
          { { 0, 120, 1.0, 1, 100, {} }, { 1, 127, 1.0, 1, 100, {} } },
          { 0, -36 },
          { { 120, 1.0 }, { 127, 1.0 } } },
        { "top note 127 still goes down",
          { { 0, 120, 1.0, 1, 100, {} }, { 1, 127, 1.0, 1, 100, {} } },
          { 0, 24 },
          { { 118, 1.0 }, { 125, 1.0 } } },
        { "bottom note 0 cannot go down",
          { { 0, 0, 1.0, 1, 100, {} }, { 1, 5, 1.0, 1, 100, {} } },
          { 0, 60 },
          { { 0, 1.0 }, { 5, 1.0 } } },
    };

    for (const auto& c : cases)
    {
        auto drag = editOf (Mode::Move, c.notes);
        drag.update (c.offset, c.offset, scale);
        ASSERT_EQ (drag.draggedNotes.size(), c.expected.size()) << c.what;
        size_t i = 0;
        for (const auto& [index, note] : drag.draggedNotes)
        {
            EXPECT_EQ (note.pitch, c.expected[i].first) << c.what;
            EXPECT_DOUBLE_EQ (note.startBeats, c.expected[i].second) << c.what;
            EXPECT_DOUBLE_EQ (note.lengthBeats, 1.0) << c.what;
            ++i;
        }
    }
}

TEST (NoteDragTest, EveryUpdateStartsFromTheGesturesStart)
{
    auto drag = editOf (Mode::Move, { { 3, 60, 1.0, 0.5, 90, "stacc" } }, 3);
    drag.update ({ 64, -12 }, {}, scale);
    // The second offset counts from the press: 1.0 + 32 / 64 = 1.5 at pitch 60. Adding it to the
    // first update would give 2.5 at pitch 61.
    drag.update ({ 32, 0 }, {}, scale);
    const auto& note = drag.draggedNotes.at (3);
    EXPECT_EQ (note.pitch, 60);
    EXPECT_DOUBLE_EQ (note.startBeats, 1.5);
    EXPECT_EQ (note.velocity, 90);
    EXPECT_EQ (note.articulation, "stacc");
    EXPECT_EQ (drag.startNotes.at (3).startBeats, 1.0);
}

TEST (NoteDragTest, TrimsKeepTheirLimits)
{
    struct Case
    {
        const char* what;
        Mode mode;
        int offsetX;
        double start, length;
    };
    // A note from 1 to 2 beats; 64 px is a beat.
    const Case cases[] = {
        { "start snaps, end stays", Mode::TrimStart, 20, 1.25, 0.75 },
        { "start past the end leaves 1/48", Mode::TrimStart, 300, 2.0 - 1.0 / 48.0, 1.0 / 48.0 },
        { "start not before 0", Mode::TrimStart, -200, 0.0, 2.0 },
        { "end snaps", Mode::TrimEnd, 40, 1.0, 1.75 },
        { "end left of the start leaves one grid step", Mode::TrimEnd, -200, 1.0, 0.25 },
    };

    for (const auto& c : cases)
    {
        auto drag = editOf (c.mode, { { 0, 60, 1.0, 1.0, 100, {} } });
        drag.update ({ c.offsetX, 0 }, {}, scale);
        const auto& note = drag.draggedNotes.at (0);
        EXPECT_NEAR (note.startBeats, c.start, 1e-12) << c.what;
        EXPECT_NEAR (note.lengthBeats, c.length, 1e-12) << c.what;
        EXPECT_EQ (note.pitch, 60) << c.what;
    }
}

TEST (NoteDragTest, VelocityFollowsTwoPixelsAStepWithinOneTo127)
{
    // Upward movement is negative and raises the velocity. Half steps are cut towards zero, so 1
    // px either way changes nothing. 198 px is 99 steps and reaches 1 exactly, while larger
    // offsets are held at 1 or 127. Both notes follow, not just the anchor.
    const std::pair<int, int> cases[] = { { 1, 100 },  { -1, 100 }, { -2, 101 },   { 2, 99 },
                                          { 1000, 1 }, { 198, 1 },  { -1000, 127 } };

    for (auto [offsetY, velocity] : cases)
    {
        auto drag = editOf (Mode::Velocity, { { 0, 60, 1.0, 1.0, 100, {} }, { 1, 62, 1.0, 1.0, 100, {} } });
        drag.update ({ 0, offsetY }, {}, scale);
        for (const auto& [index, note] : drag.draggedNotes)
            EXPECT_EQ (note.velocity, velocity) << offsetY;
    }
}

TEST (NoteDragTest, DrawnNoteGrowsToTheGridButNeverBelowItsStartLength)
{
    NoteDrag drag;
    drag.beginDraw ({ -1, 64, 1.0, 0.5, 100, {} });
    EXPECT_EQ (drag.mode, Mode::Draw);

    drag.update ({ 120, 0 }, { 184, -40 }, scale); // 2.875 beats snaps to 3
    // The snapped end at 3 less the start at 1.0 gives 2.0. The pointer's vertical movement leaves
    // the pitch alone, and pulling left of the start falls back to the first length of 0.5.
    EXPECT_DOUBLE_EQ (drag.drawnNote.lengthBeats, 2.0);
    EXPECT_EQ (drag.drawnNote.pitch, 64);
    EXPECT_DOUBLE_EQ (drag.drawnNote.startBeats, 1.0);

    drag.update ({ -64, 0 }, { 0, 0 }, scale);
    EXPECT_DOUBLE_EQ (drag.drawnNote.lengthBeats, 0.5);
}

TEST (NoteDragTest, LassoUpAndLeftStillHasAPositiveSize)
{
    NoteDrag drag;
    drag.beginLasso ({ 100, 200 });
    EXPECT_TRUE (drag.lassoRect.isEmpty());

    drag.update ({ -60, -50 }, { 40, 150 }, scale);
    EXPECT_EQ (drag.lassoRect, juce::Rectangle<int> (40, 150, 60, 50));
    // The rectangle is built anew between the press point and the pointer, so crossing to the
    // other side leaves nothing of the earlier area.
    drag.update ({ 10, 5 }, { 110, 205 }, scale);
    EXPECT_EQ (drag.lassoRect, juce::Rectangle<int> (100, 200, 10, 5));
}

TEST (NoteDragTest, BeginResetsAndTheFirstOfTwoIndicesWins)
{
    auto drag = editOf (Mode::Move, { { 0, 60, 1.0, 1.0, 100, {} } }, 0, true);
    // Sets the flags by hand so that the next begin has something to clear; a flag left over would
    // make the new gesture act like the last one.
    drag.moved = drag.selectOnlyOnRelease = true;

    // Both notes claim index 2. The first one is kept in the start notes and the dragged notes
    // alike, so the two maps cannot disagree about what is being dragged.
    drag.beginEdit (Mode::TrimEnd, { { 2, 50, 0.0, 1.0, 100, {} }, { 2, 70, 3.0, 1.0, 100, {} } }, 2, false);
    EXPECT_FALSE (drag.copy || drag.moved || drag.selectOnlyOnRelease);
    ASSERT_EQ (drag.startNotes.size(), 1u);
    EXPECT_EQ (drag.startNotes.at (2).pitch, 50);
    EXPECT_EQ (drag.draggedNotes.at (2).pitch, 50);

    drag.beginLasso ({ 1, 1 });
    EXPECT_TRUE (drag.startNotes.empty() && drag.draggedNotes.empty());
    EXPECT_EQ (drag.anchorIndex, -1);
}
