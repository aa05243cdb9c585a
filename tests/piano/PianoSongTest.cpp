/*
 * Plays songs through the processor's own MIDI player with no MIDI coming from the host, so the
 * notes and clicks in the output come from the player. Songs are built in memory, and playBlocks
 * then runs the processor and returns a peak to judge by. The last two cases use files in a
 * temporary home: one checks that a failed load leaves the current song in place, the other that a
 * settings file supplies the song folders.
 */
#include "nq/piano/PianoProcessor.h"
#include "nq/plugins/player/MidiSong.h"
#include "nq/test/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace nq::piano;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

nq::plugins::player::SongPointer songOf (std::initializer_list<std::pair<double, juce::MidiMessage>> messages)
{
    juce::MidiMessageSequence track;
    // Each pair is copied, since an initializer list holds const elements and the time stamp has
    // to be written into the message. It is in ticks: at 480 to the quarter, 960 is two quarter
    // notes.
    for (auto [tick, m] : messages)
    {
        m.setTimeStamp (tick);
        track.addEvent (m);
    }
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);
    auto song = nq::plugins::player::makeMidiSong (file, juce::File ("/songs/test.mid"));
    EXPECT_TRUE (song.has_value());
    return song.value_or (nullptr);
}

struct Fixture
{
    Fixture()
    {
        processor.prepareToPlay (rate, blockSize);
        processor.setPlayConfigDetails (0, 2, rate, blockSize);
    }

    void set (const char* id, float plain)
    {
        auto* p = processor.getParameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    // Returns the peak of the left channel over all the blocks, or 0 for no blocks.
    float playBlocks (int blocks)
    {
        float peak = 0.0f;
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            // A new empty buffer each time, so nothing the processor leaves in one can come back
            // as input.
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            peak = std::max (peak, buffer.getMagnitude (0, 0, blockSize));
        }
        return peak;
    }

    PianoProcessor processor;
};
} // namespace

TEST (PianoSong, SongNotesAreTransposedLikePlayedOnes)
{
    Fixture f;
    f.set ("transpose", 12.0f);
    auto& player = f.processor.getMidiPlayer();
    player.setSong (
        songOf ({ { 0.0, juce::MidiMessage::noteOn (1, 48, 0.8f) }, { 960.0, juce::MidiMessage::noteOff (1, 48) } }));
    player.play();
    // Four blocks are 1024 samples, about 21 ms, so the note-off two quarter notes in has not
    // arrived and the key is still down when checked.
    EXPECT_GT (f.playBlocks (4), 0.0f);
    const auto* activity = f.processor.getEngine().getActivity();
    EXPECT_EQ (activity->strikeCount[60 - 21].load(), 1);
    EXPECT_EQ (activity->strikeCount[48 - 21].load(), 0);
    EXPECT_TRUE (f.processor.getEngine().getKeyState (60).down);
}

TEST (PianoSong, TheMetronomeIgnoresTheVolume)
{
    // A song whose only note lies below the keyboard: the output is the metronome alone.
    const auto clicks = [] (float volumeDb)
    {
        Fixture f;
        f.set ("volume", volumeDb);
        auto& player = f.processor.getMidiPlayer();
        player.setSong (songOf (
            { { 0.0, juce::MidiMessage::noteOn (1, 10, 0.8f) }, { 1920.0, juce::MidiMessage::noteOff (1, 10) } }));
        player.setMetronome (true);
        player.play();
        return f.playBlocks (20);
    };
    const float loud = clicks (0.0f);
    // Guards the equality below, which two silent renders would also pass. If the volume did act
    // on the clicks, -24 dB would scale the peak to about 0.063 of its value.
    EXPECT_GT (loud, 0.01f);
    EXPECT_EQ (clicks (-24.0f), loud);
}

TEST (PianoSong, AnUnreadableSongLeavesThePlayerAsItWas)
{
    const auto folder = juce::File (nq::test::useTemporaryHome().string()).getNonexistentChildFile ("songs", "");
    ASSERT_TRUE (folder.createDirectory());
    Fixture f;
    auto& player = f.processor.getMidiPlayer();
    const auto song = songOf ({ { 0.0, juce::MidiMessage::noteOn (1, 60, 0.8f) } });
    player.setSong (song);
    const auto broken = folder.getChildFile ("broken.mid");
    ASSERT_TRUE (broken.replaceWithText ("not a MIDI file"));
    const auto result = f.processor.loadMidiSong (broken);
    // Has to end the test on success, as error() may only be called on a failed result.
    ASSERT_FALSE (result.has_value());
    EXPECT_FALSE (result.error().message.empty());
    EXPECT_EQ (player.getSong(), song);
}

TEST (PianoSong, ALibraryFileReplacesTheSongLibrary)
{
    const auto home = juce::File (nq::test::useTemporaryHome().string());
    const auto songs = home.getNonexistentChildFile ("library", "");
    ASSERT_TRUE (songs.createDirectory());
    ASSERT_TRUE (songs.getChildFile ("b.mid").replaceWithText ("MThd"));
    // The upper-case extension has to count as a song too. The files are made in reverse order, so
    // the list below shows sorting by name.
    ASSERT_TRUE (songs.getChildFile ("a.MID").replaceWithText ("MThd"));
    ASSERT_TRUE (songs.getChildFile ("notes.txt").replaceWithText ("not a song"));
    const auto settings = home.getNonexistentChildFile ("library", ".json");
    // JSON::toString quotes and escapes the path, which keeps Windows backslashes valid in the
    // file.
    ASSERT_TRUE (settings.replaceWithText ("{\"folders\": [" + juce::JSON::toString (songs.getFullPathName()) +
                                           "], \"files\": []}"));

    Fixture f;
    EXPECT_TRUE (f.processor.getMidiLibrary().getSongs().empty());
    f.processor.useMidiLibraryFile (settings);
    const auto& list = f.processor.getMidiLibrary().getSongs();
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].getFileName(), "a.MID");
    EXPECT_EQ (list[1].getFileName(), "b.mid");

    // Changes go to the file it was built over.
    ASSERT_TRUE (f.processor.getMidiLibrary().removeFolder (songs));
    // Reads the file back from disk and looks only for the folder's last name, as separators in a
    // full path may be escaped.
    EXPECT_FALSE (settings.loadFileAsString().contains (songs.getFileName()));
}
