/*
 * Checks which note events reach the instruments when NotePreviewService starts and stops preview
 * notes. Set-up builds two tracks whose LoggingInstrument writes into one shared log, and keeps a
 * clip id for each, since the service is addressed by clip. Audio moves on when a test runs blocks
 * on the fake device; played() runs one, empties the log and returns its lines in a stable order.
 * The device is kept for the whole suite, while the service and the playback context are renewed
 * for each test.
 */
#include "ServicesFixture.h"
#include "LoggingInstrument.h"
#include "TestAudioDevice.h"

#include "nq/services/midi/NotePreviewService.h"
#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/playback/TransportControl.h"

#include <algorithm>

using nq::services::NotePreviewService;

using nq::test::LoggingInstrument;

class NotePreviewTest : public nq::test::ServicesTest
{
protected:
    static void SetUpTestSuite()
    {
        // The base class goes first, because the device is set up on the context used in the next
        // line.
        ServicesTest::SetUpTestSuite();
        device = nq::test::useRecordingAudioDevice (*context, 48000.0);
    }

    void SetUp() override
    {
        ServicesTest::SetUp();
        // A fatal failure here leaves SetUp before prepareEdit dereferences the device, and the
        // test body is then skipped.
        ASSERT_NE (device, nullptr);
        preview = std::make_unique<NotePreviewService> (*projectService);
        prepareEdit();
        // Cleared last, so that anything logged during the two blocks run by prepareEdit does not
        // show up in a test.
        LoggingInstrument::log.clear();
    }

    void TearDown() override
    {
        preview.reset();
        // A test may have closed its project, and then there is no edit whose context could be
        // freed.
        if (projectService->hasProject())
            edit().getTransport().freePlaybackContext();
        ServicesTest::TearDown();
    }

    /** Two instrument tracks with a clip each, playing while the transport stands. */
    void prepareEdit()
    {
        // The order fixes the indices used by the tests: clipIds[0] lies on Piano and clipIds[1]
        // on Bass.
        for (auto name : { "Piano", "Bass" })
        {
            auto& track = addTrack (name);
            LoggingInstrument::addTo (edit(), track, name);
            clipIds.add (track.insertMIDIClip ("M", { 0.0, 2.0 }, nullptr)->itemID.toString());
        }
        auto& transport = edit().getTransport();
        // The context has to exist before it is rebuilt, and the rebuild comes after both tracks
        // are complete so that playback includes their instruments.
        transport.ensureContextAllocated();
        transport.getCurrentPlaybackContext()->rebuildNow();
        device->runBlocks (2);
    }

    /** What the instruments played in the next block, then forgotten; grouped by track in
        name order (tracks may run on several threads), in playing order within a track. */
    std::vector<juce::String> played()
    {
        device->runBlocks (1);
        auto lines = std::exchange (LoggingInstrument::log, {});
        // The key is the text before the first space, the track name. The sort must be stable:
        // "Piano off 60" and "Piano on 60" have equal keys, and their order is what the retrigger
        // test checks.
        std::stable_sort (
            lines.begin(), lines.end(),
            [] (const juce::String& a, const juce::String& b)
            { return a.upToFirstOccurrenceOf (" ", false, false) < b.upToFirstOccurrenceOf (" ", false, false); });
        return lines;
    }

    static inline nq::test::FakeAudioDevice* device = nullptr;
    std::unique_ptr<NotePreviewService> preview;
    juce::StringArray clipIds;
};

using Lines = std::vector<juce::String>;

TEST_F (NotePreviewTest, NotesSoundOnTheClipsTrackAndRetriggerOnce)
{
    preview->startNote (clipIds[0], 60, 100);
    EXPECT_EQ (played(), (Lines { "Piano on 60 100 ch1" }));

    // Starting a note that already sounds ends it first and starts it anew within the same block;
    // it still counts as one sounding note.
    preview->startNote (clipIds[0], 60, 90);
    EXPECT_EQ (played(), (Lines { "Piano off 60 0 ch1", "Piano on 60 90 ch1" }));
    EXPECT_EQ (preview->getSounding().size(), 1u);

    // Note 300 becomes 127 and -5 becomes 0. Velocity 0 is raised to 1, because in MIDI a note-on
    // with velocity 0 means note-off; 300 becomes 127.
    preview->startNote (clipIds[0], 300, 0);
    preview->startNote (clipIds[0], -5, 300);
    EXPECT_EQ (played(), (Lines { "Piano on 127 1 ch1", "Piano on 0 127 ch1" })) << "note and velocity are clamped";

    preview->startNote ("987654", 61, 100);
    preview->startNote ({}, 61, 100);
    EXPECT_TRUE (played().empty()) << "no such clip";
    EXPECT_EQ (preview->getSounding().size(), 3u);

    // Notes end in the order they were started: 60, 127, 0. The two refused starts added nothing
    // to the list.
    preview->stopAll();
    EXPECT_EQ (played(), (Lines { "Piano off 60 0 ch1", "Piano off 127 0 ch1", "Piano off 0 0 ch1" }));
    EXPECT_TRUE (preview->getSounding().empty());
    preview->stopAll();
    EXPECT_TRUE (played().empty()) << "nothing left to end";
}

TEST_F (NotePreviewTest, TwoTracksEachGetTheirOwnNoteOff)
{
    preview->startNote (clipIds[0], 60, 100);
    preview->startNote (clipIds[1], 60, 100);
    EXPECT_EQ (played(), (Lines { "Bass on 60 100 ch1", "Piano on 60 100 ch1" }));
    EXPECT_EQ (preview->getSounding().size(), 2u);

    preview->stopAll();
    EXPECT_EQ (played(), (Lines { "Bass off 60 0 ch1", "Piano off 60 0 ch1" }));
}

TEST_F (NotePreviewTest, ADeletedTrackIsSkippedAndAProjectChangeForgetsWithoutNoteOffs)
{
    auto* piano = preview->findTrackForClip (clipIds[0]);
    ASSERT_NE (piano, nullptr);
    preview->startNote (clipIds[0], 60, 100);
    preview->startNote (clipIds[1], 62, 100);
    EXPECT_EQ (played().size(), 2u);

    // The Piano note is still sounding when its track goes. stopAll must pass over it, still end
    // the Bass note, and forget both.
    edit().deleteTrack (piano);
    edit().getTransport().getCurrentPlaybackContext()->rebuildNow();
    EXPECT_EQ (preview->findTrackForClip (clipIds[0]), nullptr);
    preview->stopAll();
    EXPECT_EQ (played(), (Lines { "Bass off 62 0 ch1" }));
    EXPECT_TRUE (preview->getSounding().empty());

    // One note is left sounding on purpose, so that the project change has something to forget.
    preview->startNote (clipIds[1], 64, 100);
    EXPECT_EQ (played().size(), 1u);
    edit().getTransport().freePlaybackContext();
    ASSERT_TRUE (projectService->createProject (folder.get(), "Other"));
    EXPECT_TRUE (preview->getSounding().empty()) << "the old project's notes are forgotten";
    EXPECT_EQ (preview->findTrackForClip (clipIds[1]), nullptr);
    preview->stopAll();
    // The log is looked at directly, because played() would run another block. The last call to it
    // left the log empty, so any line here would be a stray note-off.
    EXPECT_TRUE (LoggingInstrument::log.empty()) << "no note-off went anywhere";

    closeProject();
    preview->startNote (clipIds[1], 64, 100);
    EXPECT_TRUE (preview->getSounding().empty()) << "no project, no preview";
}
