#include "KeyEditorTestSupport.h"
#include "nq/test/Snapshots.h"

#include "nq/ui/editors/BeatMapping.h"
#include "nq/ui/editors/DrumGrid.h"

#include <gtest/gtest.h>

namespace
{
using nq::test::KeyEditorTest;
using nq::ui::BeatMapping;

TEST (BeatMappingTest, BeatsLandOnTheNearestPixelFromTheOriginAndComeBack)
{
    struct Case
    {
        double pixelsPerBeat;
        int originX;
        double beats;
        int x;
    };
    const Case cases[] {
        { 64.0, 0, 1.5, 96 },        { 80.0, 0, 1.0 / 32.0, 3 }, // 2.5 px: halves go away from the origin
        { 50.0, 56, 0.25, 69 }, // behind a 56 px header: 12.5 px rounds to 13
        { 50.0, 56 - 120, 3.0, 86 }, // scrolled 120 px
        { 40.0, 0, -0.0125, -1 }, // left of beat 0: -0.5 px goes to -1, not 0
    };
    for (const auto& c : cases)
    {
        const BeatMapping mapping { c.pixelsPerBeat, c.originX };
        EXPECT_EQ (mapping.beatsToX (c.beats), c.x) << c.pixelsPerBeat << " " << c.originX << " " << c.beats;
        EXPECT_DOUBLE_EQ (mapping.xToBeats (mapping.beatsToExactX (c.beats)), c.beats);
        EXPECT_EQ (mapping.beatsToX (mapping.xToBeats (c.x)), c.x);
    }
}

TEST (BeatMappingTest, AMappingWithoutAZoomGivesBeatZeroInsteadOfInfinity)
{
    const BeatMapping flat { 0.0, 10 };
    EXPECT_EQ (flat.xToBeats (500.0), 0.0);
    EXPECT_EQ (flat.beatsForPixels (500.0), 0.0);
    const BeatMapping scrolled = BeatMapping { 64.0, 10 }.shiftedLeft (30);
    EXPECT_EQ (scrolled.beatsToX (1.0), 44);
}

/** The grid scrolls inside its viewport; the velocity lane, a controller lane and the ruler sit
    below and above it and scroll with it. One beat must be one x in all of them, in the
    editor's coordinates, at an odd zoom and scroll position. */
TEST_F (KeyEditorTest, TheGridTheLanesTheRulerAndTheDrumGridPutEveryBeatOnOneX)
{
    std::vector<nq::services::EditableNote> notes;
    for (int i = 0; i < 6; ++i)
        notes.push_back ({ 0, 60 + i * 2, 0.25 + i * 0.6, 1.0 / 3.0, 50 + i * 12, {} });
    ASSERT_TRUE (clips->addNotes (clipId, notes, "Setup"));
    ASSERT_TRUE (
        controllers->replaceControllerEvents (clipId, 64, 0.0, 4.0, { { 0.85, 127 }, { 2.05, 0 }, { 3.25, 127 } }));
    makeEditor();
    editor->setClip (clipId);
    editor->addControllerLane (64);
    auto& grid = probe().getGrid();
    grid.setPixelsPerBeat (387.5);
    editor->resized();
    probe().getViewport().setViewPosition (123, 12 * (127 - 74));
    ASSERT_EQ (probe().getViewport().getViewPositionX(), 123);

    auto& velocity = probe().getVelocityLane();
    auto& controller = *probe().getControllerLanes().front();
    auto& ruler = probe().getRuler();
    const auto clipStartBeats = timeline->secondsToBeats (snapshot().startSeconds);

    nq::ui::DrumGrid drums;
    drums.setPixelsPerBeat (387.5);

    for (const double beats : { 0.5, 1.0 / 3.0, 1.25, 2.0 + 1.0 / 32.0, 3.75 })
    {
        SCOPED_TRACE (beats);
        auto inEditor = [this] (juce::Component& part, int x)
        { return editor->getLocalPoint (&part, juce::Point<int> (x, 0)).x; };

        const int gridX = inEditor (grid, grid.getBeatMapping().beatsToX (beats));
        EXPECT_EQ (inEditor (velocity, velocity.xForBeat (beats)), gridX);
        EXPECT_EQ (inEditor (controller, controller.xForBeat (beats)), gridX);
        const auto rulerX = ruler.getX() + ruler.secondsToX (timeline->beatsToSeconds (clipStartBeats + beats));
        EXPECT_NEAR (rulerX, gridX, 0.5);
        EXPECT_NEAR (timeline->secondsToBeats (ruler.xToSeconds (gridX - ruler.getX())) - clipStartBeats, beats,
                     0.5 / 387.5);
        EXPECT_EQ (drums.xForBeats (beats), grid.getBeatMapping().beatsToX (beats));
        EXPECT_DOUBLE_EQ (controller.beatForX (controller.xForBeat (beats)),
                          grid.beatAt (grid.getBeatMapping().beatsToX (beats)));
    }
    // Each note's left edge, its velocity bar and the controller steps stand on one line.
    const auto image = nq::test::paintComponent (*editor);
    EXPECT_TRUE (nq::test::saveSnapshot (image, "key-editor-zoomed-and-scrolled"));
    // The grid as shown: right of the keys, which stay over its left edge.
    const auto shown = editor->getLocalArea (&probe().getViewport(), probe().getViewport().getLocalBounds())
                           .withTrimmedLeft (probe().getKeys().getWidth());
    int notesInView = 0;
    for (const auto& note : notes)
    {
        const auto r = editor->getLocalArea (&grid, grid.rectForNote (note));
        if (!shown.reduced (4).contains (r.getTopLeft()))
            continue;
        ++notesInView;
        EXPECT_NE (image.getPixelAt (r.getX() + 2, r.getCentreY()), image.getPixelAt (r.getX() - 3, r.getCentreY()))
            << note.pitch << ": the note is drawn from its left edge";
    }
    EXPECT_GT (notesInView, 0);
    EXPECT_GT (nq::test::inkShare (image, editor->getLocalArea (&velocity, velocity.getLocalBounds())), 0.01)
        << "the velocity bars are drawn";
}
} // namespace
