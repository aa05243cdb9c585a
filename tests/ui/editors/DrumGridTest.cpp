/*
 * Tests the drum grid and the names column alone, without services or a clip. The grid gets rows
 * and notes through setters and answers presses only through callbacks, which the fixture writes
 * down as text, so that one list comparison covers which requests were sent, with which values and
 * in which order. The grid does not change its own notes after a request. Painting is checked by
 * reading single pixels of a rendered image at places worked out from 80 px a beat and 22 px a
 * row.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/ui/editors/DrumGrid.h"
#include "nq/ui/editors/DrumNames.h"

#include "DrumEditorServices.h"
#include "MouseGestures.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
namespace drumTheme = nq::plugins::ui::theme;
using nq::services::EditableNote;
using nq::ui::DrumGrid;
using nq::ui::DrumRow;

/** Kick, snare and hi-hat rows (36, 38, 42; the hi-hat in a group of its own) at 80 px a beat
    over 4 beats, with every callback recorded as a line of text. */
class DrumGridTest : public ::testing::Test
{
protected:
    // Sets rows and callbacks only. Scale, clip length and grid step stay at the grid's defaults,
    // and the pixel positions in the tests depend on these.
    void SetUp() override
    {
        grid.setRows ({ { 36, "Kick", "Drums", true, {} },
                        { 38, "Snare", "Drums", true, {} },
                        { 42, "Hi-hat", "Cymbals", true, {} } });
        grid.onAddHit = [this] (int note, double beats)
        { calls.add ("add " + juce::String (note) + " " + juce::String (beats, 3)); };
        grid.onRemoveHit = [this] (int index) { calls.add ("remove " + juce::String (index)); };
        grid.onVelocityChange = [this] (int index, int velocity)
        { calls.add ("velocity " + juce::String (index) + " " + juce::String (velocity)); };
        grid.onAudition = [this] (int note, int velocity)
        { calls.add ("audition " + juce::String (note) + " " + juce::String (velocity)); };
    }

    // The index is the note's number in the clip and need not match its place in the list handed
    // to setNotes. The callbacks report this index, so the tests use uneven numbers to tell the
    // two apart.
    static EditableNote hit (int index, int pitch, double start, int velocity = 100)
    {
        return { index, pitch, start, 0.25, velocity, {} };
    }

    /** A press and release without movement at the point. */
    void click (juce::Point<int> at) { nq::test::DrumGridPress (grid, at).release(); }

    DrumGrid grid;
    juce::StringArray calls;
};

TEST_F (DrumGridTest, SnappingKeepsNewHitsOnTheGridInsideTheClip)
{
    struct Case
    {
        double length, gridStep, beats, expected;
    };
    const Case
        cases
            [] {
                { 4.0, 0.25, 3.9, 3.75 }, // the latest start, not the clip end
                { 4.0, 4.0 / 16.0, 4.3, 3.75 },
                { 4.0, 0.25, 0.12, 0.0 },
                { 4.0, 0.25, 0.13, 0.0 }, // the cell that holds the beat, not the nearest line
                { 4.0, 0.25, 0.24, 0.0 },
                { 4.0, 0.25, 0.25, 0.25 },
                { 4.0, 0.25, -0.6, 0.0 },
                { 4.0, 0.5, 2.2, 2.0 },
                { 4.0, 0.5, 2.45, 2.0 },
                { 0.25, 1.0, 0.7, 0.0 }, // a step longer than the clip: everything at the start
            };
    // One grid serves all cases, so each sets its length and step again. In the last case the
    // latest start would be 0.25 - 1 = -0.75, so the lower limit of 0 has to win.
    for (const auto& c : cases)
    {
        grid.setLengthBeats (c.length);
        grid.setGridBeats (c.gridStep);
        EXPECT_DOUBLE_EQ (grid.snapped (c.beats), c.expected) << c.length << " " << c.gridStep << " " << c.beats;
    }

    // 1/48 is about 0.0208 beats, below the smallest step of 1/32 beat, and is raised to it. The
    // next call shows that the limit itself is accepted unchanged.
    grid.setGridBeats (1.0 / 48.0); // the 1/128 triplet
    EXPECT_DOUBLE_EQ (grid.getGridBeats(), 0.03125);
    grid.setGridBeats (0.03125);
    EXPECT_DOUBLE_EQ (grid.getGridBeats(), 0.03125);
    // The limits are a quarter beat for the length, and 10 to 800 px for the scale; values outside
    // are moved to the nearer limit, not rejected.
    grid.setLengthBeats (0.1);
    EXPECT_DOUBLE_EQ (grid.getLengthBeats(), 0.25);
    grid.setPixelsPerBeat (2.0);
    EXPECT_DOUBLE_EQ (grid.getPixelsPerBeat(), 10.0);
    grid.setPixelsPerBeat (5000.0);
    EXPECT_DOUBLE_EQ (grid.getPixelsPerBeat(), 800.0);
}

TEST_F (DrumGridTest, HitTestFindsTheNearestHitOfTheRowByItsClipIndex)
{
    grid.setPixelsPerBeat (80.0);
    // Two snare hits 12 px apart (x 80 and 92), listed later-first in the clip's numbering.
    grid.setNotes ({ hit (7, 38, 1.0), hit (3, 38, 1.15), hit (5, 36, 1.0), hit (9, 50, 1.0) });
    const int snareY = 22 + 11;

    // x = 86 is 6 px from both hits, and index 7 wins because it comes first in the list, not
    // because of its number.
    EXPECT_EQ (grid.hitAt ({ 86, snareY }), std::optional (7)) << "a tie goes to the earlier note of the list";
    EXPECT_EQ (grid.hitAt ({ 91, snareY }), std::optional (3));
    EXPECT_EQ (grid.hitAt ({ 80, 11 }), std::optional (5));
    EXPECT_EQ (grid.hitAt ({ 72, snareY }), std::optional (7)) << "8 px away";
    EXPECT_EQ (grid.hitAt ({ 71, snareY }), std::nullopt) << "9 px away";
    EXPECT_EQ (grid.hitAt ({ 71, 11 }), std::nullopt);
    EXPECT_EQ (grid.hitAt ({ 80, -21 }), std::optional (5)) << "the 21 px above the grid count as the first row";
    // Integer division drops the fraction towards zero: -21 / 22 is 0, the first row, while -22 /
    // 22 is -1, no row.
    EXPECT_EQ (grid.hitAt ({ 80, -22 }), std::nullopt);
    EXPECT_EQ (grid.hitAt ({ 80, 66 }), std::nullopt) << "below the last row";
    EXPECT_EQ (grid.hitAt ({ 80, 44 + 11 }), std::nullopt) << "note 50 has no row";

    // At 80 px a beat, x = 50 is beat 0.625, in the cell from 0.5, and x = 71 is beat 0.8875, in
    // the cell from 0.75. The audition is sent before the request to add, each time with the
    // velocity of 100.
    click ({ 50, snareY + 22 });
    click ({ 71, snareY });
    EXPECT_EQ (calls, (juce::StringArray { "audition 42 100", "add 42 0.500", "audition 38 100", "add 38 0.750" }))
        << "9 px before a hit is an empty place: the press adds a hit in the cell under the pointer";

    // Further into a hit's own cell the hit is found, so a second click there deletes it.
    EXPECT_EQ (grid.hitAt ({ 99, 11 }), std::optional (5)) << "19 px into the kick's cell";
    EXPECT_EQ (grid.hitAt ({ 100, 11 }), std::nullopt) << "the next cell";
}

TEST_F (DrumGridTest, AClickOnAHitDeletesItAndAVerticalDragChangesItsVelocity)
{
    grid.setNotes ({ hit (4, 36, 1.0, 100) });
    const juce::Point<int> kick { 80, 11 };
    struct Case
    {
        // Distances from the press point, not steps from the previous drag. So { -3, 0 } ends
        // where it began and gives 100; added up, it would give 103.
        std::vector<int> drags;
        const char* expected;
    };
    const Case cases[] {
        { {}, "remove 4" },
        { { -2, 0 }, "remove 4" }, // within the dead zone
        { { -3 }, "velocity 4 103" },
        { { -3, 0 }, "velocity 4 100" }, // once moved, back to the start is a change
        { { -150 }, "velocity 4 127" },
        { { 150 }, "velocity 4 1" },
        { { 99 }, "velocity 4 1" },
        { { 98 }, "velocity 4 2" },
    };
    for (const auto& c : cases)
    {
        calls.clear();
        nq::test::DrumGridPress press (grid, kick);
        // Until the release, the press may still become a drag, so the choice between deleting and
        // changing the velocity has to wait. The single expected line also shows that pressing a
        // hit sends no audition.
        EXPECT_TRUE (calls.isEmpty()) << "nothing is sent on the press";
        for (int dy : c.drags)
            press.dragBy (dy);
        press.release();
        EXPECT_EQ (calls, juce::StringArray (c.expected));
    }

    calls.clear();
    nq::test::DrumGridPress press (grid, kick);
    press.dragBy (-20);
    // Hit 4 comes back at another beat and with velocity 50. The drag keeps its index and the 100
    // it started from, so the result is 100 + 20 and not 50 + 20.
    grid.setNotes ({ hit (2, 38, 0.0), hit (4, 36, 3.0, 50) });
    press.release();
    EXPECT_EQ (calls, juce::StringArray ("velocity 4 120")) << "a reload during the drag keeps the drag";
}

TEST_F (DrumGridTest, PaintingTintsOddRowsAndDrawsHitsOnTheirRowsOnly)
{
    grid.setNotes ({ hit (0, 36, 1.0, 127), hit (1, 42, 2.0, 40), hit (2, 50, 3.0, 127) });
    grid.setPlayheadBeats (1.5);
    // Four beats at 80 px, plus one pixel for the closing line at x = 320.
    EXPECT_EQ (grid.getWidth(), 321);
    EXPECT_EQ (grid.getHeight(), 66);
    const auto image = nq::test::paintComponent (grid);
    EXPECT_TRUE (nq::test::saveSnapshot (image, "DrumGrid"));

    const auto base = drumTheme::backgroundBase;
    const auto tinted = base.overlaidWith (drumTheme::backgroundPanel.withAlpha (0.5f));
    // x = 50 lies between the grid lines at 40 and 60, so the pixel shows the row's background
    // alone.
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (50, 11), base)) << "row 0 is never tinted";
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (50, 33), tinted));
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (50, 55), base));
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (50, 44), drumTheme::borderStrong))
        << "the group changes there";
    // Beat 1.5 is at x = 120.
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (120, 5), drumTheme::record)) << "play head";

    const auto loud = base.overlaidWith (drumTheme::accent);
    // Two pixels right of the hit's centre at x = 80, inside the diamond but beside the beat line.
    // The checks at 162 and 242 keep the same distance from beats 2 and 3.
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (82, 11), loud)) << "a full-velocity diamond is opaque";
    const auto soft = image.getPixelAt (162, 55);
    EXPECT_NE (soft, base);
    EXPECT_LT (soft.getBlue(), loud.getBlue()) << "a soft hit is paler";
    // Six pixels below the centre of row 2, a diamond of velocity 40 has already ended.
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (162, 61), base)) << "and smaller";
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (242, 11), base)) << "note 50 has no row and is not drawn";
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (242, 55), base));

    // NaN is unequal to every number, itself included, so a comparison with the old position
    // reports a change. It has no place on the time axis, so the grid line at x = 120 shows again.
    grid.setPlayheadBeats (std::numeric_limits<double>::quiet_NaN());
    ASSERT_TRUE (grid.getPlayheadBeats().has_value()) << "a NaN counts as a change";
    EXPECT_TRUE (nq::test::nearlySame (nq::test::paintComponent (grid).getPixelAt (120, 5),
                                       base.overlaidWith (drumTheme::gridBeat.withAlpha (0.5f))))
        << "and is not drawn";

    // The notes are still set, but without rows they have no place. The grid lines are drawn all
    // the same: beat 1 at x = 80 in the stronger colour, the quarter-beat line at x = 100 in the
    // half-transparent one.
    grid.setRows ({});
    EXPECT_EQ (grid.getHeight(), 22) << "an empty grid keeps one row's height";
    const auto empty = nq::test::paintComponent (grid);
    EXPECT_TRUE (nq::test::nearlySame (empty.getPixelAt (82, 11), base)) << "no rows, no hits";
    EXPECT_TRUE (nq::test::nearlySame (empty.getPixelAt (80, 11), drumTheme::gridBar));
    EXPECT_TRUE (
        nq::test::nearlySame (empty.getPixelAt (100, 11), base.overlaidWith (drumTheme::gridBeat.withAlpha (0.5f))));
}

TEST (DrumNamesTest, NamesShowTheirNoteInOctaveThreeAndReportClicks)
{
    nq::ui::DrumNames names;
    names.setRows ({ { 36, "Kick", "Drums", true, {} },
                     { 38, "Snare", "Drums", true, "Snare Tight" },
                     { 61, "61 (not in the map)", "?", false, {} } });
    EXPECT_EQ (names.getWidth(), 170);
    EXPECT_EQ (names.getHeight(), 66);

    juce::Array<int> clicked;
    names.onNameClicked = [&] (int note) { clicked.add (note); };
    // The first three heights fall in rows 0, 1 and 2. 70 is below the 66 px of rows and -30 more
    // than a row above them, so neither reports a click.
    for (int y : { 5, 30, 60, 70, -30 })
        nq::test::DrumGridPress (names, { 20, y }).release();
    EXPECT_EQ (clicked, (juce::Array<int> { 36, 38, 61 }));

    auto image = nq::test::paintComponent (names);
    EXPECT_TRUE (nq::test::saveSnapshot (image, "DrumNames"));
    // Text is antialiased: compare the strongest blue tint and the brightest grey in a box.
    auto strongest = [&] (juce::Rectangle<int> box, auto measure)
    {
        int most = 0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                most = std::max (most, measure (image.getPixelAt (x, y)));
        return most;
    };
    // Grey has equal channels and measures 0, so only the blue accent stands out, however bright
    // the plain text is.
    auto blueTint = [] (juce::Colour c) { return c.getBlue() - c.getRed(); };
    auto brightness = [] (juce::Colour c) { return (int)c.getRed(); };
    // The box starts 12 px into row 1, on the line below the name. The kick has no sample, so its
    // whole row has to stay free of the tint.
    EXPECT_GT (strongest ({ 6, 22 + 12, 60, 10 }, blueTint), 60) << "the sample name under the snare, in the accent";
    EXPECT_LT (strongest ({ 6, 0, 120, 22 }, blueTint), 20);
    EXPECT_GT (strongest ({ 6, 0, 120, 22 }, brightness), 0xc0);
    // The box starts at 45 to leave out the separator at y = 44, whose colour is not the text's.
    // The extra 1 allows for rounding in the blending.
    EXPECT_LE (strongest ({ 6, 45, 120, 21 }, brightness), drumTheme::textSecondary.getRed() + 1)
        << "unmapped rows are secondary";
    EXPECT_GT (strongest ({ 136, 0, 32, 22 }, brightness), 0x60) << "the note name at the right";
    // Row 2 starts at y = 44, where the group changes from "Drums" to "?".
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (80, 44), drumTheme::borderStrong)) << "group separator";
    // The last pixel column of the 170 px width carries the border towards the grid.
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (169, 10), drumTheme::borderStrong));
}
} // namespace
