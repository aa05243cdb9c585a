/*
 * Feeds malformed, oversized and deliberately slow MIDI files to the clip importer and the tempo
 * reader. The first test writes one byte sequence after another to a file, reads its tempos,
 * imports it onto one track and checks either the refusal message or the resulting clip. The other
 * two tests cover a file of 100 MB and the length of notes that have no note-off of their own. The
 * byte builders come from nq::test::midibytes; the project and the temporary folder come from the
 * fixture.
 */
#include "ServicesFixture.h"

#include "nq/services/clips/ClipService.h"
#include "nq/services/timeline/SignatureService.h"
#include "nq/te/model/MidiClip.h"
#include "nq/test/MidiBytes.h"

#include <cmath>

using nq::services::ClipService;
using namespace nq::test::midibytes;

namespace
{
class MidiImportHostile : public nq::test::ServicesTest
{
};

/** count note-ons of one key per channel 1..16 in turn, one tick apart, and never a note-off. */
Bytes notesNeverReleased (std::size_t count)
{
    Bytes b;
    // Four bytes a note, as a delta time of 0 or 1 takes one byte. The channel turns fastest: k =
    // 17 gives status 0x91 and key 1. A channel and key pair returns after 16 * 128 = 2048 notes,
    // so later strokes hit keys that are still sounding.
    b.reserve (4 * count);
    for (std::size_t k = 0; k < count; ++k)
        append (b, { std::uint8_t (k == 0 ? 0 : 1), std::uint8_t (0x90 | (k & 15)), std::uint8_t (k / 16 % 128), 100 });
    return b;
}
} // namespace

TEST_F (MidiImportHostile, HostileFilesAreRefusedOrImportedWithoutHangingAndTheirTemposStayFinite)
{
    const Bytes plain = withEnd (note (38));
    struct Case
    {
        const char* what;
        Bytes bytes;
        int notes; ///< the notes imported; 0: the import is refused
    };
    // Some values traced: the meta event's length 0x8F 0xFF 0xFF 0x7F reads as 33554431, with one
    // byte left in the track. In the SMPTE division 0xE7 is -25 as a signed byte and 0x28 is 40,
    // which makes 1000 ticks a second. A tempo of 0 microseconds a beat would turn into an
    // infinite rate if divided into a minute, yet the note beside it must still come in.
    const Case cases[] {
        { "a plain song", file ({ header (1), track (plain) }), 1 },
        { "a header cut short", Bytes { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1 }, 0 },
        { "a header claiming 0xFFFFFFFF bytes",
          file ({ Bytes { 'M', 'T', 'h', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 1, 0x01, 0xE0 }, track (plain) }), 0 },
        // A track running past the file's end gives what is there.
        { "a track cut short", file ({ header (1), track (plain, static_cast<std::uint32_t> (plain.size() + 100)) }),
          1 },
        { "a track claiming 0xFFFFFFFF bytes", file ({ header (1), track (plain, 0xFFFFFFFFu) }), 1 },
        { "a header promising a missing track", file ({ header (2), track (plain) }), 0 },
        { "a variable length that never ends",
          file ({ header (1), track (Bytes { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x99, 36, 100 }) }), 0 },
        { "running status without a status byte",
          file ({ header (1), track (withEnd (file ({ Bytes { 0x00, 36, 100 }, note (38) }))) }), 0 },
        { "a meta event longer than its track",
          file ({ header (1), track (Bytes { 0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 'x' }) }), 0 },
        { "a tempo of 0",
          file ({ header (1), track (withEnd (file ({ Bytes { 0x00, 0xFF, 0x51, 0x03, 0, 0, 0 }, note (38) }))) }), 1 },
        { "SMPTE division (25 frames of 40 ticks)", file ({ header (1, 1, 0xE7, 0x28), track (plain) }), 1 },
        { "format 2: independent sequences", file ({ header (2, 2), track (plain), track (withEnd (note (40))) }), 2 },
        { "a million note-ons without note-offs", file ({ header (1), track (withEnd (repeatedNoteOns (1000000))) }),
          0 },
        // Below the bound, files built to make per-note searches quadratic import at once.
        { "200000 strokes of one key without note-offs",
          file ({ header (1), track (withEnd (repeatedNoteOns (200000))) }), 200000 },
        { "200000 notes on all channels never released",
          file ({ header (1), track (withEnd (notesNeverReleased (200000))) }), 200000 },
        { "two tracks of 100000 tempo changes each",
          file ({ header (3), track (withEnd (tempoChanges (100000))), track (withEnd (tempoChanges (100000))),
                  track (plain) }),
          1 },
    };

    auto& keys = addTrack ("Keys");
    ClipService clips (*projectService);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto path = folder.get().getChildFile ("song.mid");
        // Each case overwrites the same file, so a failed write has to end the test: the import
        // would otherwise read the bytes of the case before.
        ASSERT_TRUE (path.replaceWithData (c.bytes.data(), c.bytes.size()));

        // An empty list passes, so a refused file need not give a tempo; what is given must be
        // usable as a divisor.
        for (const auto& change : nq::services::SignatureService::readMidiFileTempo (path))
            ASSERT_TRUE (std::isfinite (change.bpm) && change.bpm > 0.0) << change.bpm;

        // Track index -1 merges the tracks into one clip, which is why the format 2 case counts 2
        // notes from two tracks of one note each.
        const auto imported = clips.importMidiFile (keys, path, 0.0, -1);
        if (c.notes == 0)
        {
            EXPECT_EQ (nq::test::messageOf (imported),
                       "The MIDI file is not readable or has no notes: " + path.getFullPathName());
            EXPECT_EQ (ClipService::countMidiTracks (path), 0);
            continue;
        }
        ASSERT_TRUE (imported) << nq::test::messageOf (imported);
        // The cast gives null both for a missing clip and for one of another kind, so the next
        // check covers the two.
        const auto* clip = dynamic_cast<nq::te::MidiClip*> (clips.findClip (*imported));
        ASSERT_NE (clip, nullptr);
        EXPECT_EQ (clip->getSequence().getNotes().size(), c.notes);
        EXPECT_TRUE (std::isfinite (clip->getEnd()) && clip->getEnd() > 0.0);
    }
}

TEST_F (MidiImportHostile, AFileLargerThanAnySongIsRefusedWithoutBeingRead)
{
    // 100 MB: a track chunk that says so, sparse on disk.
    const auto path = folder.get().getChildFile ("huge.mid");
    {
        juce::FileOutputStream out (path);
        const auto start = file ({ header (1), track (withEnd (note (38)), 100u * 1000u * 1000u) });
        ASSERT_TRUE (out.write (start.data(), start.size()));
        ASSERT_TRUE (out.setPosition (100 * 1000 * 1000));
        // Seeking alone does not lengthen the file; this byte brings it to 100,000,001 bytes.
        // Without it the file would be a short song with an overlong track claim, which the test
        // above expects to be imported. The stream closes with this block, before the import opens
        // the path.
        ASSERT_TRUE (out.writeByte (0));
    }
    auto& keys = addTrack ("Keys");
    ClipService clips (*projectService);
    EXPECT_EQ (nq::test::messageOf (clips.importMidiFile (keys, path, 0.0, -1)),
               "The MIDI file is not readable or has no notes: " + path.getFullPathName());
    EXPECT_TRUE (nq::services::SignatureService::readMidiFileTempo (path).isEmpty());
}

TEST_F (MidiImportHostile, AKeyStruckAgainWhileSoundingEndsAtTheNewStrokeAndAnUnreleasedNoteEndsWithItsTrack)
{
    // 36 at 0, struck again at tick 96, released at 192; 38 struck at 192 and never released, the track ending at 288.
    Bytes events { 0x00, 0x99, 36,   100,  0x60, 0x99, 36,   90,   0x60, 0x89,
                   36,   0,    0x00, 0x99, 38,   80,   0x60, 0xFF, 0x2F, 0x00 };
    const auto path = folder.get().getChildFile ("strokes.mid");
    // The events carry their own end of track (FF 2F 00) at delta 0x60, because the tick of that
    // end decides how long key 38 sounds.
    const auto bytes = file ({ header (1), track (events) });
    ASSERT_TRUE (path.replaceWithData (bytes.data(), bytes.size()));

    auto& keys = addTrack ("Keys");
    ClipService clips (*projectService);
    const auto imported = clips.importMidiFile (keys, path, 0.0, -1);
    ASSERT_TRUE (imported) << nq::test::messageOf (imported);
    const auto& notes = dynamic_cast<nq::te::MidiClip*> (clips.findClip (*imported))->getSequence().getNotes();
    ASSERT_EQ (notes.size(), 3);
    const struct
    {
        // In beats of 480 ticks: 96 / 480 = 0.2. The only note-off belongs to the second stroke of
        // 36, from tick 96 to 192.
        int key;
        double start, length;
    } expected[] { { 36, 0.0, 0.2 }, { 36, 0.2, 0.2 }, { 38, 0.4, 0.2 } };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (notes[i]->getNoteNumber(), expected[i].key) << i;
        EXPECT_NEAR (notes[i]->getStartBeat(), expected[i].start, 1.0e-9) << i;
        EXPECT_NEAR (notes[i]->getLengthBeats(), expected[i].length, 1.0e-9) << i;
    }
}
