/*
 * Covers what the key editor adds beside plain drawing: the chord button, step input and the
 * articulation lane. Two static functions that choose a start beat are checked with tables first,
 * then the buttons are pressed by calling their handlers, and the outcome is read back from the
 * clip, the undo list or the step input service. The step input object is shared by every clip, so
 * the editor's button has to follow it even when something else starts it. The articulation test
 * compares pictures of the grid before, during and after a map is chosen.
 */
#include "KeyEditorTestSupport.h"
#include "MouseGestures.h"
#include "nq/test/Snapshots.h"

namespace
{
using nq::test::KeyEditorTest;
using nq::services::EditableNote;
using nq::ui::KeyEditor;

TEST (KeyEditorChordStart, TheChordGoesToTheFirstBarLineAtOrAfterTheLastNote)
{
    struct Case
    {
        double end, barBeats, start;
    };
    // The end is rounded up to a whole bar: 5.0 in bars of 4 gives 8.0, while 8.0 is already a
    // line and stays. Without a tolerance, 8.0 + 1e-12 would round up to 12.0 and leave an empty
    // bar.
    const Case cases[] = {
        { 5.0, 4.0, 8.0 },         { 8.0, 4.0, 8.0 }, { 0.0, 4.0, 0.0 }, { 3.5, 3.0, 6.0 }, // 6/8: bars of 3 beats
        { 8.0 + 1e-12, 4.0, 8.0 }, // a hair after the line counts as on it
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (KeyEditor::chordStartBeats (c.end, c.barBeats), c.start)
            << c.end << " in bars of " << c.barBeats;
}

TEST (KeyEditorStepStart, StepInputStartsAtTheGridStepNearestThePlayHeadInsideTheClip)
{
    struct Case
    {
        double playhead, start;
    };
    // A clip of 4 beats and a grid of half a beat.
    const Case cases[] = { { -0.5, 0.0 }, { 4.0, 0.0 }, { 6.0, 0.0 }, { 1.3, 1.5 }, { 1.25, 1.5 }, { 0.2, 0.0 } };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (KeyEditor::stepInputStartBeats (c.playhead, 4.0, 0.5), c.start) << c.playhead;
}

TEST_F (KeyEditorTest, TheChordButtonAppendsTheChosenDegreeAtTheNextBar)
{
    // This note ends at beat 5.0, so the next bar line is beat 8. Its pitch of 50 is not in the
    // chord, which lets the loop below tell the two apart.
    ASSERT_TRUE (clips->addNotes (clipId, { { 0, 50, 4.5, 0.5, 100, {} } }, "Setup"));
    makeEditor();
    editor->setClip (clipId);

    auto& degrees = probe().getDegreeBox();
    ASSERT_EQ (degrees.getNumItems(), 7);
    EXPECT_EQ (degrees.getItemText (0), "I  C");
    EXPECT_EQ (degrees.getItemText (1), "ii  Dm");
    // The synchronous notification runs the box's handler before this call returns, so the reload
    // meets a choice already made.
    degrees.setSelectedId (5, juce::sendNotificationSync);
    editor->reload();
    EXPECT_EQ (degrees.getSelectedId(), 5) << "the degree survives a reload";
    EXPECT_EQ (editor->currentChordChoice().degree, 5);

    probe().getChordButton().onClick();
    std::vector<std::tuple<int, double, double, int>> chord;
    for (const auto& n : snapshot().notes)
        if (n.pitch != 50)
            chord.emplace_back (n.pitch, n.startBeats, n.lengthBeats, n.velocity);
    std::sort (chord.begin(), chord.end());
    EXPECT_EQ (chord, (std::vector<std::tuple<int, double, double, int>> {
                          { 67, 8.0, 4.0, 100 }, { 71, 8.0, 4.0, 100 }, { 74, 8.0, 4.0, 100 } }))
        << "G major at beat 8, one bar long";
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Insert chord");
}

TEST_F (KeyEditorTest, TheStepButtonStartsAtThePlayHeadsGridStepAndStopsInputRunningElsewhere)
{
    const auto other = newClip (*keysTrack, 4.0);
    makeEditor();
    editor->setClip (clipId);
    choose (probe().getGridBox(), "1/8");
    choose (probe().getLengthBox(), "1/4");
    // The grid and the length play different parts: the 1/8 grid moves beat 1.3 to a start of 1.5,
    // and the 1/4 length makes each step 1.0 beat.
    transport->setPositionSeconds (timeline->beatsToSeconds (1.3));

    probe().getStepButton().onClick();
    ASSERT_EQ (stepInput->getClipId(), clipId);
    EXPECT_DOUBLE_EQ (stepInput->getPositionBeats(), 1.5);
    EXPECT_DOUBLE_EQ (stepInput->getStepBeats(), 1.0);
    EXPECT_TRUE (probe().getStepBackButton().isVisible());
    probe().getRestButton().onClick();
    EXPECT_DOUBLE_EQ (stepInput->getPositionBeats(), 2.5);
    // One step back undoes the rest, 2.5 to 1.5, and the second goes on to 0.5, before the place
    // where input began.
    probe().getStepBackButton().onClick();
    probe().getStepBackButton().onClick();
    EXPECT_DOUBLE_EQ (stepInput->getPositionBeats(), 0.5);

    // Started through the service and not the button, so the editor learns of it only by the
    // service's callback.
    ASSERT_TRUE (stepInput->start (other, 0.0, 0.25));
    EXPECT_FALSE (probe().getStepButton().getToggleState()) << "running on another clip";
    EXPECT_FALSE (probe().getRestButton().isVisible());
    probe().getStepButton().onClick();
    EXPECT_FALSE (stepInput->isActive()) << "the first press only stops it";
    probe().getStepButton().onClick();
    EXPECT_EQ (stepInput->getClipId(), clipId);
    EXPECT_TRUE (probe().getStepButton().getToggleState());

    editor.reset();
    // Stopping reports a change; a callback left behind would run into the destroyed editor.
    stepInput->stop(); // the callback of the gone editor is no longer installed
    EXPECT_FALSE (static_cast<bool> (stepInput->onChange));
}

TEST_F (KeyEditorTest, NoArticulationsHidesTheLaneAndClearsTheGridsSymbols)
{
    const auto strings = nq::services::ExpressionMapService::orchestraStrings();
    ASSERT_GE (strings.articulations.size(), 3u);
    ASSERT_TRUE (strings.articulations[2].symbol.isNotEmpty());
    ASSERT_TRUE (clips->addNotes (clipId, { { 0, 72, 0.0, 2.0, 100, {} } }, "Setup"));
    // The note carries its articulation before the track has a map, so the first picture shows
    // that the id alone draws no symbol.
    ASSERT_TRUE (clips->setArticulation (clipId, { 0 }, strings.articulations[2].id));
    makeEditor();
    editor->setClip (clipId);
    EXPECT_TRUE (probe().getExpressionMapBox().isVisible());
    EXPECT_EQ (probe().getExpressionMapBox().getText(), "No articulations");
    EXPECT_FALSE (probe().getArticulationLane().isVisible());
    const auto plainGrid = nq::test::paintComponent (probe().getGrid());

    choose (probe().getExpressionMapBox(), strings.name);
    ASSERT_TRUE (maps->getMapForTrack (snapshot().trackId).has_value());
    EXPECT_TRUE (probe().getArticulationLane().isVisible());
    EXPECT_EQ (probe().getArticulationLane().getHeight(), probe().getArticulationLane().getPreferredHeight());
    const auto symbolGrid = nq::test::paintComponent (probe().getGrid());
    const auto withLane = nq::test::paintComponent (*editor);
    EXPECT_TRUE (nq::test::saveSnapshot (withLane, "key-editor-articulations"));
    auto& lane = probe().getArticulationLane();
    EXPECT_GT (nq::test::inkShare (withLane, editor->getLocalArea (&lane, lane.getLocalBounds())), 0.02)
        << "the articulation lane is drawn in the editor";

    nq::test::LaneMouse (probe().getArticulationLane()).click ({ 56 + 10, 14 + 5 });
    nq::test::deliverPendingMessages();
    EXPECT_EQ (snapshot().notes[0].articulation, strings.articulations[1].id)
        << "the lane's click goes through the service";
    // The click changed the note to articulation 1. Putting 2 back gives the note the state it had
    // in the first picture, so the last comparison depends on the map alone.
    ASSERT_TRUE (clips->setArticulation (clipId, { 0 }, strings.articulations[2].id));
    nq::test::deliverPendingMessages();

    choose (probe().getExpressionMapBox(), "No articulations");
    EXPECT_FALSE (maps->getMapForTrack (snapshot().trackId).has_value());
    EXPECT_FALSE (probe().getArticulationLane().isVisible());
    const auto clearedGrid = nq::test::paintComponent (probe().getGrid());

    auto differs = [] (const juce::Image& a, const juce::Image& b)
    {
        // Walks the size of the first image, so both should be equally large, as pictures of one
        // unchanged grid are.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE (differs (plainGrid, symbolGrid)) << "the map's symbol is drawn on the note";
    EXPECT_FALSE (differs (plainGrid, clearedGrid)) << "no symbols are left";
}
} // namespace
