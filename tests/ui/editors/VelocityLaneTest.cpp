/*
 * Checks how the velocity lane turns mouse heights into note velocities and writes them to a MIDI
 * clip. The lane works on the snapshot last given to setClip, while velocities() reads the clip
 * afresh from the service, so a test hands over a new snapshot when the lane should know of a
 * change. Beats are 64 px apart and each bar stands at the left of its beat, which is why x 2 or 3
 * hits the first note and x 60 or 100 hits none.
 */
#include "nq/ui/editors/VelocityLane.h"

#include "LanesTestSupport.h"
#include "MouseGestures.h"
#include "nq/test/Snapshots.h"
#include "nq/test/LogCapture.h"

namespace
{
using nq::services::EditableNote;
using nq::test::LaneMouse;
using nq::ui::VelocityLane;

class VelocityLaneTest : public nq::test::LanesTest
{
protected:
    void SetUp() override
    {
        LanesTest::SetUp();
        lane = std::make_unique<VelocityLane> (*clips);
        lane->setSize (400, 106);
    }
    // The lane was built on the base fixture's clips, so it is destroyed before the base tears
    // down.
    void TearDown() override
    {
        lane.reset();
        LanesTest::TearDown();
    }

    /** Adds notes one beat apart at these velocities and hands the lane the snapshot. */
    void addNotesAt (std::initializer_list<int> velocities)
    {
        std::vector<EditableNote> notes;
        double start = 0.0;
        for (auto v : velocities)
            notes.push_back ({ 0, 60, start++, 0.5, v, {} });
        // Notes start at beats 0, 1, 2 and so on, so a note's index is also its beat. Adding them
        // is one undo step named Setup, which tests use to tell preparation from gestures.
        ASSERT_TRUE (clips->addNotes (clipId, notes, "Setup"));
        lane->setClip (snapshot());
    }

    std::vector<int> velocities() const
    {
        std::vector<int> result;
        for (const auto& n : snapshot().notes)
            result.push_back (n.velocity);
        return result;
    }

    std::unique_ptr<VelocityLane> lane;
};

TEST_F (VelocityLaneTest, TheTopRowIs127TheBottomRow1AndAClickWritesIt)
{
    EXPECT_EQ (VelocityLane::velocityForY (0, 106), 127);
    EXPECT_EQ (VelocityLane::velocityForY (105, 106), 1);
    EXPECT_EQ (VelocityLane::velocityForY (-40, 106), 127) << "above the lane is limited";
    EXPECT_EQ (VelocityLane::yForVelocity (127, 106), 6) << "the margin stays above the highest bar";

    addNotesAt ({ 64 });
    LaneMouse mouse (*lane);
    mouse.click ({ 3, 0 });
    EXPECT_EQ (velocities(), std::vector<int> { 127 });
    // The lane gets the written velocity back before the next click starts from it.
    lane->setClip (snapshot());
    mouse.click ({ 3, 105 });
    EXPECT_EQ (velocities(), std::vector<int> { 1 });
    const auto names = undoNames();
    // Everything up to and including Setup is cut off, leaving one step for each of the two
    // clicks.
    EXPECT_EQ (names.joinIntoString ("|").fromFirstOccurrenceOf ("Setup|", false, false),
               "Change velocity|Change velocity");

    mouse.click ({ 60, 10 });
    EXPECT_EQ (undoNames(), names) << "a press beside every bar writes nothing";
}

TEST_F (VelocityLaneTest, DraggingASelectedBarMovesTheWholeSelectionByTheSameAmount)
{
    struct Case
    {
        std::vector<int> selected;
        std::vector<int> expected;
    };
    // The first bar is dragged from 100 to 110, a change of +10. With all three selected, 120
    // would become 130 and stops at 127, while 30 becomes 40.
    const Case cases[] = {
        { { 0, 1, 2 }, { 110, 127, 40 } }, // the second is limited at 127
        { { 1, 2 }, { 110, 120, 30 } }, // the dragged bar is not selected: only it changes
        { { 0 }, { 110, 120, 30 } }, // one selected note drags alone
    };

    for (const auto& c : cases)
    {
        // Each case starts from fresh notes. In the first pass there is nothing to remove, so an
        // empty clip is accepted too.
        ASSERT_TRUE (clips->removeNotes (clipId, { 0, 1, 2 }) || snapshot().notes.empty());
        addNotesAt ({ 100, 120, 30 });
        // The selection consists of note indices, so it is set after the snapshot they refer to.
        lane->setSelectedNotes (c.selected);
        LaneMouse mouse (*lane);
        // The height of the press does not count: the change is measured from the note's velocity
        // of 100 to the pointer's 110.
        mouse.press ({ 2, 50 });
        mouse.dragTo ({ 4, lane->yForVelocity (110) });
        EXPECT_TRUE (lane->isDragging());
        mouse.release ({ 4, lane->yForVelocity (110) });
        EXPECT_FALSE (lane->isDragging());
        EXPECT_EQ (velocities(), c.expected) << "selected " << c.selected.size();
        EXPECT_EQ (undoNames()[undoNames().size() - 1], "Change velocity");
    }
}

TEST_F (VelocityLaneTest, ANewSnapshotEndsAGestureWithoutWritingAndAFailureIsReported)
{
    addNotesAt ({ 100 });
    const auto steps = undoNames().size();
    LaneMouse mouse (*lane);
    mouse.press ({ 2, 10 });
    // A snapshot arriving between press and release drops the gesture. At y 10 a write would have
    // changed the 100, so an unchanged step count shows that none took place.
    lane->setClip (snapshot());
    mouse.release ({ 2, 10 });
    EXPECT_EQ (undoNames().size(), steps);

    nq::test::LogCapture log;
    juce::StringArray errors;
    lane->onError = [&errors] (const juce::String& m) { errors.add (m); };
    auto stale = snapshot();
    // The lane still has a bar to hit, but the service cannot find its clip, so the write fails.
    // The message goes to onError as it is and to the log with a prefix.
    stale.clipId = "no such clip";
    lane->setClip (stale);
    mouse.click ({ 2, 10 });
    EXPECT_EQ (errors, juce::StringArray ("MIDI clip not found."));
    EXPECT_TRUE (log.take().contains ("Velocity: MIDI clip not found."));
    EXPECT_EQ (velocities(), std::vector<int> { 100 });
}

TEST_F (VelocityLaneTest, ALaneOfSixPixelsOrLessStartsNothingOnAPress)
{
    addNotesAt ({ 100 });
    const auto steps = undoNames().size();
    // The top margin takes 6 px, so at these heights no row is left that could stand for a
    // velocity.
    for (const int height : { 6, 3 })
    {
        lane->setSize (400, height);
        LaneMouse mouse (*lane);
        mouse.press ({ 2, 1 });
        EXPECT_FALSE (lane->isDragging()) << height;
        mouse.release ({ 2, 1 });
        EXPECT_EQ (undoNames().size(), steps) << height;
        EXPECT_EQ (velocities(), std::vector<int> { 100 }) << height;
        nq::test::paintComponent (*lane); // painting such a lane stays harmless
    }
}

TEST_F (VelocityLaneTest, SnapshotShowsBarsByVelocityAndSelection)
{
    addNotesAt ({ 20, 64, 100, 127 });
    lane->setSelectedNotes ({ 2 });
    lane->setSize (300, 72);
    const auto image = nq::test::paintComponent (*lane);
    EXPECT_TRUE (nq::test::saveSnapshot (image, "velocity-lane"));
    // At y 20 the bar of velocity 127 is drawn, that of 20 is not yet.
    EXPECT_NE (image.getPixelAt (3 * 64 + 3, 20), image.getPixelAt (100, 20));
    EXPECT_EQ (image.getPixelAt (3, 20), image.getPixelAt (100, 20));
}
} // namespace
