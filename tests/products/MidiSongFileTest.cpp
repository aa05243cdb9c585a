/*
 * Writes MIDI files byte by byte into a scratch folder, loads them with loadMidiSong and checks
 * either the error text or the events of the song. A successful result is unwrapped twice, once
 * for success and once for the pointer to the song. The later tests form a chain: songOf turns
 * bytes into a song or null, notesPlayed reduces it to its note messages, and expectPlayed
 * compares those with the expected list. Unless a track sets a tempo, expected times rest on 480
 * ticks to a beat of half a second.
 */
#include "nq/test/ScratchFolder.h"

#include "nq/plugins/player/MidiSong.h"
#include "nq/test/MidiBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace nq::plugins::player;
using namespace nq::test::midibytes;

TEST (MidiSongFile, HostileFilesEndInAClearErrorOrAPlayableSongWithoutHanging)
{
    const Bytes plain = withEnd (note (38));
    struct Case
    {
        const char* what;
        Bytes bytes;
        const char* error; ///< null: the file plays
        // Cases that name no bound are held to the loader's own cap. The 3/2^253 case lowers it to
        // 4, so a grid with more beats than that fails.
        std::size_t beatsAtMost = MidiSong::maxBeats;
    };
    // The data bytes 36, 100 without a status end the reading of their track, so the valid note
    // (38) behind them is lost too and the file counts as having no notes. The long meta event
    // states its length as 0x8F 0xFF 0xFF 0x7F, seven bits a byte, which is 33554431, with a
    // single byte left to read. 1000000 note-ons exceed the event limit, 200000 stay under it.
    const Case cases[] {
        { "a plain song", file ({ header (1), track (plain) }), nullptr },
        { "a header cut short", Bytes { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1 }, "Cannot read this MIDI file" },
        { "a header claiming 0xFFFFFFFF bytes",
          file ({ Bytes { 'M', 'T', 'h', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 1, 0x01, 0xE0 }, track (plain) }),
          "Cannot read this MIDI file" },
        // A track running past the file's end plays what is there.
        { "a track cut short", file ({ header (1), track (plain, static_cast<std::uint32_t> (plain.size() + 100)) }),
          nullptr },
        { "a track claiming 0xFFFFFFFF bytes", file ({ header (1), track (plain, 0xFFFFFFFFu) }), nullptr },
        { "a header promising a missing track", file ({ header (2), track (plain) }), "Cannot read this MIDI file" },
        { "a variable length that never ends",
          file ({ header (1), track (Bytes { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x99, 36, 100 }) }),
          "This MIDI file contains no notes" },
        { "running status without a status byte",
          file ({ header (1), track (withEnd (file ({ Bytes { 0x00, 36, 100 }, note (38) }))) }),
          "This MIDI file contains no notes" },
        { "a meta event longer than its track",
          file ({ header (1), track (Bytes { 0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 'x' }) }),
          "This MIDI file contains no notes" },
        { "a tempo of 0",
          file ({ header (1), track (withEnd (file ({ Bytes { 0x00, 0xFF, 0x51, 0x03, 0, 0, 0 }, note (38) }))) }),
          "This MIDI file sets a tempo of zero" },
        { "a million events", file ({ header (1), track (withEnd (repeatedNoteOns (1000000))) }),
          "This MIDI file holds too many events" },
        // Below the bound, files built to make per-event searches quadratic still load at once.
        { "200000 strokes of one key without note-offs",
          file ({ header (1), track (withEnd (repeatedNoteOns (200000))) }), nullptr },
        // 2^253 for a denominator: the signature counts as absent, the grid stays in 4/4.
        { "a time signature of 3/2^253",
          file ({ header (1),
                  track (withEnd (file ({ Bytes { 0x00, 0xFF, 0x58, 0x04, 0x03, 0xFD, 0x18, 0x08 }, note (38) }))) }),
          nullptr, 4 },
        { "two tracks of 100000 tempo changes each",
          file ({ header (3), track (withEnd (tempoChanges (100000))), track (withEnd (tempoChanges (100000))),
                  track (plain) }),
          nullptr },
    };

    nq::test::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto path = folder.get().getChildFile ("song.mid");
        ASSERT_TRUE (path.replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto song = loadMidiSong (path);
        if (c.error != nullptr)
        {
            EXPECT_FALSE (song.has_value());
            if (!song.has_value())
            {
                EXPECT_EQ (song.error().message, c.error);
            }
            continue;
        }
        // A failure and continue, not ASSERT, so that one refused file does not hide the results
        // of the cases after it.
        if (!song.has_value())
        {
            ADD_FAILURE() << song.error().message;
            continue;
        }
        const auto& s = **song;
        // Infinity would pass the test for a positive tempo, so finiteness is checked as well.
        EXPECT_TRUE (std::isfinite (s.bpm) && s.bpm > 0.0) << s.bpm;
        EXPECT_TRUE (std::isfinite (s.lengthSeconds));
        EXPECT_FALSE (s.events.empty());
        EXPECT_LE (s.beats.size(), c.beatsAtMost);
        // Starts at 1 to compare each event with the one before; equal times are allowed. ASSERT
        // stops at the first pair out of order, where EXPECT could print a message for thousands.
        for (std::size_t k = 1; k < s.events.size(); ++k)
            ASSERT_LE (s.events[k - 1].seconds, s.events[k].seconds);
    }
}

TEST (MidiSongFile, NotesPastKey127AreLeftOut)
{
    // Found by fuzzing: a key byte past 127 indexed past the table of sounding keys.
    const Bytes fuzzed { 0x4d, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x46, 0x00, 0x01, 0x00, 0x02, 0x00, 0x60, 0x4d,
                         0x54, 0x72, 0x6b, 0x00, 0x00, 0x00, 0x1b, 0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x28, 0x00,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xa5, 0x23, 0x00, 0xff, 0x51, 0x03, 0x06, 0x1a, 0x80,
                         0x00, 0xff, 0x2f, 0x00, 0x4d, 0x54, 0x72, 0x6b, 0x00, 0x00, 0x00, 0x6c, 0x00, 0x91, 0x30,
                         0x3c, 0x0a, 0xb0, 0x40, 0x7f, 0x0a, 0xe0, 0x28, 0x46, 0x14, 0x81, 0x30, 0x00, 0x08, 0x91,
                         0x31, 0x3d, 0x28, 0x81, 0x31, 0x00, 0x08, 0x91, 0x32, 0x3e, 0x28, 0x81, 0x32, 0x00, 0x08,
                         0x8f, 0xd0, 0xb7, 0x02, 0x00, 0xd0, 0x60, 0x00, 0x00, 0x34, 0x40, 0x28, 0x81, 0x34, 0x00,
                         0x08, 0x91, 0x35, 0x41, 0x28, 0x81, 0x35, 0x00, 0x08, 0x91, 0x00, 0x08, 0x91, 0x35, 0x41,
                         0x28, 0x81, 0x35, 0x00, 0x08, 0x91, 0x36, 0x42, 0x28, 0x81, 0x36, 0x00, 0xab, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x91, 0x38, 0x44, 0x28, 0x81, 0x38, 0x00, 0x08, 0x91,
                         0x39, 0x45, 0x28, 0x81, 0x39, 0x00, 0x08, 0x91, 0x3a, 0x46, 0x28, 0x81, 0x3a, 0x00, 0x08 };
    nq::test::ScratchFolder folder;
    const auto path = folder.get().getChildFile ("song.mid");
    ASSERT_TRUE (path.replaceWithData (fuzzed.data(), fuzzed.size()));
    const auto song = loadMidiSong (path);
    // A refusal and a song are both accepted here; only a loaded song has its keys checked.
    if (song.has_value())
    {
        for (const auto& event : (*song)->events)
            if (event.message.isNoteOnOrOff())
            {
                EXPECT_LT (event.message.getNoteNumber(), 128);
            }
    }
}

TEST (MidiSongFile, AStrokeOnAKeyStillSoundingIsPrecededByItsNoteOff)
{
    // The ticks are 0, 96, 192 and 192, as 0x60 is a delta of 96: key 36 is struck, struck again
    // and let go, then key 38 is struck. 0x99 is a note-on and 0x89 a note-off.
    Bytes events { 0x00, 0x99, 36, 100, 0x60, 0x99, 36, 90, 0x60, 0x89, 36, 0, 0x00, 0x99, 38, 80 };
    append (events, endOfTrack);
    nq::test::ScratchFolder folder;
    const auto path = folder.get().getChildFile ("strokes.mid");
    const auto bytes = file ({ header (1), track (events) });
    ASSERT_TRUE (path.replaceWithData (bytes.data(), bytes.size()));

    const auto song = loadMidiSong (path);
    ASSERT_TRUE (song.has_value());
    const auto& list = (*song)->events;
    // Four written events become five through the added note-off. Key 38, never let go, gets none,
    // and the end of track is not kept as an event. The size also guards the loop below, which
    // indexes both lists with k.
    ASSERT_EQ (list.size(), 5u);
    // With no tempo event MIDI's default of 120 beats a minute holds, so 96 ticks are 0.1 s and
    // 192 are 0.2 s.
    const double tick = 0.5 / 480.0;
    struct Expected
    {
        double seconds;
        bool on;
        int key;
    };
    // At tick 96 the off has to stand before the on, or it would silence the stroke just made.
    const Expected expected[] { { 0.0, true, 36 },
                                { 96 * tick, false, 36 },
                                { 96 * tick, true, 36 },
                                { 192 * tick, false, 36 },
                                { 192 * tick, true, 38 } };
    for (std::size_t k = 0; k < list.size(); ++k)
    {
        EXPECT_NEAR (list[k].seconds, expected[k].seconds, 1.0e-12) << k;
        EXPECT_EQ (list[k].message.isNoteOn(), expected[k].on) << k;
        EXPECT_EQ (list[k].message.getNoteNumber(), expected[k].key) << k;
    }
}

/** The key, on or off, and time of every note message of a song made from the bytes. */
struct Played
{
    int key;
    bool on;
    double seconds;
};

/** The song loaded from the bytes, or none with a failure added. */
SongPointer songOf (const Bytes& bytes)
{
    nq::test::ScratchFolder folder;
    const auto path = folder.get().getChildFile ("song.mid");
    // EXPECT, since GoogleTest's ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE (path.replaceWithData (bytes.data(), bytes.size()));
    auto song = loadMidiSong (path);
    if (!song.has_value())
    {
        ADD_FAILURE() << song.error().message;
        // Null, which notesPlayed turns into an empty list, so the test goes on to fail on the
        // count.
        return {};
    }
    return *song;
}

std::vector<Played> notesPlayed (const SongPointer& song)
{
    std::vector<Played> played;
    if (song != nullptr)
        for (const auto& event : song->events)
            if (event.message.isNoteOnOrOff())
                played.push_back ({ event.message.getNoteNumber(), event.message.isNoteOn(), event.seconds });
    return played;
}

// The size check returns from this function only, not from the calling test, and keeps the loop
// within both lists.
void expectPlayed (const std::vector<Played>& played, const std::vector<Played>& expected)
{
    ASSERT_EQ (played.size(), expected.size());
    for (std::size_t k = 0; k < played.size(); ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (played[k].key, expected[k].key);
        EXPECT_EQ (played[k].on, expected[k].on);
        EXPECT_NEAR (played[k].seconds, expected[k].seconds, 1.0e-9);
    }
}

TEST (MidiSongFile, EachPatternOfAFormatTwoFilePlaysAtItsOwnTempo)
{
    // Pattern 1 at 120 beats a minute, pattern 2 at 60; each strikes its key on its second beat.
    const Bytes at120 { 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 };
    const Bytes at60 { 0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40 };
    // 0x83 0x60 is 3 * 128 + 96 = 480 ticks, one beat: the key is struck one beat in and let go
    // one beat later.
    const auto onSecondBeat = [] (std::uint8_t key)
    { return Bytes { 0x83, 0x60, 0x99, key, 100, 0x83, 0x60, 0x89, key, 64 }; };
    const auto bytes = file ({ header (2, 2), track (withEnd (file ({ at120, onSecondBeat (36) }))),
                               track (withEnd (file ({ at60, onSecondBeat (38) }))) });
    const auto song = songOf (bytes);
    ASSERT_NE (song, nullptr);
    // Both patterns start at time 0. A beat lasts 0.5 s in the first and 1 s in the second, so key
    // 36 sounds from 0.5 to 1.0 and key 38 from 1.0 to 2.0.
    expectPlayed (notesPlayed (song), { { 36, true, 0.5 }, { 36, false, 1.0 }, { 38, true, 1.0 }, { 38, false, 2.0 } });
    EXPECT_NEAR (song->bpm, 120.0, 1.0e-9);
}

TEST (MidiSongFile, ADrumHitLetGoAtTheTickItIsStruckSoundsBeforeItsNoteOff)
{
    // On and off share ticks 0 and 480, and the file's order must survive. Sorting note-offs first
    // within a tick would leave a hit with no off after it.
    const Bytes hits { 0x00, 0x99, 36, 100, 0x00, 0x89, 36, 0, 0x83, 0x60, 0x99, 36, 100, 0x00, 0x89, 36, 0 };
    expectPlayed (notesPlayed (songOf (file ({ header (1), track (withEnd (hits)) }))),
                  { { 36, true, 0.0 }, { 36, false, 0.0 }, { 36, true, 0.5 }, { 36, false, 0.5 } });
}
} // namespace
