/*
 * Loads short instrument texts and works out from the output level which regions answered a note.
 * The four sample levels are powers of two, so each combination has its own sum: 5 can only be a
 * and c together. load replaces the instrument, levelOf plays one note and rounds its level, and
 * the tests compare that with the expected sum. Controller values, the last keyswitch and the
 * round-robin position live in the player between notes, so the order of calls within a test
 * matters.
 */
#include "SfzTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nq::sfz::test
{
namespace
{
/** Samples a, b, c, d hold constant levels 1, 2, 4 and 8 hundredths, so the
    output level tells which of them sound. */
class RegionChoice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* names[] = { "a.wav", "b.wav", "c.wav", "d.wav" };
        for (int i = 0; i < 4; ++i)
            writeAudio (folder / names[i], { constant (2000, 0.01f * static_cast<float> (1 << i)) });
    }

    // The text is passed directly and test.sfz is not written; its path gives the folder in which
    // the sample names are found. Turning velocity tracking off keeps the level the same at any
    // velocity, which levelOf relies on. A text with its own <global> repeats that opcode.
    bool load (const std::string& regions)
    {
        return player.loadSfzString ((folder / "test.sfz").string(), "<global> amp_veltrack=0\n" + regions);
    }

    /** Hundredths sounding at frame 32 of a note. */
    int levelOf (int note, int velocity = 127)
    {
        // playNote silences the player afterwards, so one note's sound does not add to the next
        // reading.
        const auto out = playNote (player, note, velocity);
        return static_cast<int> (std::lround (out[32] * 100.0f));
    }

    // Declared before folder, which is initialised from it, and before the player, which is
    // therefore destroyed first.
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    Sfizz player;
};
} // namespace

TEST_F (RegionChoice, KeysVelocitiesControllersAndKeyswitchesChooseRegions)
{
    struct Case
    {
        const char* name;
        std::string sfz;
        std::vector<std::pair<std::vector<int>, int>> notes; // {note, velocity} -> level
    };
    // Overlaps show as sums: with note names, 61 lies in c4 to d4 (60 to 62) and is also c#4, so a
    // and c give 1 + 4 = 5. With the offsets, key 60 moves by 12 - 2 to 70. In the reset case the
    // second <group> drops the first one's key 61 and falls back to the global key 60.
    const Case cases[] = {
        { "key",
          "<region> sample=a.wav key=60 <region> sample=b.wav key=62",
          { { { 60 }, 1 }, { { 62 }, 2 }, { { 61 }, 0 } } },
        { "note names",
          "<region> sample=a.wav lokey=c4 hikey=d4 <region> sample=c.wav key=c#4",
          { { { 60 }, 1 }, { { 61 }, 5 }, { { 63 }, 0 } } },
        { "velocity",
          "<region> sample=a.wav lovel=1 hivel=63 <region> sample=b.wav lovel=64",
          { { { 60, 63 }, 1 }, { { 60, 64 }, 2 } } },
        { "group inherits",
          "<group> key=60 <region> sample=a.wav <region> sample=b.wav <group> key=62 <region> sample=d.wav",
          { { { 60 }, 3 }, { { 62 }, 8 } } },
        { "header resets its level",
          "<global> key=60 amp_veltrack=0 <group> lokey=61 hikey=61 <region> "
          "sample=a.wav <group> <region> sample=b.wav",
          { { { 61 }, 1 }, { { 60 }, 2 } } },
        { "octave and note offset",
          "<control> octave_offset=1 note_offset=-2 <region> sample=a.wav key=60",
          { { { 70 }, 1 }, { { 60 }, 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (load (c.sfz));
        for (const auto& [note, level] : c.notes)
            EXPECT_EQ (levelOf (note[0], note.size() > 1 ? note[1] : 127), level) << "note " << note[0];
    }
}

TEST_F (RegionChoice, ControllerRangesFollowTheCurrentValue)
{
    ASSERT_TRUE (
        load ("<control> set_cc1=100 <region> sample=a.wav locc1=0 hicc1=63 <region> sample=b.wav locc1=64 hicc1=127"));
    // set_cc1=100 falls in 64 to 127, so b answers before any controller message is sent.
    EXPECT_EQ (levelOf (60), 2);
    player.cc (0, 1, 10);
    EXPECT_EQ (levelOf (60), 1);
}

TEST_F (RegionChoice, KeyswitchesPickTheArticulationFromTheLastSwitchPressed)
{
    // The switch keys 36 and 37 lie below lokey=48, so pressing them chooses a region without
    // sounding one. playNote also releases the switch, so the choice has to outlast the key.
    ASSERT_TRUE (load ("<group> sw_lokey=36 sw_hikey=37 sw_default=36 <region> sample=a.wav sw_last=36 lokey=48"
                       " <region> sample=b.wav sw_last=37 lokey=48"));
    EXPECT_EQ (levelOf (60), 1);
    playNote (player, 37);
    EXPECT_EQ (levelOf (60), 2);
    playNote (player, 36);
    EXPECT_EQ (levelOf (60), 1);
}

TEST_F (RegionChoice, LegatoPlaysOnlyWhileAnotherKeyIsDown)
{
    // Notes are sent by hand because levelOf would release and silence the first one. Key 50 stays
    // down, and its 2000-frame sample is still sounding when 60 arrives.
    ASSERT_TRUE (load ("<region> sample=a.wav trigger=first <region> sample=b.wav trigger=legato"));
    player.noteOn (0, 50, 100);
    render (player, 16);
    player.noteOn (0, 60, 100);
    const auto out = render (player, 64);
    EXPECT_NEAR (out[0][32], 0.01f + 0.02f, 1e-4f); // first note a, then b for the second
}

TEST_F (RegionChoice, RoundRobinCyclesThroughTheSequence)
{
    ASSERT_TRUE (load ("<group> seq_length=3 <region> sample=a.wav seq_position=1 <region> sample=b.wav seq_position=2"
                       " <region> sample=c.wav seq_position=3"));
    // Four notes for a sequence of three, so the last shows the return to the first position.
    std::vector<int> levels;
    for (int i = 0; i < 4; ++i)
        levels.push_back (levelOf (60));
    EXPECT_EQ (levels, (std::vector<int> { 1, 2, 4, 1 }));
}

TEST_F (RegionChoice, RandomRangesSplitTheNotesBetweenRegions)
{
    ASSERT_TRUE (load ("<region> sample=a.wav lorand=0 hirand=0.5 <region> sample=b.wav lorand=0.5 hirand=1"));
    int a = 0, b = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const int level = levelOf (60);
        // The ranges meet at 0.5: a level of 3 would mean both regions took the note, 0 that
        // neither did.
        ASSERT_TRUE (level == 1 || level == 2) << "exactly one region per note, got " << level;
        (level == 1 ? a : b) += 1;
    }
    // About 500 are expected, with a standard deviation near 16 for independent even draws, so
    // bounds 100 away leave ample room for chance.
    EXPECT_GE (a, 400);
    EXPECT_LE (a, 600);
    EXPECT_EQ (a + b, 1000);
}

TEST_F (RegionChoice, LoadingReportsPlayableRegionsOnly)
{
    EXPECT_TRUE (load ("<region> sample=a.wav <region> sample=missing.wav <region> sample=*sine"));
    EXPECT_EQ (player.getNumRegions(), 1);
    // Follows a successful load on purpose: the count of 0 and the silent note show that the
    // earlier region does not stay behind.
    EXPECT_FALSE (load ("<region> sample=missing.wav"));
    EXPECT_EQ (player.getNumRegions(), 0);
    EXPECT_EQ (levelOf (60), 0);
    EXPECT_FALSE (player.loadSfzString ("", ""));
    EXPECT_EQ (player.getNumRegions(), 0);
    EXPECT_FALSE (player.loadSfzFile ((folder / "nothing.sfz").string()));
    EXPECT_FALSE (player.loadSfzFile (folder.string()));
}
} // namespace nq::sfz::test
