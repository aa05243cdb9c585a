/*
 * Drives a real drum editor over real track, clip, drum map and sampler services and checks what
 * the user would see and which undo steps result. Input enters through combo boxes, buttons, grid
 * presses, file drops and wheel events; the editor passes it to a service, and the service's
 * change notice brings the result back into the rows and the grid. That notice arrives through the
 * message loop, so tests call settle() between a grid edit and the check of its outcome. Undo
 * steps are counted by noting the length of the undo list before an action and comparing the names
 * added after it. Messages sent to onError gather in one list.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/services/tracks/TrackProperties.h"
#include "nq/te/model/MidiClip.h"
#include "nq/ui/editors/DrumEditor.h"

#include "AutomPeerMouse.h"
#include "DrumEditorServices.h"
#include "LanguageSweep.h"
#include "MouseGestures.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"

#include "nq/test/LogCapture.h"

namespace
{
using nq::test::messageOf;

/** A drum editor 900 x 400 px over real services; errors are collected. */
class DrumEditorTest : public nq::test::ServicesTest
{
protected:
    // Each layer needs the one before it: the base fixture provides the context and the project
    // service, the editor services are built from these, and the editor is built from what those
    // services hand out. The error handler comes last, so it hears only what happens after
    // construction.
    void SetUp() override
    {
        ServicesTest::SetUp();
        context->registerInternalPlugins();
        services = std::make_unique<nq::test::DrumEditorServices> (*context, *projectService, folder / "DrumMaps");
        editor = std::make_unique<nq::ui::DrumEditor> (services->forEditor());
        editor->setSize (900, 400);
        editor->onError = [this] (const juce::String& message) { errors.add (message); };
    }

    // Takes the layers down in the reverse order of SetUp. The editor goes first because it was
    // built on the services, and both go before the base fixture ends what the services refer to.
    void TearDown() override
    {
        editor.reset();
        services.reset();
        ServicesTest::TearDown();
    }

    /** A 4-beat MIDI clip (2 s at 120 BPM) named "Beat" on the track, with notes of these pitches
        at beats 0, 1, 2 ... */
    juce::String addClip (nq::te::AudioTrack& track, std::initializer_list<int> pitches)
    {
        auto id = services->midiClips.createEmptyClip (track, 0.0, 2.0);
        EXPECT_TRUE (id) << messageOf (id);
        // EXPECT_TRUE does not stop the function, so this return keeps a failed creation from
        // being dereferenced below. The caller then gets an empty id.
        if (!id)
            return {};
        services->midiClips.findClip (*id)->setName ("Beat");
        double beat = 0.0;
        // The beat is read before it is incremented, so the first pitch lands on beat 0 and the
        // n-th on beat n - 1. A fifth pitch starts at beat 4, which is where the clip ends. The
        // length of 0.25 beats is one 1/16 cell, and the velocity of 100 is what later velocity
        // checks start from.
        for (int pitch : pitches)
            EXPECT_TRUE (services->midiClips.addNote (*id, pitch, beat++, 0.25, 100));
        return *id;
    }

    // Joins note number and name, so that one comparison of string lists covers the content, the
    // order and the number of the rows, and a failure prints them readably.
    static juce::StringArray rowNames (const std::vector<nq::ui::DrumRow>& rows)
    {
        juce::StringArray names;
        for (const auto& row : rows)
            names.add (juce::String (row.note) + " " + row.name);
        return names;
    }

    /** Runs the message loop so that the service's change notice reaches the editor. */
    static void settle() { nq::test::deliverPendingMessages(); }

    // Names of the undo steps added since the list had the given length. It cuts that many names
    // off the front, so it relies on older steps coming first; take the length right before the
    // action under test.
    juce::StringArray stepsSince (int before) const
    {
        auto names = undoNames();
        names.removeRange (0, before);
        return names;
    }

    /** The grid's centre of a row at a beat, in the grid's coordinates. */
    juce::Point<int> cell (int row, double beats) const
    {
        // Rows are 22 px high, so adding 11 aims at the vertical middle: row 2 gives y = 55.
        return { editor->getGrid().xForBeats (beats), row * 22 + 11 };
    }

    // Declared before the editor, so that even without TearDown the editor would be destroyed
    // first.
    std::unique_ptr<nq::test::DrumEditorServices> services;
    std::unique_ptr<nq::ui::DrumEditor> editor;
    juce::StringArray errors;
};

TEST_F (DrumEditorTest, RowsFollowTheMapInItsOrderAndTheFilterKeepsTheUsedOnes)
{
    auto& track = addTrack ("Drums");
    ASSERT_TRUE (services->drumMaps.setMapForTrack (track, "gm"));
    // The list is out of pitch order, has 36 twice and holds 20 for the unmapped case. This shows
    // that rows take their order from the map, that a repeated pitch makes one row, and that all
    // five notes still reach the grid.
    const auto clip = addClip (track, { 42, 36, 20, 38, 36 });
    const auto gm = nq::services::DrumMapService::gmMap();

    EXPECT_TRUE (editor->getEmptyLabel().isVisible());
    editor->setClip (clip);
    EXPECT_FALSE (editor->getEmptyLabel().isVisible());
    EXPECT_TRUE (editor->getViewport().isVisible());
    // The two escaped bytes are the UTF-8 form of the middle dot; fromUTF8 is needed because the
    // plain juce::String constructor expects ASCII.
    EXPECT_EQ (editor->getTitleLabel().getText(), juce::String::fromUTF8 ("Beat \xc2\xb7 ") + gm.name);

    juce::StringArray all;
    for (const auto& entry : gm.entries)
        all.add (juce::String (entry.note) + " " + entry.name);
    // Octaves are counted so that 36 is C1. Note 20 is 1 * 12 + 8, so its name is the ninth of the
    // octave, G#, and its octave is 1 - 2 = -1.
    all.add ("20 G#-1 (not in the map)");
    EXPECT_EQ (rowNames (editor->getRows()), all) << "every entry, even unused ones, then the unmapped notes";
    // The names column and the grid keep row lists of their own. Both must equal the editor's
    // list, or a name would stand beside another note's hits.
    EXPECT_EQ (rowNames (editor->getGrid().getRows()), all);
    EXPECT_EQ (rowNames (editor->getNames().getRows()), all);
    EXPECT_EQ (editor->getGrid().getNotes().size(), 5u);
    EXPECT_EQ (editor->getMapBox().getText(), gm.name);

    // triggerClick() only posts the click, so the filter changes when settle() runs the message
    // loop.
    editor->getUsedOnlyButton().triggerClick();
    settle();
    juce::StringArray used;
    // The expected list is built by walking the map instead of being written out, so the test
    // holds whatever order the map gives these three notes.
    for (const auto& entry : gm.entries)
        if (entry.note == 36 || entry.note == 38 || entry.note == 42)
            used.add (juce::String (entry.note) + " " + entry.name);
    used.add ("20 G#-1 (not in the map)");
    EXPECT_EQ (rowNames (editor->getRows()), used) << "used entries in map order, then the unmapped ones";
    EXPECT_EQ (editor->getRows().back().group, "?");
    EXPECT_FALSE (editor->getRows().back().inMap);

    // An empty id closes the clip: the rows go, the help label replaces the viewport, and no error
    // is reported.
    editor->setClip ({});
    EXPECT_TRUE (editor->getEmptyLabel().isVisible());
    EXPECT_FALSE (editor->getViewport().isVisible());
    EXPECT_TRUE (editor->getRows().empty());
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (DrumEditorTest, WithoutADrumMapTheRowsAreTheUsedNotesAndNoneStoresADash)
{
    auto& plain = addTrack ("Bass");
    // The pitches are unsorted and 38 comes twice. Without a map to give an order, the rows are
    // the distinct notes from low to high, each marked as unmapped.
    const auto clip = addClip (plain, { 38, 36, 38 });
    editor->setClip (clip);
    EXPECT_EQ (editor->getTitleLabel().getText(), juce::String::fromUTF8 ("Beat \xc2\xb7 no drum map"));
    EXPECT_EQ (rowNames (editor->getRows()),
               (juce::StringArray { "36 C1 (not in the map)", "38 D1 (not in the map)" }));
    EXPECT_EQ (editor->getMapBox().getSelectedId(), 1) << "automatic";

    auto& drums = addTrack ("Kit");
    ASSERT_TRUE (services->drumMaps.setMapForTrack (drums, "kettavo"));
    const auto kitClip = addClip (drums, { 36 });
    editor->setClip (kitClip);
    // Makes sure the kit's title really names a map at first; otherwise the same title check after
    // the switch would pass without any change.
    ASSERT_NE (editor->getTitleLabel().getText(), juce::String::fromUTF8 ("Beat \xc2\xb7 no drum map"));

    const int before = undoNames().size();
    // Id 1 is automatic and id 2 is no map, which is stored as a dash so that it differs from a
    // track without a choice of its own. The synchronous notification runs the editor's handler
    // inside this call, so the checks below need no settle().
    editor->getMapBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (services->drumMaps.getAssignedMapId (drums.itemID.toString()), "-");
    EXPECT_FALSE (services->drumMaps.getMapForTrack (drums.itemID.toString()).has_value())
        << "the track's clips open in the key editor from now on";
    EXPECT_EQ (stepsSince (before), juce::StringArray ("Assign drum map"));
    EXPECT_EQ (editor->getTitleLabel().getText(), juce::String::fromUTF8 ("Beat \xc2\xb7 no drum map"));
    EXPECT_EQ (rowNames (editor->getRows()), juce::StringArray ("36 C1 (not in the map)"));
    EXPECT_EQ (editor->getMapBox().getSelectedId(), 2);

    editor->getMapBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (services->drumMaps.getAssignedMapId (drums.itemID.toString()), "");
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (DrumEditorTest, EachGridEditIsOneNamedUndoStepAndReloadsThroughTheService)
{
    auto& track = addTrack ("Drums");
    ASSERT_TRUE (services->drumMaps.setMapForTrack (track, "gm"));
    const auto clip = addClip (track, { 36 });
    // Set before the clip is opened, which shows that the filter carries over to the next clip.
    // Only note 36 is used, so row 0 of the grid is note 36 in all the presses below.
    editor->setShowUsedOnly (true);
    editor->setClip (clip);
    ASSERT_EQ (editor->getRows().size(), 1u);
    auto& grid = editor->getGrid();

    // Three longer divisions with three entries each take the ids 1 to 9, so 1/8 plain gets 10.
    // The text check below guards this count if entries are added or moved.
    editor->getGridBox().setSelectedId (
        10, juce::sendNotificationSync); // plain, dotted and triplet per division: 1/8 is the tenth
    ASSERT_EQ (editor->getGridBox().getText(), "1/8");
    // A beat is a quarter note, so 1/8 is half a beat.
    EXPECT_DOUBLE_EQ (grid.getGridBeats(), 0.5);
    // The box sets the velocity for auditioning as well as for new hits; the note inserted below
    // gets 80 too.
    editor->getVelocityBox().setSelectedId (80, juce::sendNotificationSync);
    EXPECT_EQ (grid.auditionVelocity, 80);

    const int before = undoNames().size();
    // Beat 2.1 lies in the half-beat cell that starts at 2.0, so the hit must start there and not
    // under the pointer.
    nq::test::DrumGridPress (grid, cell (0, 2.1)).release();
    EXPECT_EQ (grid.getNotes().size(), 1u) << "the editor waits for the service's notice";
    settle();
    ASSERT_EQ (grid.getNotes().size(), 2u);
    // The auto variable is a copy of the note, so the edits that follow do not change what is
    // checked here.
    auto added = services->midiClips.getClip (clip)->notes.back();
    EXPECT_EQ (added.pitch, 36);
    EXPECT_DOUBLE_EQ (added.startBeats, 2.0);
    EXPECT_DOUBLE_EQ (added.lengthBeats, 0.5) << "one grid step long";
    EXPECT_EQ (added.velocity, 80);

    {
        nq::test::DrumGridPress press (grid, cell (0, 2.0));
        // Upwards is negative in y and one pixel is one velocity step, so 10 px up turns 80 into
        // 90. On a hit, a drag changes the velocity, while a press without movement deletes it, as
        // the next press does at beat 0.
        press.dragBy (-10);
        press.release();
    }
    settle();
    EXPECT_EQ (services->midiClips.getClip (clip)->notes.back().velocity, 90);

    nq::test::DrumGridPress (grid, cell (0, 0.0)).release();
    settle();
    ASSERT_EQ (grid.getNotes().size(), 1u);
    EXPECT_DOUBLE_EQ (grid.getNotes()[0].startBeats, 2.0);

    EXPECT_EQ (stepsSince (before), (juce::StringArray { "Insert note", "Change velocity", "Delete note" }));

    // Index 0 is now the hit at beat 2, since the one at beat 0 was deleted. It is moved off the
    // grid through the service directly to give the quantise button something to do.
    ASSERT_TRUE (services->midiClips.moveNote (clip, 0, 36, 2.1));
    // Counted after the move, so that the move's own undo step stays out of the comparison.
    const int beforeQuantise = undoNames().size();
    editor->getQuantiseButton().triggerClick();
    settle();
    EXPECT_DOUBLE_EQ (services->midiClips.getClip (clip)->notes[0].startBeats, 2.0) << "to the 1/8 grid";
    EXPECT_EQ (stepsSince (beforeQuantise), juce::StringArray ("Quantize"));
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (DrumEditorTest, AClickAnywhereInACellAddsTheHitAtThatCellsStartAndASecondClickThereDeletesIt)
{
    auto& track = addTrack ("Drums");
    ASSERT_TRUE (services->drumMaps.setMapForTrack (track, "gm"));
    const auto clip = addClip (track, { 36 });
    // With the filter on there is one row, so y = 11 hits note 36 in each click below.
    editor->setShowUsedOnly (true);
    editor->setClip (clip);
    auto& grid = editor->getGrid();
    grid.setPixelsPerBeat (320.0); // 80 px a 1/16 cell, wider than the view
    ASSERT_DOUBLE_EQ (grid.getGridBeats(), 0.25);
    nq::test::AutomPeerMouse mouse (*editor);
    // A viewport puts its content into an inner holder, hence two steps up from the grid. The cast
    // to a reference throws if the nesting ever changes, so the test cannot go on with a wrong
    // component.
    auto& viewport = dynamic_cast<juce::Viewport&> (*grid.getParentComponent()->getParentComponent());

    // The press goes through the window: the peer finds the grid under the pointer. The view
    // scrolls so that the cell is in sight, as the user scrolls to it.
    auto clickCell = [&] (double beats, float fraction)
    {
        // Brings the cell's start to 200 px from the left edge where the scroll range allows it.
        // Beat 1.25 is at x = 400, so the view moves to 200; near the clip's start the lower limit
        // of 0 applies.
        viewport.setViewPosition (std::max (0, grid.xForBeats (beats) - 200), 0);
        // The fraction is the place within the 80 px cell: 0 is its left edge, and values just
        // under 1 are near its right edge.
        const auto inGrid = juce::Point<float> ((float)grid.xForBeats (beats) + fraction * 80.0f, 11.0f);
        EXPECT_TRUE (viewport.getViewArea().contains (inGrid.toInt())) << beats;
        mouse.click (editor->getLocalPoint (&grid, inGrid));
        mouse.pause();
        // The grid must have the new note before the next click, which otherwise could not find
        // the hit it is meant to delete.
        settle();
    };
    auto starts = [&]
    {
        std::vector<double> result;
        const auto info = services->midiClips.getClip (clip);
        for (const auto& note : info->notes)
            result.push_back (note.startBeats);
        // Sorted so that the comparison does not depend on how the clip orders its notes.
        std::sort (result.begin(), result.end());
        return result;
    };

    // The middle, the far end and the near edge of a cell. At 0.9 of the cell at beat 2 the
    // pointer is at beat 2.225; rounding to the nearest line would give 2.25, while taking the
    // cell's start gives 2.0.
    clickCell (1.25, 0.5);
    clickCell (2.0, 0.9);
    clickCell (2.5, 0.05);
    EXPECT_EQ (starts(), (std::vector<double> { 0.0, 1.25, 2.0, 2.5 }));

    clickCell (3.0, 0.6);
    // Proves that the click was made in a scrolled view, where a mix-up of view and grid
    // coordinates would show. Beat 3 is at x = 960, so a position of 760 is asked for, but the
    // viewport stops at the end of its content.
    EXPECT_GT (viewport.getViewPositionX(), 300);
    EXPECT_EQ (starts(), (std::vector<double> { 0.0, 1.25, 2.0, 2.5, 3.0 }));
    // This point is 56 px right of the hit's start. The hit is found because the pointer is still
    // in its cell, not because it is near the diamond.
    clickCell (3.0, 0.7);
    EXPECT_EQ (starts(), (std::vector<double> { 0.0, 1.25, 2.0, 2.5 }))
        << "the second click in the cell deletes its hit";
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (DrumEditorTest, FailuresGoToOnErrorWithTheServicesMessageAndNothingIsLogged)
{
    auto& track = addTrack ("Drums");
    ASSERT_TRUE (services->drumMaps.setMapForTrack (track, "gm"));
    const auto clip = addClip (track, { 36 });
    editor->setShowUsedOnly (true);
    editor->setClip (clip);
    // Created after the setup, so that it captures only what the failing edits would log.
    nq::test::LogCapture log;

    // The clip goes before the editor has heard of it.
    edit().deleteTrack (&track);
    // Without settle() in between, the grid still shows the deleted clip. The press at beat 1
    // therefore asks for a new hit and the press at beat 0 for a deletion; both requests reach the
    // service, which refuses each with the same message.
    nq::test::DrumGridPress (editor->getGrid(), cell (0, 1.0)).release();
    nq::test::DrumGridPress (editor->getGrid(), cell (0, 0.0)).release();
    EXPECT_EQ (errors, (juce::StringArray { "MIDI clip not found.", "MIDI clip not found." }));
    // The click is delivered in settle(), as is the notice that the clip has gone, so the third
    // message and the help text are checked after it.
    editor->getQuantiseButton().triggerClick();
    settle();
    EXPECT_EQ (errors, (juce::StringArray { "MIDI clip not found.", "MIDI clip not found.", "MIDI clip not found." }));
    EXPECT_EQ (log.take(), "");
    EXPECT_TRUE (editor->getEmptyLabel().isVisible()) << "a vanished clip shows the help text";
    EXPECT_EQ (errors.size(), 3) << "without a message of its own";
}

TEST_F (DrumEditorTest, SampleDropsAssignTheFileToTheRowAtTheDropHeight)
{
    nq::test::writeWav (folder / "Samples/KICK.WAV", 0.1);
    nq::test::writeWav (folder / "Samples/snare.wav", 0.1);
    nq::test::writeWav (folder / "Samples/pad.wav", 0.1);
    // A sampler track comes with the player that sample drops need; the next test covers a track
    // without one.
    auto kit = services->sampler.createSamplerTrack ({});
    ASSERT_TRUE (kit) << messageOf (kit);
    auto& track = **kit;
    const auto clip = addClip (track, { 36, 38, 42 });
    editor->setShowUsedOnly (true);

    const auto kick = (folder / "Samples/KICK.WAV").getFullPathName();
    const auto snare = (folder / "Samples/snare.wav").getFullPathName();
    // Asked before setClip on purpose: with no clip shown there are no rows to receive a file.
    EXPECT_FALSE (editor->isInterestedInFileDrag ({ kick })) << "no clip shown";
    editor->setClip (clip);
    ASSERT_EQ (rowNames (editor->getRows()).size(), 3);
    ASSERT_EQ (editor->getRows()[1].note, 38);

    EXPECT_TRUE (editor->isInterestedInFileDrag ({ kick })) << "WAV in capitals";
    EXPECT_FALSE (editor->isInterestedInFileDrag ({ kick, snare })) << "two files";
    // The first file has another extension. The second is named "wav" but has no extension at all,
    // so a test on the end of the name alone would wrongly accept it.
    EXPECT_FALSE (editor->isInterestedInFileDrag ({ (folder / "Samples/beat.mid").getFullPathName() }));
    EXPECT_FALSE (editor->isInterestedInFileDrag ({ (folder / "Samples/wav").getFullPathName() }));

    // Drop points are in the editor's coordinates, and the rows begin at the viewport's top. The
    // row follows from the distance below it, so body + 5 is row 0.
    const int body = editor->getViewport().getY();
    const int before = undoNames().size();
    // Calls the drop handler although the editor showed no interest, so the handler has to refuse
    // by itself.
    editor->filesDropped ({ kick, snare }, 500, body + 5);
    editor->filesDropped ({ (folder / "Samples/beat.mid").getFullPathName() }, 500, body + 5);
    EXPECT_EQ (undoNames().size(), before) << "refused drops assign nothing";

    editor->filesDropped ({ kick }, 500, body + 5);
    EXPECT_EQ (editor->getRows()[0].sampleName, "KICK");
    // A drop on the name column, from the media browser, with a blank last line.
    const juce::String media = "nq-media:" + snare + "\r\n" + kick + "\n\n";
    // The x of 20 is within the 170 px name column, and 25 px below the top is row 1, since one
    // row takes 22.
    const juce::DragAndDropTarget::SourceDetails details (media, nullptr, { 20, body + 22 + 3 });
    EXPECT_FALSE (editor->isInterestedInDragSource (details)) << "two files";
    EXPECT_TRUE (editor->isInterestedInDragSource ({ "nq-media:" + kick + "\n", nullptr, { 0, 0 } }));
    // Unlike filesDropped, which refuses two files, this handler takes the first path when it is
    // called with two. No settle() follows, because the rows are up to date when the drop returns.
    editor->itemDropped (details);
    EXPECT_EQ (editor->getRows()[1].sampleName, "snare") << "the first path of the two";
    EXPECT_EQ (stepsSince (before), (juce::StringArray { "Assign sample", "Assign sample" }));

    EXPECT_FALSE (editor->isInterestedInDragSource ({ juce::var (kick), nullptr, { 0, 0 } })) << "no media prefix";
    // An empty line, a line of blanks and a relative path are all skipped, which leaves no file to
    // drop.
    EXPECT_FALSE (
        editor->isInterestedInDragSource ({ juce::var ("nq-media:\n  \nSamples/kick.wav"), nullptr, { 0, 0 } }))
        << "relative paths are no paths";
    // Three rows end 66 px below the top, so 67 is past the last one. The other drop is a full row
    // above the top.
    editor->filesDropped ({ kick }, 500, body + 3 * 22 + 1);
    editor->filesDropped ({ kick }, 500, body - 22);
    EXPECT_EQ (stepsSince (before).size(), 2) << "below the last row and above the grid nothing lands";

    // A chromatic region marks no row.
    auto regions = services->sampler.getRegions (track);
    // The last value marks the region as chromatic. Note 42 is in row 2, so that row would show
    // "pad" if such regions counted as the sample of one row.
    regions.push_back ({ folder / "Samples/pad.wav", 42, true });
    ASSERT_TRUE (services->sampler.writeAndLoad (track, regions));
    // The regions were written past the editor, so it is told to read them again.
    editor->reload();
    EXPECT_EQ (editor->getRows()[2].sampleName, "");
    EXPECT_TRUE (errors.isEmpty());

    // The names column moves with the scroll position; at the top, row n starts at 22 * n again,
    // as the areas below assume.
    editor->getNames().setTopLeftPosition (0, 0);
    const auto image = nq::test::paintComponent (*editor);
    EXPECT_TRUE (nq::test::saveSnapshot (image, "DrumEditor"));
    auto& names = editor->getNames();
    // The sample name is on the lower half of a row. The area leaves out 40 px on the right, and
    // it is converted from the column's coordinates to those of the painted editor.
    const auto sampleLine = [&] (int row)
    { return editor->getLocalArea (&names, juce::Rectangle<int> (6, 22 * row + 11, names.getWidth() - 40, 11)); };
    EXPECT_TRUE (nq::test::hasColourNear (image, sampleLine (0), nq::plugins::ui::theme::accent, 48))
        << "the kick's sample is named";
    EXPECT_TRUE (nq::test::hasColourNear (image, sampleLine (1), nq::plugins::ui::theme::accent, 48))
        << "the snare's sample is named";
    EXPECT_FALSE (nq::test::hasColourNear (image, sampleLine (2), nq::plugins::ui::theme::accent, 48))
        << "the chromatic row has none";
}

TEST_F (DrumEditorTest, ADropOnATrackWithoutSamplePlayerShowsTheServicesMessage)
{
    nq::test::writeWav (folder / "kick.wav", 0.1);
    auto& track = addTrack ("Drums");
    ASSERT_TRUE (services->drumMaps.setMapForTrack (track, "gm"));
    editor->setClip (addClip (track, { 36 }));
    // Here the filter is set with the clip already open, so it also has to act on rows that are
    // showing. Row 0 is then note 36, the target of the drop.
    editor->setShowUsedOnly (true);
    editor->filesDropped ({ (folder / "kick.wav").getFullPathName() }, 400, editor->getViewport().getY() + 4);
    EXPECT_EQ (errors,
               juce::StringArray ("Samples can be dropped on tracks with Plendra. Track > Sampler track creates one."));
}

TEST_F (DrumEditorTest, CtrlWheelZoomsTheGridAndNamesScrollWithIt)
{
    auto& track = addTrack ("Drums");
    ASSERT_TRUE (services->drumMaps.setMapForTrack (track, "gm"));
    editor->setClip (addClip (track, { 36 }));
    auto& grid = editor->getGrid();
    // Calls the handler directly with a made-up event at a fixed point of the editor, so the
    // result does not depend on where the real pointer is.
    const auto wheel = [&] (float delta, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        juce::MouseWheelDetails details { 0.0f, delta, false, false, false };
        editor->mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 400.0f, 200.0f },
                                                  mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, editor.get(), editor.get(), now,
                                                  { 400.0f, 200.0f }, now, 0, false),
                                details);
    };
    wheel (0.1f, juce::ModifierKeys::ctrlModifier);
    // One step up multiplies the scale by 1.2, from 80 to 96, and a step down divides by it. The
    // way back goes through a division, so the checks below allow for rounding.
    EXPECT_DOUBLE_EQ (grid.getPixelsPerBeat(), 96.0);
    wheel (-0.1f, juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR (grid.getPixelsPerBeat(), 80.0, 1e-9);
    wheel (-0.1f, {});
    EXPECT_NEAR (grid.getPixelsPerBeat(), 80.0, 1e-9) << "a plain step does not zoom";

    // The names are outside the viewport and must follow it: scrolled down by 100, they move up by
    // 100, so that each name stays beside its row.
    editor->getViewport().setViewPosition (0, 100);
    EXPECT_EQ (editor->getNames().getY(), -100);
    EXPECT_EQ (editor->getNames().getParentComponent()->getWidth(), 170);
    EXPECT_EQ (editor->getViewport().getX(), 170);
}
TEST_F (DrumEditorTest, SpeaksTheInterfaceLanguage)
{
    auto& drums = addTrack ("Drums");
    const auto clip = addClip (drums, { 36, 38, 42 });
    // The builder makes a new editor for each call, so its texts are created in the language then
    // in force. The track and clip names passed along are the user's words and stay the same in
    // both languages.
    nq::test::expectBothLanguagesClean (
        [&, this]() -> juce::Component&
        {
            // The new editor is complete before the assignment destroys the old one, so for a
            // moment both use the same services. It has no error handler, as only SetUp installs
            // one.
            editor = std::make_unique<nq::ui::DrumEditor> (services->forEditor());
            editor->setSize (900, 400);
            editor->setClip (clip);
            return *editor;
        },
        { "Drums", "Beat" });
}

} // namespace
