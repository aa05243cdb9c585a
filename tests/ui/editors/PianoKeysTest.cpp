/*
 * Checks the piano keys from the mapping of pixels to notes up to the sound they cause. The plain
 * tests drive a PianoKeys component with DirectMouse and watch its two callbacks, or paint it and
 * read the pixels. The audition fixture connects the same callbacks to a NotePreviewService, which
 * plays a MIDI clip's track, and an instrument on that track writes each event to a shared log.
 * That log is guarded by a lock and must be emptied once the set-up is done, so that a test sees
 * just its own notes.
 */
#include "JackServicesTest.h"
#include "LoggingInstrument.h"
#include "MouseGestures.h"
#include "NoteGridFixture.h"
#include "nq/test/Snapshots.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/services/midi/NotePreviewService.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/test/WaitUntil.h"
#include "nq/plugins/i18n/NoteName.h"
#include "nq/ui/editors/PianoKeys.h"

using nq::test::DirectMouse;
using nq::ui::PianoKeys;
namespace theme = nq::plugins::ui::theme;

TEST (NoteNameTest, NamesMiddleCAsC3)
{
    struct Case
    {
        int note;
        const char* name;
    };
    // The octave is note / 12 - 2 rounded down: 61 gives 5 - 2 = 3 with one semitone left, so C#3.
    // The -1 case holds the rounding down for negative notes, where cutting towards zero would
    // give octave -2 instead of -3.
    const Case cases[] = { { 60, "C3" },  { 48, "C2" },  { 36, "C1" },  { 24, "C0" }, { 0, "C-2" }, { 11, "B-2" },
                           { 127, "G8" }, { 61, "C#3" }, { 70, "A#3" }, { 69, "A3" }, { -1, "B-3" } };
    for (const auto& c : cases)
        EXPECT_EQ (nq::plugins::i18n::noteName (c.note), c.name) << c.note;
}

TEST (PianoKeysTest, RowsMapToNotesAndClampOutside)
{
    PianoKeys keys;
    // A row is 12 px high and the note is 127 minus the row, so 12 is the first pixel of note 126
    // and 1524 = 127 * 12 the first of note 0. From -13 upwards the row itself would be negative
    // and the note above 127, hence the clamp.
    const std::pair<int, int> cases[] = { { 0, 127 },    { 11, 127 }, { 12, 126 },  { 1524, 0 },
                                          { 1535, 0 },   { -1, 127 }, { -11, 127 }, { -13, 127 },
                                          { -500, 127 }, { 1536, 0 }, { 5000, 0 } };
    for (auto [y, note] : cases)
        EXPECT_EQ (keys.noteNumberAt (y), note) << y;
}

TEST (PianoKeysTest, EachKeyReachedCallsOnceAndReleaseEnds)
{
    PianoKeys keys;
    keys.setBounds (0, 0, 56, 1536);
    std::vector<int> downs;
    int ups = 0;
    keys.onNoteDown = [&] (int note) { downs.push_back (note); };
    keys.onNoteUp = [&] { ++ups; };
    DirectMouse mouse (keys);

    // Row 67 covers y 804 to 815 and belongs to note 127 - 67 = 60; the 4 px extra keep the click
    // away from the row's edge.
    mouse.click ({ 20, 12 * 67 + 4 });
    EXPECT_EQ (downs, std::vector<int> { 60 });
    EXPECT_EQ (ups, 1);
    EXPECT_EQ (keys.getPressedNote(), -1);

    downs.clear();
    mouse.press ({ 20, 12 * 67 + 4 });
    mouse.dragTo ({ 20, 12 * 67 + 10 }); // same key
    mouse.dragTo ({ 20, 12 * 66 + 1 }); // 61
    mouse.dragTo ({ 20, 12 * 63 + 1 }); // 64: 62 and 63 jumped over
    EXPECT_EQ (keys.getPressedNote(), 64);
    mouse.dragTo ({ 20, -30 }); // above the top
    // Still beyond the top and still clamped to 127, so this move must not report the key a second
    // time.
    mouse.dragTo ({ 20, -60 });
    mouse.release ({ 20, -60 });
    EXPECT_EQ (downs, (std::vector<int> { 60, 61, 64, 127 }));
    // One release comes from the click and one from the drag. Passing from key to key does not
    // call onNoteUp, so a listener has to end the previous note itself when the next onNoteDown
    // arrives.
    EXPECT_EQ (ups, 2);
}

TEST (PianoKeysTest, OnlyTheElevenCKeysAreLabelled)
{
    PianoKeys keys;
    keys.setBounds (0, 0, 56, 1536);
    const auto image = nq::test::paintComponent (keys);
    std::vector<int> labelled;

    for (int note = 0; note < 128; ++note)
    {
        // Black keys are dark all over and would count as labelled in the brightness scan below.
        if (nq::ui::NoteGridBackground::isBlackKey (note))
            continue;
        // A label is dark text on the white key.
        const int top = (127 - note) * 12;
        bool dark = false;
        // Just 11 of the 12 pixel rows are scanned, because the last one is the gap below the key,
        // and the scan stops at the first dark pixel.
        for (int y = top; y < top + 11 && !dark; ++y)
            for (int x = 2; x < 40 && !dark; ++x)
                dark = image.getPixelAt (x, y).getBrightness() < 0.5f;
        if (dark)
            labelled.push_back (note);
    }
    EXPECT_EQ (labelled, (std::vector<int> { 0, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120 }));
    // The key's body stops a pixel short at the bottom and the right.
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (55, 12 * 66 + 4), theme::backgroundPanel));
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (30, 12 * 66 + 11), theme::backgroundPanel));

    // The picture is cut to 28 rows, from note 74 at the top down to note 47.
    EXPECT_TRUE (nq::test::saveSnapshot (image.getClippedImage ({ 0, 12 * (127 - 74), 56, 12 * 28 }), "PianoKeys"));
}

/** The keys wired to the note preview service as the key editor wires them, on a track whose
    instrument logs what it plays, through a real-time JACK device. */
class PianoKeysAuditionTest : public nq::test::JackServicesTest
{
protected:
    // Order matters here: the instrument and the clip are in place before the playback context is
    // rebuilt, and the preview is created once audio has run on the new plan.
    void SetUp() override
    {
        nq::test::JackServicesTest::SetUp();
        auto& track = addTrack ("Piano");
        nq::test::LoggingInstrument::addTo (edit(), track, "Piano");
        clipId = track.insertMIDIClip ("M", { 0.0, 2.0 }, nullptr)->itemID.toString();
        auto& transport = edit().getTransport();
        transport.ensureContextAllocated();
        transport.getCurrentPlaybackContext()->rebuildNow();
        // The new plan reaches the audio thread with a later block; notes sent before it would be lost.
        auto& devices = context->getDeviceManager();
        const auto streamed = devices.getSamplesStreamed();
        // Waits until more than 1024 further samples have streamed. A failed assertion leaves
        // preview null, which TearDown tolerates.
        ASSERT_TRUE (nq::test::waitUntil ([&] { return devices.getSamplesStreamed() > streamed + 4 * 256; }));
        preview = std::make_unique<nq::services::NotePreviewService> (*projectService);
        keys.setBounds (0, 0, 56, 1536);
        keys.onNoteDown = [this] (int note)
        {
            // A drag reports a new key without a release in between, so the sounding note is
            // stopped first; otherwise the notes would pile up.
            preview->stopAll();
            preview->startNote (clipId, note, 100);
        };
        keys.onNoteUp = [this] { preview->stopAll(); };
        clearLog();
    }

    void TearDown() override
    {
        // The preview goes before the playback context and the base fixture's services it was
        // built on. The edit is touched only while a project is open.
        preview.reset();
        if (projectService->hasProject())
            edit().getTransport().freePlaybackContext();
        nq::test::JackServicesTest::TearDown();
    }

    static void clearLog()
    {
        const std::scoped_lock lock (nq::test::LoggingInstrument::logLock);
        nq::test::LoggingInstrument::log.clear();
    }
    static std::vector<juce::String> logged()
    {
        // The log is copied under the lock, so the caller can compare it while the instrument may
        // still be writing.
        const std::scoped_lock lock (nq::test::LoggingInstrument::logLock);
        return nq::test::LoggingInstrument::log;
    }

    PianoKeys keys;
    std::unique_ptr<nq::services::NotePreviewService> preview;
    juce::String clipId;
};

TEST_F (PianoKeysAuditionTest, ADragAcrossTheKeysSoundsOneNoteAtATime)
{
    DirectMouse mouse (keys);
    mouse.press ({ 20, 12 * 67 + 4 }); // 60
    mouse.dragTo ({ 20, 12 * 67 + 9 });
    mouse.dragTo ({ 20, 12 * 66 + 4 }); // 61
    mouse.dragTo ({ 20, 12 * 64 + 4 }); // 63
    mouse.release ({ 20, 12 * 64 + 4 });

    // Each note's off comes before the next note's on, and the small move inside the row of 60
    // adds no event. Row 64 is note 63, reached without sounding 62.
    const std::vector<juce::String> expected { "Piano on 60 100 ch1", "Piano off 60 0 ch1",  "Piano on 61 100 ch1",
                                               "Piano off 61 0 ch1",  "Piano on 63 100 ch1", "Piano off 63 0 ch1" };
    // The events arrive some time after the mouse calls, so the test waits for six entries before
    // it compares the whole list.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return logged().size() >= expected.size(); }));
    EXPECT_EQ (logged(), expected);
    EXPECT_TRUE (preview->getSounding().empty());
}
