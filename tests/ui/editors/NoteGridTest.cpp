/*
 * Drives a NoteGrid with simulated mouse gestures and checks the notes, the selection, the undo
 * history and the painted result. An edit reaches the grid's own notes through a reload, so
 * expectOneStep and expectNoStep call settle() between the action and the comparison, and the
 * checks after them rely on that. Positions come from pointAt and centreOf, at 64 pixels a beat
 * and 12 a row unless the zoom is changed. The pencil is the active tool until setTool is called.
 */
#include "NoteGridFixture.h"
#include "nq/test/XDisplayAvailable.h"
#include "MapsTestSupport.h"
#include "nq/test/RepaintRecorder.h"
#include "MouseGestures.h"
#include "nq/test/WaitUntil.h"
#include "nq/test/Snapshots.h"
#include "nq/plugins/ui/Theme.h"

#include <optional>
#include <vector>

using nq::services::EditableNote;
using nq::test::DirectMouse;
using nq::test::NoteTuple;
using nq::ui::NoteDrag;
using nq::ui::NoteGrid;
using nq::ui::Tool;
using Notes = std::vector<NoteTuple>;
namespace theme = nq::plugins::ui::theme;

class NoteGridEditTest : public nq::test::NoteGridTest
{
protected:
    /** Runs the action, lets the grid reload, and checks it made exactly one undo step of that name. */
    void expectOneStep (const juce::String& name, const std::function<void()>& action)
    {
        const auto before = undoNames().size();
        action();
        settle();
        EXPECT_EQ (undoNames().size(), before + 1) << name;
        EXPECT_EQ (nq::test::lastOf (undoNames()), name);
    }
    // Compares the whole list of names and not just its length, so a step that takes the place of
    // another is noticed too.
    void expectNoStep (const std::function<void()>& action)
    {
        const auto before = undoNames();
        action();
        settle();
        EXPECT_EQ (undoNames(), before);
    }
};

TEST_F (NoteGridEditTest, GeometryFollowsZoomAndGrid)
{
    EXPECT_EQ (grid->getHeight(), 1536);
    EXPECT_EQ (grid->getWidth(), 512); // (4 + 4 beats) x 64

    // Start 1.5 * 64 = x 96 and length 0.5 * 64 = 32 px. A length of 0.01 would be less than a
    // pixel, so the width has a minimum of 3.
    EXPECT_EQ (grid->rectForNote ({ 0, 127, 1.5, 0.5, 100, {} }), juce::Rectangle<int> (96, 0, 32, 12));
    EXPECT_EQ (grid->rectForNote ({ 0, 0, 0.0, 0.01, 100, {} }), juce::Rectangle<int> (0, 1524, 3, 12));

    // The row is y / 12, counted down from 127. Positions above or below the grid give the nearest
    // row, so a drag that leaves the grid still has a valid pitch.
    const std::pair<int, int> rows[] = { { 0, 127 },  { 11, 127 },  { 12, 126 }, { 1535, 0 },
                                         { -5, 127 }, { -40, 127 }, { 2000, 0 } };
    for (auto [y, note] : rows)
        EXPECT_EQ (grid->noteNumberAt (y), note) << y;

    // 64 px a beat, quarter-beat grid.
    EXPECT_DOUBLE_EQ (grid->floorToGrid (47), 0.5);
    // The argument is in pixels, and a step is 16 px wide: 47 is still in step 2, 48 begins step
    // 3. A negative x gives 0.0.
    EXPECT_DOUBLE_EQ (grid->floorToGrid (48), 0.75);
    EXPECT_DOUBLE_EQ (grid->floorToGrid (-30), 0.0);
    // The argument is in beats and goes to the nearest line, with halves away from zero. There is
    // no stop at 0 here, so a negative value stays negative.
    EXPECT_DOUBLE_EQ (grid->snappedBeat (0.375), 0.5);
    EXPECT_DOUBLE_EQ (grid->snappedBeat (0.37), 0.25);
    EXPECT_DOUBLE_EQ (grid->snappedBeat (-0.375), -0.5);

    // The zoom is held between 8 and 400 px a beat. At 8 the eight beats would need only 64 px, so
    // the minimum width of 200 takes over.
    grid->setPixelsPerBeat (1000.0);
    EXPECT_EQ (grid->getPixelsPerBeat(), 400.0);
    EXPECT_EQ (grid->getWidth(), 3200);
    grid->setPixelsPerBeat (2.0);
    EXPECT_EQ (grid->getPixelsPerBeat(), 8.0);
    EXPECT_EQ (grid->getWidth(), 200); // never narrower

    grid->setClip (std::nullopt);
    grid->setPixelsPerBeat (64.0);
    EXPECT_EQ (grid->getWidth(), 1280); // 20 beats without a clip
}

// A trim zone is the smaller of 6 px and a third of the width, in whole pixels. One beat covers x
// 64 to 127, so the end zone starts at 122. A length of 0.15625 is 10 px with zones of 3 px: 64 to
// 66 and 71 to 73. The third leaves a middle to move the note by, even at 3 px.
TEST_F (NoteGridEditTest, EdgeZonesAreAThirdOfTheNoteAndAtMostSixPixels)
{
    struct Case
    {
        double length;
        int x;
        NoteDrag::Mode mode;
    };
    // Notes start at x 64; 64 px a beat.
    const Case cases[] = {
        { 1.0, 64, NoteDrag::Mode::TrimStart },
        { 1.0, 69, NoteDrag::Mode::TrimStart },
        { 1.0, 70, NoteDrag::Mode::Move },
        { 1.0, 121, NoteDrag::Mode::Move },
        { 1.0, 122, NoteDrag::Mode::TrimEnd },
        { 0.15625, 66, NoteDrag::Mode::TrimStart },
        { 0.15625, 67, NoteDrag::Mode::Move },
        { 0.15625, 70, NoteDrag::Mode::Move },
        { 0.15625, 71, NoteDrag::Mode::TrimEnd },
        // a very narrow note is 3 px wide: 1 px trim zones
        { 0.001, 64, NoteDrag::Mode::TrimStart },
        { 0.001, 65, NoteDrag::Mode::Move },
        { 0.001, 66, NoteDrag::Mode::TrimEnd },
    };

    for (const auto& c : cases)
        EXPECT_EQ (grid->modeAt ({ 0, 60, 1.0, c.length, 100, {} }, { c.x, 720 }), c.mode) << c.length << " at " << c.x;

    addNotes ({ { 0, 60, 1.0, 0.001, 100, {} } });
    // The hit test uses the widened 3 px as well: 0.001 beats would end just past x 64, yet x 66
    // finds the note.
    EXPECT_TRUE (grid->findNoteAt ({ 66, 12 * 67 + 3 }).has_value());
}

TEST_F (NoteGridEditTest, PencilClickInsertsAtTheGridLineLeftOfTheClickAndSelectsIt)
{
    int previewed = -1, stops = 0;
    grid->onPreviewNote = [&] (int pitch, int velocity)
    {
        previewed = pitch;
        EXPECT_EQ (velocity, 100);
    };
    grid->onPreviewStop = [&] { ++stops; };
    grid->setNoteLengthBeats (0.5);

    // A click rounds down, 1.45 to 1.25, although 1.5 is nearer, so the note starts in the grid
    // cell that was clicked.
    expectOneStep ("Insert note", [&] { mouse->click (pointAt (1.45, 64)); });
    EXPECT_EQ (notes(), (Notes { { 64, 1.25, 0.5, 100 } }));
    EXPECT_EQ (selectedNotes(), notes());
    EXPECT_EQ (previewed, 64);
    EXPECT_EQ (stops, 1);

    // Dragging extends to the nearest grid line, never below the chosen length.
    expectOneStep ("Insert note", [&] { mouse->drag (pointAt (2.0, 70), pointAt (2.9, 75)); });
    // 2.9 snaps to 3.0, which makes the length 1.0. The pitch stays that of the press although the
    // drag ends on 75.
    EXPECT_EQ (selectedNotes(), (Notes { { 70, 2.0, 1.0, 100 } }));
    expectOneStep ("Insert note", [&] { mouse->drag (pointAt (3.0, 72), pointAt (0.5, 72)); });
    EXPECT_EQ (selectedNotes(), (Notes { { 72, 3.0, 0.5, 100 } }));
}

TEST_F (NoteGridEditTest, ClicksSelectByModifier)
{
    addNotes ({ { 0, 60, 0.0, 1, 100, {} }, { 0, 62, 1.0, 1, 100, {} }, { 0, 64, 2.0, 1, 100, {} } });
    grid->setTool (Tool::select);
    const auto steps = undoNames();
    int previews = 0;
    grid->onPreviewNote = [&] (int, int) { ++previews; };
    const auto a = centreOf (60, 0.0), b = centreOf (62, 1.0), c = centreOf (64, 2.0);

    mouse->click (a);
    EXPECT_EQ (grid->getSelectedNotes(), (std::vector<int> { 0 }));
    mouse->click (b, DirectMouse::shift);
    mouse->click (c, DirectMouse::ctrl);
    EXPECT_EQ (grid->getSelectedNotes(), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (previews, 3);

    // Ctrl on a selected note deselects it, sounds nothing and starts no gesture.
    mouse->press (b, DirectMouse::ctrl);
    EXPECT_EQ (grid->getSelectedNotes(), (std::vector<int> { 0, 2 }));
    EXPECT_EQ (grid->getDrag().mode, NoteDrag::Mode::None);
    EXPECT_EQ (previews, 3);
    mouse->release (b);

    // A plain click on one of several selected notes selects only it on release.
    grid->selectAll();
    mouse->press (c);
    // The press keeps all three selected, since a drag of the whole group could follow. Only a
    // release without a drag narrows the selection.
    EXPECT_EQ (grid->getSelectedNotes().size(), 3u);
    mouse->release (c);
    EXPECT_EQ (grid->getSelectedNotes(), (std::vector<int> { 2 }));
    EXPECT_EQ (undoNames(), steps);
}

TEST_F (NoteGridEditTest, DraggingOneOfThreeMovesAllAndReselectsThem)
{
    addNotes ({ { 0, 60, 0.0, 1, 100, {} }, { 0, 62, 1.0, 1, 100, {} }, { 0, 64, 2.5, 0.5, 100, {} } });
    addNotes ({ { 0, 40, 1.5, 1, 100, {} } }); // not selected; the moved notes pass it
    grid->setTool (Tool::select);
    grid->getEditing().setSelection ({ indexOf (60, 0.0), indexOf (62, 1.0), indexOf (64, 2.5) });
    ASSERT_EQ (selectedNotes(), (Notes { { 60, 0.0, 1, 100 }, { 62, 1.0, 1, 100 }, { 64, 2.5, 0.5, 100 } }));

    // 2 beats right (128 px) and two semitones up.
    expectOneStep ("Move notes",
                   [&] { mouse->drag (centreOf (60, 0.0), centreOf (60, 0.0) + juce::Point<int> (128, -24)); });
    EXPECT_EQ (selectedNotes(), (Notes { { 62, 2.0, 1, 100 }, { 64, 3.0, 1, 100 }, { 66, 4.5, 0.5, 100 } }));
    // This note at 1.5 started after two of the selected notes and now starts before all three, so
    // a selection kept by old indices could land on it.
    EXPECT_FALSE (grid->getEditing().isSelected (indexOf (40, 1.5)));
}

TEST_F (NoteGridEditTest, AltDragCopiesAndPaintsTheCopiesFainter)
{
    addNotes ({ { 0, 60, 0.0, 1, 100, {} }, { 0, 67, 0.0, 1, 100, {} } });
    grid->setTool (Tool::select);
    grid->selectAll();
    const auto from = centreOf (60, 0.0);

    // Released without moving: nothing.
    expectNoStep ([&] { mouse->click (from, DirectMouse::alt); });

    mouse->press (from, DirectMouse::alt);
    mouse->dragTo (from + juce::Point<int> (64, 0));
    EXPECT_TRUE (grid->getDrag().copy);
    // The copies are only a preview until the release, so the image is taken in the middle of the
    // gesture.
    const auto image = nq::test::paintComponent (*grid);
    // The original stays where it was at full strength, the copy lies a beat later, fainter.
    const auto original = image.getPixelAt (from.x + 3, from.y), copy = image.getPixelAt (from.x + 67, from.y);
    EXPECT_GT (original.getBrightness(), copy.getBrightness());
    expectOneStep ("Copy notes", [&] { mouse->release (from + juce::Point<int> (64, 0)); });
    EXPECT_EQ (notes(), (Notes { { 60, 0.0, 1, 100 }, { 60, 1.0, 1, 100 }, { 67, 0.0, 1, 100 }, { 67, 1.0, 1, 100 } }));
    EXPECT_EQ (selectedNotes(), (Notes { { 60, 1.0, 1, 100 }, { 67, 1.0, 1, 100 } }));
}

TEST_F (NoteGridEditTest, EdgesTrimEvenWithAltAndCtrlShiftChangesVelocity)
{
    addNotes ({ { 0, 60, 1.0, 1, 100, {} } });
    const int y = pointAt (1.0, 60).y;

    // The note covers x 64 to 127, so 126 is in its end zone. Alt makes a copy when the note is
    // held by its middle, but at an edge the gesture is still a trim. 32 px are half a beat.
    expectOneStep ("Trim notes", [&] { mouse->drag ({ 126, y }, { 158, y }, DirectMouse::alt); });
    EXPECT_EQ (notes(), (Notes { { 60, 1.0, 1.5, 100 } }));
    EXPECT_EQ (selectedNotes(), notes());

    expectOneStep ("Trim notes", [&] { mouse->drag ({ 65, y }, { 97, y }); });
    // The start moves from 1.0 to 1.5 and the length shrinks by the same half beat, so the end
    // stays at 2.5.
    EXPECT_EQ (notes(), (Notes { { 60, 1.5, 1.0, 100 } }));

    expectOneStep ("Change velocity",
                   [&] {
                       // The note now covers x 96 to 159, so 128 is its middle. Two pixels upwards
                       // add one to the velocity: 20 px turn 100 into 110.
                       mouse->drag ({ 128, y }, { 128, y - 20 }, DirectMouse::ctrl | DirectMouse::shift);
                   });
    EXPECT_EQ (notes(), (Notes { { 60, 1.5, 1.0, 110 } }));
    EXPECT_EQ (selectedNotes(), notes());
}

TEST_F (NoteGridEditTest, MovePreviewsEachNewPitchAndStopsOnRelease)
{
    addNotes ({ { 0, 60, 1.0, 1, 90, {} } });
    std::vector<std::pair<int, int>> previews;
    int stops = 0;
    grid->onPreviewNote = [&] (int pitch, int velocity) { previews.emplace_back (pitch, velocity); };
    grid->onPreviewStop = [&] { ++stops; };
    const auto from = centreOf (60, 1.0);

    mouse->press (from);
    mouse->dragTo (from + juce::Point<int> (0, -5));
    mouse->dragTo (from + juce::Point<int> (0, -13));
    mouse->dragTo (from + juce::Point<int> (10, -14));
    mouse->dragTo (from + juce::Point<int> (0, -26));
    mouse->release (from + juce::Point<int> (0, -26));
    // The press sounds the note at its own velocity. A drag of -5 px stays on the same row, -13
    // and -14 are both one row up, so 61 sounds once, and -26 reaches 62.
    EXPECT_EQ (previews, (std::vector<std::pair<int, int>> { { 60, 90 }, { 61, 90 }, { 62, 90 } }));
    EXPECT_EQ (stops, 1);
}

TEST_F (NoteGridEditTest, LassoAddsToWhatWasSelectedAtThePress)
{
    addNotes ({ { 0, 60, 0.0, 1, 100, {} }, { 0, 62, 1.0, 1, 100, {} }, { 0, 70, 3.0, 1, 100, {} } });
    grid->setTool (Tool::select);
    const auto steps = undoNames();
    grid->getEditing().selectOnly (indexOf (70, 3.0));

    // From below right to above left of the first two notes; a plain press clears the selection first.
    mouse->drag (pointAt (1.5, 58), pointAt (0.5, 63));
    // Touching is enough: the lasso spans beats 0.5 to 1.5 and cuts through both notes, which lie
    // at 0 to 1 and 1 to 2.
    EXPECT_EQ (selectedNotes(), (Notes { { 60, 0.0, 1, 100 }, { 62, 1.0, 1, 100 } }));

    grid->getEditing().selectOnly (indexOf (70, 3.0));
    mouse->drag (pointAt (0.5, 61), pointAt (0.6, 59), DirectMouse::shift);
    EXPECT_EQ (selectedNotes(), (Notes { { 60, 0.0, 1, 100 }, { 70, 3.0, 1, 100 } }));

    // A click on empty space is a lasso of zero size: it only clears.
    mouse->click (pointAt (3.5, 20));
    EXPECT_TRUE (grid->getSelectedNotes().empty());
    EXPECT_EQ (undoNames(), steps);
}

TEST_F (NoteGridEditTest, GridDeletesLeaveNothingSelected)
{
    addNotes ({ { 0, 60, 0.0, 1, 100, {} },
                { 0, 62, 1.0, 1, 100, {} },
                { 0, 64, 2.0, 1, 100, {} },
                { 0, 66, 3.0, 1, 100, {} } });
    grid->setTool (Tool::erase);

    // The eraser on an unselected note takes only that note.
    grid->getEditing().selectOnly (indexOf (66, 3.0));
    expectOneStep ("Delete note", [&] { mouse->click (centreOf (60, 0.0)); });
    EXPECT_EQ (notes(), (Notes { { 62, 1.0, 1, 100 }, { 64, 2.0, 1, 100 }, { 66, 3.0, 1, 100 } }));
    // Note 66 was selected and still exists, but the delete shifts the indices, so the old
    // selection is dropped and not carried over.
    EXPECT_TRUE (grid->getSelectedNotes().empty());

    // On a selected note it takes the whole selection.
    grid->getEditing().setSelection ({ indexOf (62, 1.0), indexOf (66, 3.0) });
    expectOneStep ("Delete notes", [&] { mouse->click (centreOf (66, 3.0)); });
    EXPECT_EQ (notes(), (Notes { { 64, 2.0, 1, 100 } }));
    EXPECT_TRUE (grid->getSelectedNotes().empty());
    expectNoStep ([&] { mouse->click (pointAt (0.5, 30)); });
}

TEST_F (NoteGridEditTest, DoubleClickWithTheSelectToolDeletesOrInserts)
{
    addNotes ({ { 0, 60, 0.0, 1, 100, {} }, { 0, 62, 1.0, 1, 100, {} } });
    grid->setTool (Tool::select);
    grid->setNoteLengthBeats (0.75);

    expectOneStep ("Delete note", [&] { mouse->doubleClick (centreOf (60, 0.0)); });
    EXPECT_EQ (notes(), (Notes { { 62, 1.0, 1, 100 } }));
    // The remaining note moved to index 0; the old selection must not land on it.
    EXPECT_TRUE (grid->getSelectedNotes().empty());

    expectOneStep ("Insert note", [&] { mouse->doubleClick (pointAt (2.6, 50)); });
    EXPECT_EQ (notes(), (Notes { { 50, 2.5, 0.75, 100 }, { 62, 1.0, 1, 100 } }));
    EXPECT_EQ (selectedNotes(), (Notes { { 50, 2.5, 0.75, 100 } }));

    grid->setTool (Tool::draw);
    const auto before = notes();
    // With the pencil, a full double click would also bring two presses, which are gestures of
    // their own. Calling the handler directly shows that the double click by itself neither
    // inserts nor deletes.
    grid->mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                              centreOf (62, 1.0).toFloat(), {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                              grid.get(), grid.get(), juce::Time(), {}, juce::Time(), 2, false));
    settle();
    EXPECT_EQ (notes(), before);
}

TEST_F (NoteGridEditTest, AltClickWithThePencilPlacesTheChosenChordOnTheNearestGridLine)
{
    grid->setKey ({ 0, 0.0, 0.0, 2, nq::services::ScaleKind::Major, "D Major" });
    grid->setChordChoice ({ 5, nq::services::ChordKind::Triad, 0 });
    const auto expected = nq::services::SignatureService::getChordNotes (2, nq::services::ScaleKind::Major, 5,
                                                                         nq::services::ChordKind::Triad, 0, 4);

    // A plain pencil click would round 1.4 down to 1.25; a chord goes to the nearest line, 1.5.
    // Its notes last 4 beats and share one undo step.
    expectOneStep ("Insert chord", [&] { mouse->click (pointAt (1.4, 62), DirectMouse::alt); });
    Notes chord;
    for (auto pitch : expected)
        chord.emplace_back (pitch, 1.5, 4.0, 100);
    std::sort (chord.begin(), chord.end());
    EXPECT_EQ (notes(), chord);
}

TEST_F (NoteGridEditTest, AFailedEditIsReportedOnceAndTheGestureEnds)
{
    addNotes ({ { 0, 60, 0.0, 1, 100, {} } });
    auto stale = *clips->getClip (clipId);
    // Only the id differs from the real clip, so the drag can start as usual and the edit fails
    // because no clip has that id.
    stale.clipId = "gone";
    grid->setClip (stale);
    nq::test::LogCapture log;

    expectNoStep ([&] { mouse->drag (centreOf (60, 0.0), centreOf (60, 0.0) + juce::Point<int> (64, 0)); });
    EXPECT_EQ (errors, juce::StringArray ("MIDI clip not found."));
    EXPECT_EQ (log.take(), "Key Editor: MIDI clip not found.\n");
    EXPECT_EQ (grid->getDrag().mode, NoteDrag::Mode::None);
}

TEST_F (NoteGridEditTest, WithoutAClipMouseAndKeysDoNothing)
{
    grid->setClip (std::nullopt);
    expectNoStep ([&] { mouse->click (pointAt (1.0, 60)); });
    EXPECT_EQ (grid->getDrag().mode, NoteDrag::Mode::None);
    // Without a clip the keys are not handled at all, whereas with a clip and an empty selection
    // Delete is handled and does nothing.
    EXPECT_FALSE (grid->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_FALSE (grid->keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0)));
}

TEST_F (NoteGridEditTest, SnapshotShowsNotesSelectionAndLasso)
{
    grid->setKey ({ 0, 0.0, 0.0, 2, nq::services::ScaleKind::Major, "D Major" });
    grid->setArticulationSymbols ({ { "staccato", "." } });
    addNotes ({ { 0, 62, 0.0, 1, 127, {} },
                { 0, 66, 0.0, 1, 60, {} },
                { 0, 69, 1.0, 0.5, 100, {} },
                { 0, 64, 1.5, 0.25, 20, {} },
                { 0, 74, 2.0, 2.0, 100, {} } });
    // Adding notes leaves out articulations; they are set on their own.
    ASSERT_TRUE (clips->setArticulation (clipId, { indexOf (66, 0.0) }, "staccato"));
    ASSERT_TRUE (clips->setArticulation (clipId, { indexOf (69, 1.0) }, "legato"));
    settle();
    // The lasso's press clears this selection, so note 74 must have no outline in the image
    // painted after the release.
    grid->getEditing().setSelection ({ indexOf (69, 1.0), indexOf (74, 2.0) });
    grid->setTool (Tool::select);
    grid->setPlayheadBeats (2.5);
    grid->setStepCursorBeats (3.0);
    // The rectangle spans beats 0.4 to 1.6 and pitches 72 to 65, so it meets 66 and 69 and passes
    // between 64 and 74.
    mouse->press (pointAt (0.4, 72));
    mouse->dragTo (pointAt (1.6, 65));

    // Twice the size, so that the outlines and labels can be told apart.
    const int top = 12 * (127 - 80);
    auto paintGrid = [&]
    {
        juce::Image image (juce::Image::ARGB, 2 * 320, 2 * 12 * 24, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::translation (0.0f, (float)-top).scaled (2.0f));
        grid->paintEntireComponent (g, false);
        return image;
    };
    const auto image = paintGrid();
    EXPECT_TRUE (nq::test::saveSnapshot (image, "NoteGrid"));

    // Applies the same shift and doubling as the transform above, so an area given in grid pixels
    // can be looked up in the image.
    auto shown = [top] (juce::Rectangle<int> r) { return r.translated (0, -top) * 2; };
    // A piece of the lasso's left edge in row 71, clear of the corners. The search is widened by a
    // pixel on both sides because 0.4 * 64 = 25.6 falls between two pixels.
    const auto lassoEdge = shown ({ pointAt (0.4, 71).x, pointAt (0.4, 71).y - 4, 1, 8 });
    EXPECT_TRUE (nq::test::hasColourNear (image, lassoEdge.expanded (1, 0), theme::accent, 2)) << "the lasso's outline";
    EXPECT_FALSE (nq::test::hasColourNear (image, lassoEdge.translated (-20, 0), theme::accent, 2))
        << "only on the lasso";
    // The press of the lasso leaves nothing selected while it is drawn; released, the notes it covers are
    // selected and drawn brighter, in the text colour's outline.
    mouse->release (pointAt (1.6, 65));
    const auto released = paintGrid();
    const auto lassoed = shown (grid->rectForNote ({ 0, 69, 1.0, 0.5, 100, {} }));
    const auto outside = shown (grid->rectForNote ({ 0, 74, 2.0, 2.0, 100, {} }));
    EXPECT_TRUE (nq::test::hasColourNear (released, lassoed.withHeight (4), theme::textPrimary, 12));
    EXPECT_FALSE (nq::test::hasColourNear (released, outside.withHeight (4), theme::textPrimary, 12));
    EXPECT_FALSE (nq::test::hasColourNear (image, lassoed.withHeight (4), theme::textPrimary, 12));
}

TEST_F (NoteGridEditTest, InAWindowTheMouseReachesTheGridThroughItsBackground)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable());
    nq::test::MapsWindow window (*grid);
    nq::test::PeerMouse peer (*grid);

    expectOneStep ("Insert note", [&] { peer.click (pointAt (1.1, 60)); });
    EXPECT_EQ (notes(), (Notes { { 60, 1.0, 0.25, 100 } }));
    // The click must also bring the keyboard focus, without which key presses would not go to the
    // grid.
    EXPECT_TRUE (grid->hasKeyboardFocus (false));

    expectOneStep ("Copy notes",
                   [&] {
                       // The note is 16 px wide with trim zones of 5 px, so its centre is free for
                       // a copy. 64 px to the right are one beat and 12 px up one semitone.
                       peer.drag (centreOf (60, 1.0), centreOf (60, 1.0) + juce::Point<int> (64, -12),
                                  juce::ModifierKeys::altModifier);
                   });
    EXPECT_EQ (selectedNotes(), (Notes { { 61, 2.0, 0.25, 100 } }));

    grid->setTool (Tool::select);
    expectOneStep ("Delete note", [&] { peer.doubleClick (centreOf (61, 2.0)); });
    EXPECT_EQ (notes(), (Notes { { 60, 1.0, 0.25, 100 } }));
    EXPECT_TRUE (grid->getSelectedNotes().empty());
}

TEST_F (NoteGridEditTest, ThePlayHeadRepaintsOnlyItsOldAndNewStrips)
{
    nq::test::RepaintRecorder window (*grid);
    // The strip reaches two pixels to both sides of the head: beat 1.0 is at x 64, so it covers 62
    // to 66.
    const auto strip = [&] (int x) { return juce::Rectangle<int> (x, 0, 5, grid->getHeight()); };

    // 64 px a beat: the strip is five pixels around the head's pixel.
    struct Step
    {
        std::optional<double> beats;
        std::vector<juce::Rectangle<int>> repainted;
    };
    // The steps build on each other, as the head stays where the last one left it. An unchanged
    // value repaints nothing, hiding the head repaints its old strip, showing it the new one, and
    // moving it both, old before new: 5 * 64 - 2 = 318, then 6.5 * 64 - 2 = 414.
    const Step steps[] { { 1.0, { strip (62) } },          { 1.0, {} },
                         { std::nullopt, { strip (62) } }, { std::nullopt, {} },
                         { 5.0, { strip (318) } },         { 6.5, { strip (318), strip (414) } } };
    for (const auto& step : steps)
    {
        window.clear();
        grid->setPlayheadBeats (step.beats);
        EXPECT_EQ (window.areas(), step.repainted) << step.beats.value_or (-1.0);
    }
}
