/*
 * Checks that imported MIDI files give exactly the notes, sysex messages, tempos and notices their
 * bytes call for. Each test builds a file from byte helpers, writes it to the temporary folder,
 * imports it through ClipService and compares the clip's sequence with expected values in beats.
 * The cases cover split and escaped sysex, notes without length or release, RIFF-wrapped and
 * truncated files, and format 2 files with independent patterns.
 */
#include "ServicesFixture.h"

#include "nq/services/clips/ClipService.h"
#include "nq/services/timeline/SignatureService.h"
#include "nq/te/model/MidiClip.h"
#include "nq/test/MidiBytes.h"

using nq::services::ClipService;
using namespace nq::test::midibytes;

namespace
{
class MidiImportReading : public nq::test::ServicesTest
{
protected:
    // The default name matters beyond the path: the expected notices begin with "song.mid", so a
    // change here must be made there too.
    juce::File write (const Bytes& bytes, const char* name = "song.mid")
    {
        const auto path = folder.get().getChildFile (name);
        // EXPECT rather than ASSERT, because a fatal GoogleTest assertion can only stand in a
        // function returning void.
        EXPECT_TRUE (path.replaceWithData (bytes.data(), bytes.size()));
        return path;
    }
};

struct Note
{
    int key;
    double start, length; ///< in beats
};

// One tick at 480 to the beat. It is also the length expected of a note that would otherwise have
// none.
constexpr double tick = 1.0 / 480.0;

// Compares by position, so the expected notes must stand in the order of the list. A wrong count
// leaves only this helper, before the loop can index past either list; the calling test goes on.
void expectNotes (const nq::te::MidiList& list, const std::vector<Note>& expected)
{
    const auto notes = list.getNotes();
    ASSERT_EQ (notes.size(), static_cast<int> (expected.size()));
    for (int i = 0; i < notes.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (notes[i]->getNoteNumber(), expected[(std::size_t)i].key);
        EXPECT_NEAR (notes[i]->getStartBeat(), expected[(std::size_t)i].start, 1.0e-9);
        EXPECT_NEAR (notes[i]->getLengthBeats(), expected[(std::size_t)i].length, 1.0e-9);
    }
}

/** A RIFF "RMID" file around a standard MIDI file, a "LIST" chunk of text after it as such files carry. */
Bytes rmid (const Bytes& smf)
{
    // RIFF sizes have the lowest byte first, unlike the big-endian lengths inside the MIDI file:
    // 300 becomes 0x2C, 1, 0, 0.
    const auto littleEndian = [] (std::size_t v) {
        return Bytes { std::uint8_t (v), std::uint8_t (v >> 8), std::uint8_t (v >> 16), std::uint8_t (v >> 24) };
    };
    Bytes data { 'd', 'a', 't', 'a' };
    append (data, littleEndian (smf.size()));
    append (data, smf);
    // RIFF chunks start at even offsets. The pad byte is not counted in the data size written
    // above, but it does count in the outer size.
    if (smf.size() % 2 != 0)
        data.push_back (0);
    const Bytes list { 'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O' };
    Bytes riff { 'R', 'I', 'F', 'F' };
    // The outer size leaves out its own eight bytes "RIFF" and size; the 4 is for "RMID". For a
    // MIDI file of 41 bytes the data chunk takes 8 + 41 + 1 = 50 and the list 12, giving 66.
    append (riff, littleEndian (4 + data.size() + list.size()));
    return file ({ riff, Bytes { 'R', 'M', 'I', 'D' }, data, list });
}
} // namespace

TEST_F (MidiImportReading, SysexPacketsEscapesAndNotesLetGoAtOnceLandWhereTheFileHasThem)
{
    struct Case
    {
        const char* what;
        Bytes events;
        std::vector<Note> notes;
        std::vector<Bytes> sysex; ///< each whole, from F0 to F7
    };
    // Delta times carry seven bits a byte: 0x83 0x60 is 3 * 128 + 96 = 480 ticks, one beat, and
    // 0x8F 0x00 is 15 * 128 = 1920, four beats. In the first case 16 + 16 + 448 ticks lead to the
    // release at 480, so time must also run on across the sysex packets. Where a release follows a
    // new stroke at the same tick, it ends the older note; a release with no older note to end
    // gives its own stroke one tick.
    const Case cases[] {
        { "a sysex in packets (F0, then F7 continuations), its data bytes looking like notes",
          { 0x00, 0x99, 36,   100, // running status from here on
            0x00, 0xF0, 0x03, 0x43, 60,   100, // first packet, not closed
            0x10, 0xF7, 0x03, 60,   100,  60, // continuation
            0x10, 0xF7, 0x02, 100,  0xF7, // last packet
            0x83, 0x40, 0x89, 36,   64, // tick 480
            0x83, 0x60, 0x99, 38,   100,  0x83, 0x60, 0x89, 38, 64 },
          { { 36, 0.0, 1.0 }, { 38, 2.0, 1.0 } },
          { { 0xF0, 0x43, 60, 100, 60, 100, 60, 100, 0xF7 } } },
        { "an F7 escape of three real-time bytes before a note",
          { 0x00, 0xF7, 0x03, 0xF8, 0xFA, 0xFC, 0x83, 0x60, 0x99, 38, 100, 0x83, 0x60, 0x89, 38, 64 },
          { { 38, 1.0, 1.0 } },
          {} },
        { "an F7 escape holding a whole sysex",
          { 0x00, 0xF7, 0x05, 0xF0, 0x7E, 0x7F, 0x09, 0xF7, 0x83, 0x60, 0x99, 38, 100, 0x83, 0x60, 0x89, 38, 64 },
          { { 38, 1.0, 1.0 } },
          { { 0xF0, 0x7E, 0x7F, 0x09, 0xF7 } } },
        { "drum hits let go at the tick they are struck",
          { 0x00, 0x99, 36, 100, 0x00, 0x89, 36, 0, 0x83, 0x60, 0x99, 36, 100, 0x00, 0x89, 36, 0 },
          { { 36, 0.0, tick }, { 36, 1.0, tick } },
          {} },
        { "a key let go and struck again at one tick, the stroke written first",
          { 0x00, 0x90, 60, 100, 0x83, 0x60, 0x90, 60, 100, 0x00, 0x80, 60, 64, 0x83, 0x60, 0x80, 60, 64 },
          { { 60, 0.0, 1.0 }, { 60, 1.0, 1.0 } },
          {} },
        { "a note never let go, its track ending four beats in",
          { 0x00, 0x90, 60, 100, 0x8F, 0x00, 0xFF, 0x2F, 0x00 },
          { { 60, 0.0, 4.0 } },
          {} },
        { "a note struck at its track's last tick and never let go",
          { 0x83, 0x60, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00 },
          { { 60, 1.0, tick } },
          {} },
    };

    auto& keys = addTrack ("Keys");
    ClipService clips (*projectService);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto path = write (file ({ header (1), track (withEnd (c.events)) }));
        const auto imported = clips.importMidiFile (keys, path, 0.0, -1);
        ASSERT_TRUE (imported) << nq::test::messageOf (imported);
        const auto& list = dynamic_cast<nq::te::MidiClip*> (clips.findClip (*imported))->getSequence();
        expectNotes (list, c.notes);
        const auto sysex = list.getSysexEvents();
        ASSERT_EQ (sysex.size(), static_cast<int> (c.sysex.size()));
        for (int i = 0; i < sysex.size(); ++i)
        {
            const auto message = sysex[i]->getMessage();
            // The raw data includes F0 and F7, so joined packets must come out as one message,
            // without the F7 that marks a continuation.
            EXPECT_EQ (Bytes (message.getRawData(), message.getRawData() + message.getRawDataSize()),
                       c.sysex[(std::size_t)i]);
            // A sysex sits where its first packet starts: the split one is complete only at tick
            // 32 but belongs at beat 0.
            EXPECT_DOUBLE_EQ (sysex[i]->getBeatPosition(), 0.0);
        }
    }
}

TEST_F (MidiImportReading, AnRmidFileAndATrackCutByTheFilesEndImportWhatTheyHoldAndSaySo)
{
    const Bytes two = file ({ note (36), note (38) });
    const Bytes song = file ({ header (1), track (withEnd (two)) });
    // Takes the bytes by value, so song itself stays whole.
    const auto cut = [] (Bytes bytes, std::size_t drop)
    {
        bytes.resize (bytes.size() - drop);
        return bytes;
    };
    const juce::String told = "song.mid is cut short: its last track holds the notes up to where the file ends.";
    struct Case
    {
        const char* what;
        Bytes bytes;
        std::vector<Note> notes;
        juce::String notice;
    };
    // The text event in the second case adds five bytes, an odd number, so just one of the two
    // RMID files goes through the padding in rmid. In the last case the delta time before the
    // broken note-off still counts: it takes the track to tick 960, and key 38 gets its full beat.
    const Case cases[] {
        { "an RMID file", rmid (song), { { 36, 0.0, 1.0 }, { 38, 1.0, 1.0 } }, {} },
        { "an RMID file of an odd length, padded",
          rmid (file ({ header (1), track (withEnd (file ({ two, Bytes { 0x00, 0xFF, 0x01, 0x01, 'x' } }))) })),
          { { 36, 0.0, 1.0 }, { 38, 1.0, 1.0 } },
          {} },
        { "a track claiming 100 bytes more than the file holds",
          file ({ header (1), track (withEnd (two), static_cast<std::uint32_t> (withEnd (two).size() + 100)) }),
          { { 36, 0.0, 1.0 }, { 38, 1.0, 1.0 } },
          told },
        // Cut inside the second note-off, after its delta time: that note sounds to where the track got.
        { "a file cut inside its last note-off",
          cut (song, endOfTrack.size() + 2),
          { { 36, 0.0, 1.0 }, { 38, 1.0, 1.0 } },
          told },
    };

    auto& keys = addTrack ("Keys");
    ClipService clips (*projectService);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto path = write (c.bytes);
        EXPECT_EQ (ClipService::countMidiTracks (path), 1);
        // A new list for each case, so that a notice from one import cannot be counted for the
        // next.
        juce::StringArray notices;
        const auto imported =
            clips.importMidiFile (keys, path, 0.0, 0, ClipService::ImportPlacement::clearOfClips, &notices);
        ASSERT_TRUE (imported) << nq::test::messageOf (imported);
        expectNotes (dynamic_cast<nq::te::MidiClip*> (clips.findClip (*imported))->getSequence(), c.notes);
        // Joining the lines also catches surplus notices: an empty expectation fails as soon as
        // the import reports some text.
        EXPECT_EQ (notices.joinIntoString ("\n"), c.notice);
    }
}

TEST_F (MidiImportReading, AFormatTwoFileComesInPatternByPatternTimedByItsFirstPattern)
{
    // Pattern 1 at 100 beats a minute, pattern 2 at 60: each its own tempo at its start.
    const Bytes at100 { 0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0 };
    const Bytes at60 { 0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40 };
    const auto path = write (file ({ header (2, 2), track (withEnd (file ({ at100, note (36) }))),
                                     track (withEnd (file ({ at60, note (38), note (40) }))) }));

    const auto tempi = nq::services::SignatureService::readMidiFileTempo (path);
    // Both patterns set a tempo at their own tick 0. Merged, the two would compete for one
    // position, so only the first pattern's counts.
    ASSERT_EQ (tempi.size(), 1);
    EXPECT_NEAR (tempi[0].bpm, 100.0, 1.0e-6);

    auto& keys = addTrack ("Keys");
    ClipService clips (*projectService);
    // Index 0 brings the notice and index 1 none, so a caller importing pattern by pattern tells
    // the user once. With -1 the patterns overlap: 36 and 38 both start at beat 0, and the notice
    // says so.
    const struct
    {
        int index;
        std::vector<Note> notes;
        juce::String notice;
    } cases[] {
        { 0, { { 36, 0.0, 1.0 } }, "song.mid holds independent patterns: each comes in as a clip of its own." },
        { 1, { { 38, 0.0, 1.0 }, { 40, 1.0, 1.0 } }, {} },
        { -1,
          { { 36, 0.0, 1.0 }, { 38, 0.0, 1.0 }, { 40, 1.0, 1.0 } },
          "song.mid holds independent patterns: this clip plays them all at once." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        juce::StringArray notices;
        const auto imported =
            clips.importMidiFile (keys, path, 0.0, c.index, ClipService::ImportPlacement::clearOfClips, &notices);
        ASSERT_TRUE (imported) << nq::test::messageOf (imported);
        expectNotes (dynamic_cast<nq::te::MidiClip*> (clips.findClip (*imported))->getSequence(), c.notes);
        EXPECT_EQ (notices.joinIntoString ("\n"), c.notice);
    }
}
