/*
 * Checks how the SFZ player starts, chokes, steals and ends voices, and how it finds the samples
 * its regions name. The fixture's sample is a constant 1.0, so with amp_veltrack=0 an output frame
 * reads as the number of full-level voices in it. The voice tests load an SFZ text, queue notes
 * and controllers with a frame delay as first argument, and then render, which is when those
 * events act. Voice counts are therefore read after a render, except where a load itself must have
 * stopped the voices.
 */
#include <sys/stat.h>
#include "SfzTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace nq::sfz::test
{
namespace
{
class Voices : public ::testing::Test
{
protected:
    void SetUp() override { writeAudio (folder / "one.wav", { constant (48000, 1.0f) }); }

    // Writes no test.sfz: the path only supplies the folder against which sample=one.wav resolves.
    bool load (const std::string& sfz) { return player.loadSfzString ((folder / "test.sfz").string(), sfz); }

    const nq::test::ScratchFolder scratch;

    // Initialised from scratch, so it must stay declared after it; player comes last and is
    // destroyed before the folder.
    const std::filesystem::path folder = scratch.path();
    Sfizz player;
};
} // namespace

TEST_F (Voices, PedalNoiseStartsOncePerPress)
{
    ASSERT_TRUE (load ("<region> sample=one.wav on_locc64=64 on_hicc64=127"));
    player.cc (0, 64, 127);
    // 100 is still inside 64..127, so this move starts nothing; leaving the range and coming back,
    // 0 then 127 below, starts the second voice.
    player.cc (10, 64, 100);
    render (player, 64);
    EXPECT_EQ (player.getNumActiveVoices(), 1);
    player.cc (0, 64, 0);
    player.cc (1, 64, 127);
    render (player, 64);
    EXPECT_EQ (player.getNumActiveVoices(), 2);
    player.noteOn (0, 60, 100); // notes do not start it
    render (player, 64);
    EXPECT_EQ (player.getNumActiveVoices(), 2);
}

TEST_F (Voices, OffByChokesTheOtherGroupWithin64Samples)
{
    // output=1 sends the choking note to out[2], so out[0] shows the choked voice alone.
    ASSERT_TRUE (load ("<region> sample=one.wav key=42 group=1 off_by=2 amp_veltrack=0"
                       " <region> sample=one.wav key=46 group=2 amp_veltrack=0 output=1"));
    player.noteOn (0, 42, 127);
    render (player, 100, 2);
    player.noteOn (0, 46, 127);
    const auto out = render (player, 128, 2);
    EXPECT_GT (out[0][10], 0.0f);
    EXPECT_EQ (out[0][64], 0.0f);
    EXPECT_EQ (out[2][64], 1.0f);
    EXPECT_EQ (player.getNumActiveVoices(), 1);
}

// A choke obeys off_mode whatever the loop mode: one_shot ignores the note-off, not the choke.
TEST_F (Voices, ChokedVoicesLeaveAsTheirOffModeSays)
{
    struct Case
    {
        const char* loopMode;
        const char* offMode;
        bool noteReleased; // a drummer's short note: the key is up before the choke
        bool fades; // fades by its release (0.1 s) rather than within 64 samples
    };
    const Case cases[] { { "one_shot", "normal", true, true }, { "one_shot", "normal", false, true },
                         { "no_loop", "normal", false, true }, { "loop_continuous", "normal", false, true },
                         { "one_shot", "fast", true, false },  { "no_loop", "fast", false, false } };
    player.setFreewheeling (true); // long blocks wait for the streamed part of the sample
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.loopMode) + " off_mode=" + c.offMode +
                      (c.noteReleased ? " after its note-off" : ""));
        ASSERT_TRUE (load (
            std::string (
                "<region> sample=one.wav key=46 group=1 off_by=2 amp_veltrack=0 ampeg_release=0.1 loop_mode=") +
            c.loopMode + " off_mode=" + c.offMode + " <region> sample=one.wav key=42 group=2 amp_veltrack=0 output=1"));
        player.noteOn (0, 46, 127);
        if (c.noteReleased)
            player.noteOff (10, 46, 0);
        EXPECT_EQ (render (player, 1000, 2)[0][999], 1.0f); // a one-shot rings on after its note-off
        player.noteOn (0, 42, 127);
        const auto out = render (player, 9600, 2);
        EXPECT_EQ (out[2][100], 1.0f); // the closed hat plays
        if (c.fades)
        {
            // At 48 kHz the 0.1 s release is 4800 frames: still above half level at frame 64,
            // below it by 2400 and over before 9000.
            EXPECT_GT (out[0][64], 0.5f);
            EXPECT_LT (out[0][2400], 0.5f);
        }
        else
            EXPECT_EQ (out[0][64], 0.0f);
        EXPECT_EQ (out[0][9000], 0.0f); // gone after its release time in every case
        EXPECT_EQ (player.getNumActiveVoices(), 1);
        player.allSoundOff();
        render (player, 128, 2);
    }
}

TEST_F (Voices, PolyphonyLimitsAndStealing)
{
    ASSERT_TRUE (load ("<region> sample=one.wav polyphony=2"));
    for (int note = 60; note < 63; ++note)
        player.noteOn (0, note, 100);
    render (player, 128);
    EXPECT_EQ (player.getNumActiveVoices(), 2);

    // This limit counts per key: the two notes on 60 leave one voice and 61 adds its own, which
    // makes 2.
    ASSERT_TRUE (load ("<region> sample=one.wav note_polyphony=1"));
    player.noteOn (0, 60, 100);
    player.noteOn (1, 60, 100);
    player.noteOn (2, 61, 100);
    render (player, 128);
    EXPECT_EQ (player.getNumActiveVoices(), 2);

    ASSERT_TRUE (load ("<region> sample=one.wav amp_veltrack=0"));
    // Keys 0 to 64 are 65 notes, one over the limit. They play at different speeds, but a constant
    // sample stays 1.0 whatever the pitch.
    for (int i = 0; i < 65; ++i)
        player.noteOn (0, i, 127);
    render (player, 128);
    EXPECT_EQ (player.getNumActiveVoices(), 64);
    // The oldest voice made way: every remaining voice sums to 64.
    EXPECT_NEAR (render (player, 64)[0][10], 64.0f, 1e-3f);
}

TEST_F (Voices, EventsActAtTheirDelay)
{
    ASSERT_TRUE (load ("<region> sample=one.wav amp_veltrack=0"));
    player.noteOn (100, 60, 127);
    player.cc (50, 7, 100); // out of order: kept in order of delay
    auto out = render (player, 256)[0];
    EXPECT_EQ (out[99], 0.0f);
    EXPECT_EQ (out[100], 1.0f);

    // All sound off in event order: the voice fades within 64 samples of it.
    player.noteOn (10, 61, 127);
    // Takes no delay of its own and acts behind the note-on queued before it, at frame 10: the
    // first note still sounds at frame 5, both are silent by 74, and the note at 200 is untouched.
    player.allSoundOff();
    player.noteOn (200, 62, 127);
    out = render (player, 256)[0];
    EXPECT_EQ (out[5], 1.0f);
    EXPECT_EQ (out[10 + 64], 0.0f);
    EXPECT_FLOAT_EQ (out[250], 1.0f); // pitched: the kernel's sum of 44 taps rounds
}

TEST_F (Voices, NoteOffsAreNeverLostWhenTheQueueIsFull)
{
    ASSERT_TRUE (load ("<region> sample=one.wav amp_veltrack=0"));
    // With the pedal down, released notes are held until the pedal-up at 200, which comes after
    // the last note events at delay 124 (1999 / 16).
    player.cc (0, 64, 127);
    for (int i = 0; i < 2000; ++i)
    {
        player.noteOn (i / 16, i % 128, 100);
        player.noteOff (i / 16, i % 128, 0);
    }
    player.cc (200, 64, 0);
    render (player, 256);
    render (player, 256);
    // Even at key 127, about 48 times the speed of key 60, the sample lasts some 1000 frames, so a
    // voice whose note-off got lost would still be counted after these 512.
    EXPECT_EQ (player.getNumActiveVoices(), 0);
}

TEST_F (Voices, LoadsStopVoicesAndResetControllers)
{
    // Makes leftover controllers audible: a CC7 of 50 would keep the region silent, and a held
    // pedal would lower it by 6 dB.
    ASSERT_TRUE (load ("<region> sample=one.wav amp_veltrack=0 locc7=100 hicc7=100 volume_oncc64=-6"));
    player.noteOn (0, 60, 127);
    player.cc (0, 64, 127);
    player.cc (0, 7, 50);
    render (player, 64);
    ASSERT_TRUE (load ("<region> sample=one.wav amp_veltrack=0 locc7=100 hicc7=100 volume_oncc64=-6"));
    EXPECT_EQ (player.getNumActiveVoices(), 0);
    // CC7 is 100 again and the pedal up: the note sounds at full level and ends at its note-off.
    const auto out = playNote (player, 60);
    EXPECT_EQ (out[10], 1.0f);
    render (player, 64);
    EXPECT_EQ (player.getNumActiveVoices(), 0);
}

TEST_F (Voices, TheSamplerTracksTextLoadsWithItsUnquotedPaths)
{
    writeAudio (folder / "Audio/Kick drum ä.wav", { constant (100, 0.5f) });
    writeAudio (folder / "Audio/a=b.wav", { constant (100, 0.25f) });
    // The literal is split after \xA4 because a hex escape takes in every hex digit that follows,
    // here the c of the next word.
    const std::string text =
        "// Von Tolvane erzeugt (Sampler-Spur). \xC3\x84nderungen hier gehen beim n\xC3\xA4"
        "chsten Ablegen verloren.\r\n"
        "<region> sample=../Audio/Kick drum \xC3\xA4.wav key=36 loop_mode=one_shot ampeg_release=0.05\r\n"
        "<region> sample=../Audio/a=b.wav lokey=0 hikey=127 pitch_keycenter=60 ampeg_release=0.3\r\n";
    writeText (folder / "Sampler/Drums-1.sfz", text);
    ASSERT_TRUE (player.loadSfzFile ((folder / "Sampler/Drums-1.sfz").string()));
    EXPECT_EQ (player.getNumRegions(), 2);
    // Key 36 lies in both regions and sums them; key 60 reaches only the second.
    EXPECT_NEAR (playNote (player, 36)[10], 0.5f + 0.25f, 1e-5f);
    EXPECT_NEAR (playNote (player, 60)[10], 0.25f, 1e-5f);
}

TEST_F (Voices, SamplesResolveThroughDefaultPathIncludesAndCase)
{
    writeAudio (folder / "Library/Samples/Piano/C4.wav", { constant (100, 0.5f) });
    // $DIR comes from the including file, and the path resolves from that file's folder, not from
    // parts: samples/ + piano\c4.WAV has to find Samples/Piano/C4.wav despite backslash and case.
    writeText (folder / "Library/parts/keys.sfz", "<region> sample=$DIR\\c4.WAV key=60\n");
    // The second control header names no default_path and must clear the first one, as key 62
    // gives its path in full.
    writeText (folder / "Library/main.sfz",
               "#define $DIR piano\n<control> default_path=samples/\n#include \"parts/keys.sfz\"\n"
               "<control>\n<region> sample=Samples/Piano/C4.wav key=62\n");
    ASSERT_TRUE (player.loadSfzFile ((folder / "Library/main.sfz").string()));
    EXPECT_EQ (player.getNumRegions(), 2);
    EXPECT_NEAR (playNote (player, 60)[10], 0.5f * std::pow (127.0f / 127.0f, 2.0f), 1e-5f);
    EXPECT_NEAR (playNote (player, 62)[10], 0.5f, 1e-5f);
}

TEST_F (Voices, UnusableSamplesDropTheirRegions)
{
    writeText (folder / "garbage.wav", "RIFF\x10\0\0\0WAVEjunkjunk");
    std::filesystem::create_directories (folder / "folder.wav");
    // Opening a FIFO for reading normally blocks until a writer comes, so a loader that simply
    // opened it would hang this test.
    ASSERT_EQ (::mkfifo ((folder / "fifo.wav").c_str(), 0600), 0);
    writeAudio (folder / "empty.wav", { std::vector<float> {} });
    {
        // A metadata chunk that claims far more than the file holds.
        std::ifstream in (folder / "one.wav", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        // The size is little-endian, 0xF0000000 or about 4 billion bytes, while 36 follow. The
        // length 8 is passed because the literal contains zero bytes.
        bytes.append ("smpl\x00\x00\x00\xF0", 8);
        bytes.append (36, '\0');
        // The RIFF size at bytes 4 to 7 leaves out the 8 header bytes and is updated, lowest byte
        // first, so that only the chunk's own size is false.
        const auto riffSize = static_cast<std::uint32_t> (bytes.size() - 8);
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t> (4 + i)] = static_cast<char> (riffSize >> (8 * i));
        writeText (folder / "huge-chunk.wav", bytes);
    }
    EXPECT_FALSE (load (
        "<region> sample=garbage.wav <region> sample=folder.wav <region> sample=fifo.wav <region> sample=empty.wav"
        " <region> sample=broken \xC3\xA4\xC3.wav <region> sample=huge-chunk.wav"));
    EXPECT_EQ (player.getNumRegions(), 0);
    // One usable region is enough for a load to succeed; the other is dropped alone.
    EXPECT_TRUE (load ("<region> sample=fifo.wav <region> sample=one.wav"));
    EXPECT_EQ (player.getNumRegions(), 1);
}
} // namespace nq::sfz::test
