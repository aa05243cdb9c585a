/*
 * Checks how MIDI messages become a timed song and how the player sends that song out in blocks of
 * samples. The helpers build files in memory with ticks as time stamps; makeMidiSong turns them
 * into events in seconds, and MidiPlayer turns seconds into sample positions at the prepared rate.
 * The last test runs setSong and process on two threads at once and uses songs with a counting
 * deleter to show when they are freed.
 */
#include "nq/plugins/player/MidiPlayer.h"
#include "nq/plugins/player/MidiSong.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using namespace nq::plugins::player;

/** A one-track file at 480 ticks per quarter; messages are given with their tick as time stamp. */
juce::MidiFile fileOf (std::initializer_list<juce::MidiMessage> messages, short timeFormat = 480)
{
    juce::MidiMessageSequence track;
    for (const auto& m : messages)
        track.addEvent (m);
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    // A negative format counts time in frames: the high byte is the negated frame rate, the low
    // byte the ticks per frame. (-25 << 8) | 40 gives back 25 and 40.
    if (timeFormat < 0)
        file.setSmpteTimeFormat (-(timeFormat >> 8), timeFormat & 0xff);
    file.addTrack (track);
    return file;
}

juce::MidiMessage at (juce::MidiMessage m, double tick)
{
    m.setTimeStamp (tick);
    return m;
}

SongPointer songOf (std::initializer_list<juce::MidiMessage> messages)
{
    auto song = makeMidiSong (fileOf (messages), juce::File ("/songs/groove.mid"));
    EXPECT_TRUE (song.has_value());
    return song.value_or (nullptr);
}

struct Sent
{
    int sample;
    juce::MidiMessage message;
};

std::vector<Sent> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Sent> out;
    for (const auto m : buffer)
        out.push_back ({ m.samplePosition, m.getMessage() });
    return out;
}

TEST (MidiSong, TempoMapOrderAndLength)
{
    const auto song =
        songOf ({ at (juce::MidiMessage::tempoMetaEvent (500000), 0),
                  at (juce::MidiMessage::tempoMetaEvent (250000), 0), at (juce::MidiMessage::noteOn (1, 36, 1.0f), 480),
                  at (juce::MidiMessage::noteOff (1, 36), 960), at (juce::MidiMessage::noteOn (1, 36, 1.0f), 960),
                  at (juce::MidiMessage::controllerEvent (1, 4, 100), 1920) });
    ASSERT_NE (song, nullptr);
    EXPECT_EQ (song->title, "groove");
    EXPECT_DOUBLE_EQ (song->bpm, 240.0); // the later tempo at tick 0 wins
    // The two tempo events shape the times but are not kept: note-on, note-off, note-on and
    // controller make four. At 240 BPM a beat lasts 0.25 s, so tick 480 falls at 0.25 and tick
    // 1920 at 1.0.
    ASSERT_EQ (song->events.size(), 4u);
    EXPECT_DOUBLE_EQ (song->events[0].seconds, 0.25);
    EXPECT_TRUE (song->events[1].message.isNoteOff()); // the note-off goes first at equal times
    EXPECT_DOUBLE_EQ (song->lengthSeconds, 1.0); // the last controller counts
    EXPECT_TRUE (song->beats.front().barStart);
    EXPECT_EQ (song->beats.size(), 5u); // beats at ticks 0, 480 ... 1920
    EXPECT_TRUE (song->beats[4].barStart);

    const auto late = songOf ({ at (juce::MidiMessage::noteOn (1, 38, 1.0f), 0),
                                at (juce::MidiMessage::tempoMetaEvent (1000000), 960),
                                at (juce::MidiMessage::noteOff (1, 38), 1440) });
    EXPECT_DOUBLE_EQ (late->bpm, 120.0);
    EXPECT_DOUBLE_EQ (late->lengthSeconds, 1.0 + 1.0); // 960 ticks at 120, then 480 ticks at 60
}

TEST (MidiSong, FrameTimingSignaturesAndRejections)
{
    auto framed = makeMidiSong (
        fileOf ({ at (juce::MidiMessage::tempoMetaEvent (250000), 0),
                  at (juce::MidiMessage::noteOn (1, 36, 1.0f), 1000), at (juce::MidiMessage::noteOff (1, 36), 2000) },
                static_cast<short> ((-25 << 8) | 40)),
        juce::File ("/x.mid"));
    ASSERT_TRUE (framed.has_value());
    // 25 frames of 40 ticks make 1000 ticks a second. The tempo event has no say in frame timing,
    // so bpm stays at 120 and the beats lie 0.5 s apart.
    EXPECT_DOUBLE_EQ ((*framed)->events[0].seconds, 1.0); // a tick lasts 1 ms
    EXPECT_DOUBLE_EQ ((*framed)->bpm, 120.0);
    EXPECT_DOUBLE_EQ ((*framed)->beats[1].seconds, 0.5);

    // 30 drop-frame (code 29) runs at 29.97 frames a second; a rate the standard does not know is refused.
    auto dropFrame = makeMidiSong (
        fileOf ({ at (juce::MidiMessage::noteOn (1, 36, 1.0f), 2997), at (juce::MidiMessage::noteOff (1, 36), 5994) },
                static_cast<short> ((-29 << 8) | 100)),
        juce::File ("/x.mid"));
    ASSERT_TRUE (dropFrame.has_value());
    // The rate is about 2997.003 ticks a second, so the note falls a millionth of a second before
    // 1.0. An even 30 frames would give 0.999, far outside the tolerance.
    EXPECT_NEAR ((*dropFrame)->events[0].seconds, 2997.0 / (30000.0 / 1001.0 * 100.0), 1e-12);
    // The second format has a known rate but zero ticks per frame, which would leave no ticks in a
    // second to divide by.
    for (const short format : { static_cast<short> ((-23 << 8) | 40), static_cast<short> ((-25 << 8) | 0) })
    {
        auto unknown = makeMidiSong (
            fileOf ({ at (juce::MidiMessage::noteOn (1, 36, 1.0f), 10), at (juce::MidiMessage::noteOff (1, 36), 20) },
                    format),
            juce::File ("/x.mid"));
        ASSERT_FALSE (unknown.has_value()) << format;
        EXPECT_EQ (unknown.error().message, "This MIDI file counts time in frames at a rate no MIDI file can");
    }

    const auto sixEight =
        songOf ({ at (juce::MidiMessage::timeSignatureMetaEvent (6, 8), 0),
                  at (juce::MidiMessage::noteOn (1, 36, 1.0f), 0), at (juce::MidiMessage::noteOff (1, 36), 240 * 12) });
    // Beats follow the denominator: an eighth is 240 ticks, or 0.25 s at 120 BPM. Twelve of them
    // give 13 beats, both ends counted, and a bar takes six.
    ASSERT_EQ (sixEight->beats.size(), 13u);
    EXPECT_DOUBLE_EQ (sixEight->beats[1].seconds, 0.25);
    EXPECT_TRUE (sixEight->beats[6].barStart);
    EXPECT_FALSE (sixEight->beats[5].barStart);

    auto empty =
        makeMidiSong (fileOf ({ at (juce::MidiMessage::controllerEvent (1, 4, 3), 0) }), juce::File ("/e.mid"));
    ASSERT_FALSE (empty.has_value());
    EXPECT_EQ (empty.error().code, nq::core::ErrorCode::invalidRequest);

    auto missing = loadMidiSong (juce::File ("/nonexistent/none.mid"));
    ASSERT_FALSE (missing.has_value());
    EXPECT_EQ (missing.error().message, "Cannot read this MIDI file");
}

TEST (MidiPlayer, PlaysOnTimeAndReleasesHeldNotesAndPedalsOnStop)
{
    MidiPlayer player;
    player.prepare (1000.0); // one sample per millisecond keeps the arithmetic plain
    // Tick 480 is 0.5 s at 120 BPM and so sample 500, which is offset 20 in the block that starts
    // at 480. Both notes and the pedal are still held when the player stops after one second.
    player.setSong (songOf (
        { at (juce::MidiMessage::noteOn (2, 40, 1.0f), 0), at (juce::MidiMessage::noteOn (1, 38, 1.0f), 480),
          at (juce::MidiMessage::controllerEvent (1, 64, 127), 480), at (juce::MidiMessage::noteOff (2, 40), 4800) }));
    player.play();
    juce::MidiBuffer buffer;
    std::vector<Sent> sent;
    for (int block = 0; block < 25; ++block) // 25 blocks of 40 samples: one second
    {
        buffer.clear();
        player.process (buffer, 40);
        for (auto& s : eventsOf (buffer))
            sent.push_back ({ s.sample + block * 40, s.message });
    }
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[0].sample, 0);
    EXPECT_EQ (sent[1].sample, 500);
    EXPECT_NEAR (player.getPositionSeconds(), 1.0, 1e-9);

    // stop puts nothing in the buffer itself; the releases come with the next process call, so
    // that call must still be made after a stop.
    player.stop();
    buffer.clear();
    player.process (buffer, 40);
    const auto released = eventsOf (buffer);
    // Two note-offs, ordered by channel and not by when the notes began, then three pedal
    // controllers set to 0. 66 and 67 are sent though only 64 was pressed.
    ASSERT_EQ (released.size(), 5u);
    EXPECT_TRUE (released[0].message.isNoteOff());
    EXPECT_EQ (released[0].message.getChannel(), 1);
    EXPECT_EQ (released[0].message.getNoteNumber(), 38);
    EXPECT_EQ (released[1].message.getChannel(), 2);
    const int pedals[] { 64, 66, 67 };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (released[static_cast<std::size_t> (2 + i)].message.getControllerNumber(), pedals[i]);
        EXPECT_EQ (released[static_cast<std::size_t> (2 + i)].message.getControllerValue(), 0);
    }
    EXPECT_EQ (player.getPositionSeconds(), 0.0);
}

TEST (MidiPlayer, EndsOnceRepeatsAndCapsClicks)
{
    MidiPlayer player;
    player.prepare (1000.0);
    player.setSong (
        songOf ({ at (juce::MidiMessage::noteOn (1, 36, 1.0f), 0), at (juce::MidiMessage::noteOff (1, 36), 480) }));
    player.play();
    juce::MidiBuffer buffer;
    player.process (buffer, 1000);
    EXPECT_FALSE (player.isPlaying());
    // The end is reported once: consumeFinished clears the report as it reads it.
    EXPECT_TRUE (player.consumeFinished());
    EXPECT_FALSE (player.consumeFinished());

    player.setLooping (true);
    player.play();
    buffer.clear();
    player.process (buffer, 1200); // 0.5 s song: passes start at 0, 500 and 1000
    int noteOns = 0;
    for (const auto& s : eventsOf (buffer))
        noteOns += s.message.isNoteOn() ? 1 : 0;
    EXPECT_EQ (noteOns, 3);
    EXPECT_TRUE (player.isPlaying());

    // Speed 2 over a long block: far more than 16 beats, exactly 16 clicks.
    juce::MidiMessage last = at (juce::MidiMessage::noteOff (1, 36), 480 * 100);
    MidiPlayer fast;
    fast.prepare (48000.0);
    fast.setSong (songOf ({ at (juce::MidiMessage::noteOn (1, 36, 1.0f), 0), last }));
    fast.setSpeed (2.0f);
    fast.setMetronome (true);
    fast.play();
    // Ten seconds at speed 2 cover 20 s of song, or 40 beats at 120 BPM. The song lasts 50 s, so
    // it does not end inside the block.
    const int n = 48000 * 10;
    juce::AudioBuffer<float> out (2, n);
    out.clear();
    buffer.clear();
    fast.process (buffer, n);
    fast.renderMetronome (out, n);
    int starts = 0;
    float peak = 0.0f;
    for (int k = 1; k < n; ++k)
    {
        peak = std::max (peak, std::abs (out.getSample (0, k)));
        // The count relies on a click having no sample of exactly 0 between its start and its end,
        // or one click would be counted twice.
        starts += out.getSample (0, k - 1) == 0.0f && out.getSample (0, k) != 0.0f
                      ? 1
                      : 0; // a click starts silent, then sounds
    }
    EXPECT_EQ (starts, 16);
    EXPECT_LE (peak, 0.125f);
    EXPECT_GT (peak, 0.05f);
}
} // namespace

namespace
{
/** Songs of one note each, freed through a deleter that counts them out and poisons their storage
    (kept until the end), so a player still reading a freed song sends no note of a live one. */
class SongsOnTrial
{
public:
    // The deleter has already destroyed the songs, so just raw storage is left here. This object
    // must outlive its songs, since their deleter captures it.
    ~SongsOnTrial()
    {
        for (auto* storage : kept)
            ::operator delete (storage);
    }

    SongPointer make (int note)
    {
        auto* song = new (::operator new (sizeof (MidiSong))) MidiSong();
        song->events.push_back ({ 0.0, juce::MidiMessage::noteOn (1, note, 1.0f) });
        song->events.push_back ({ 0.001, juce::MidiMessage::noteOff (1, note) });
        song->lengthSeconds = 0.002;
        // Counted before the song is handed out, so that the audio thread cannot send its note
        // while the count is still zero.
        alive[(std::size_t)note].fetch_add (1);
        return SongPointer (song,
                            [this, note] (const MidiSong* gone)
                            {
                                if (std::this_thread::get_id() == audioThread.load())
                                    freedOnAudioThread.fetch_add (1);
                                alive[(std::size_t)note].fetch_sub (1);
                                gone->~MidiSong();
                                std::memset ((void*)gone, 0xa5, sizeof (MidiSong));
                                const std::lock_guard<std::mutex> guard (lock);
                                // Giving the storage back now could let a new song take the same
                                // address, and a late read would then look correct.
                                kept.push_back ((void*)gone);
                            });
    }

    // A count and not a flag, because notes repeat after 128 songs and two songs with one note can
    // be alive together.
    std::array<std::atomic<int>, 128> alive {};
    std::atomic<std::thread::id> audioThread {};
    std::atomic<int> freedOnAudioThread { 0 };

private:
    std::mutex lock;
    std::vector<void*> kept;
};
} // namespace

// The message thread hands a playing player one song after another; every note the audio thread
// sends comes from a song still alive, and no song is freed on the audio thread.
TEST (MidiPlayer, SongsHandedOverWhilePlayingAreFreedOnlyOnceThePlayerHasLetGo)
{
    // Declared outside the block so that it outlives the player, whose destructor lets go of the
    // last songs.
    SongsOnTrial songs;
    int faults = 0;
    {
        MidiPlayer player;
        player.prepare (1000.0);
        // At 1000 Hz a song lasts 2 samples, so looping starts it about eight times in a block of
        // 16 and keeps the player reading it.
        player.setLooping (true);
        player.setSong (songs.make (0));
        player.play();
        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };
        std::thread audio (
            [&]
            {
                songs.audioThread = std::this_thread::get_id();
                juce::MidiBuffer buffer;
                buffer.ensureSize (8192);
                while (running.load())
                {
                    buffer.clear();
                    player.process (buffer, 16);
                    // The check comes after process has returned, so a song freed as soon as its
                    // block was done counts as a fault too.
                    for (const auto m : buffer)
                        if (const auto message = m.getMessage();
                            message.isNoteOn() && songs.alive[(std::size_t)message.getNoteNumber()] <= 0)
                            ++faults;
                    blocks.fetch_add (1);
                    std::this_thread::yield();
                }
            });
        // The loop goes on until 5000 blocks have run, so a slow start of the audio thread cannot
        // leave the handovers untested.
        for (int i = 1; i < 20000 || blocks.load() < 5000; ++i)
        {
            player.setSong (songs.make (i % 128));
            std::this_thread::yield();
        }
        running = false;
        audio.join();
    }
    EXPECT_EQ (faults, 0) << "a note of a freed song";
    EXPECT_EQ (songs.freedOnAudioThread.load(), 0);
    // The player is gone by now, so a count above zero is a song that was not freed and one below
    // zero a song freed twice.
    for (const auto& count : songs.alive)
        EXPECT_EQ (count.load(), 0);
}
