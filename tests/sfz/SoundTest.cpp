/*
 * Plays small generated WAV files through a player and compares chosen output samples with values
 * worked out by hand. The files are built so that the output explains itself: a constant file
 * gives back the gain, and a ramp gives back the frame being read. Each test loads SFZ text, sends
 * events, then renders; an event's first argument is a delay into the block rendered next, so
 * events come before the render they belong to. Positions in the checks are frames at 48 kHz,
 * where 0.01 s is 480 frames.
 */
#include "SfzTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include "nq/dsp/generators/Lcg32.h"

namespace nq::sfz::test
{
namespace
{
class Sound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeAudio (folder / "one.wav", { constant (48000, 1.0f) });
        writeAudio (folder / "stereo.wav", { constant (4000, 1.0f), constant (4000, 0.5f) });
        // Frame n of the ramp holds n / 65536, which a float stores exactly, so a position can be
        // recovered from the output.
        writeAudio (folder / "ramp.wav", { ramp (1000) });
    }

    // The text is passed directly; test.sfz is not written, and its path tells the player where
    // sample names start from.
    bool load (const std::string& sfz) { return player.loadSfzString ((folder / "test.sfz").string(), sfz); }

    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    Sfizz player;
};

float decibels (float gain) { return 20.0f * std::log10 (gain); }
} // namespace

TEST_F (Sound, LevelsFollowVolumeAmplitudeVelocityAndPan)
{
    struct Case
    {
        std::string sfz;
        int velocity;
        float left, right;
    };
    // -6 dB is 10^(-6/20) = 0.501, and velocity 64 with full tracking is (64/127)^2 = 0.254. Pan
    // lowers the far side alone: pan=50 halves the left and leaves the right at 1. With
    // amp_veltrack=0 even velocity 1 plays at full level.
    const Case cases[] = {
        { "<region> sample=one.wav amp_veltrack=0 volume=-6", 127, 0.501f, 0.501f },
        { "<region> sample=one.wav amp_veltrack=0 amplitude=50", 127, 0.5f, 0.5f },
        { "<region> sample=one.wav", 64, 0.254f, 0.254f },
        { "<region> sample=one.wav amp_veltrack=0 pan=-100", 127, 1.0f, 0.0f },
        { "<region> sample=one.wav amp_veltrack=0 pan=50", 127, 0.5f, 1.0f },
        { "<region> sample=stereo.wav amp_veltrack=0", 1, 1.0f, 0.5f },
        { "<region> sample=one.wav amp_velcurve_64=0.5", 64, 0.5f, 0.5f },
        { "<control> set_cc7=127 <region> sample=one.wav amp_veltrack=0 volume_oncc7=-6", 127, 0.501f, 0.501f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sfz);
        ASSERT_TRUE (load (c.sfz));
        player.noteOn (0, 60, c.velocity);
        const auto out = render (player, 64);
        EXPECT_NEAR (out[0][32], c.left, 0.001f);
        EXPECT_NEAR (out[1][32], c.right, 0.001f);
    }
}

TEST_F (Sound, EnvelopeStagesHaveTheirShapes)
{
    // Attack linear in amplitude: half-way is half the level.
    ASSERT_TRUE (load ("<region> sample=one.wav amp_veltrack=0 ampeg_attack=0.01"));
    player.noteOn (0, 60, 127);
    auto out = render (player, 960)[0];
    EXPECT_NEAR (out[240], 0.5f, 0.01f);
    EXPECT_NEAR (out[600], 1.0f, 1e-5f);

    // Decay linear in dB: half-way to a sustain of 50 % is -3 dB.
    ASSERT_TRUE (load ("<region> sample=one.wav amp_veltrack=0 ampeg_decay=0.01 ampeg_sustain=50"));
    player.noteOn (0, 60, 127);
    out = render (player, 960)[0];
    // 50 % is -6.02 dB, so half-way is -3.01 dB. A decay linear in amplitude would stand at 0.75
    // there, which is -2.5 dB and outside the tolerance.
    EXPECT_NEAR (decibels (out[240]), -3.01f, 0.1f);
    EXPECT_NEAR (out[900], 0.5f, 1e-4f);

    // Release linear in dB from full level: -40 dB half-way, the voice freed at its end.
    ASSERT_TRUE (load ("<region> sample=one.wav amp_veltrack=0 ampeg_release=0.01"));
    player.noteOn (0, 60, 127);
    render (player, 100);
    player.noteOff (0, 60, 0);
    out = render (player, 960)[0];
    // The release falls 80 dB in its 480 frames. Exact zero at frame 600 shows that the voice was
    // ended and not merely left very quiet.
    EXPECT_NEAR (decibels (out[240]), -40.0f, 0.5f);
    EXPECT_EQ (out[600], 0.0f);
    EXPECT_EQ (player.getNumActiveVoices(), 0);
}

// A decay runs linear in dB to its sustain however low that lies, so it takes the time it is given.
TEST_F (Sound, DecaysTowardQuietSustainsTakeTheirTime)
{
    struct Case
    {
        const char* sustain; // percent
        float sustainDb; // what the decay reaches at its end; a sustain of 0 ends the voice at -80 dB
        bool ends;
    };
    // A sustain of p percent is 20 * log10 (p / 100) dB: 0.001 gives -100 dB. Zero has no level in
    // dB, so that decay heads for -80 dB and the voice ends there.
    const Case cases[] {
        { "1", -40.0f, false },
        { "0.001", -100.0f, false },
        { "0.00001", -140.0f, false },
        { "0", -80.0f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sustain);
        ASSERT_TRUE (
            load (std::string ("<region> sample=one.wav amp_veltrack=0 ampeg_decay=0.01 ampeg_sustain=") + c.sustain));
        player.noteOn (0, 60, 127);
        const auto out = render (player, 960)[0];
        // 480 samples of decay: a quarter, half and all of the way down in dB
        EXPECT_NEAR (decibels (out[120]), c.sustainDb / 4.0f, 0.5f);
        EXPECT_NEAR (decibels (out[240]), c.sustainDb / 2.0f, 0.5f);
        // Frame 479 is the last of the decay and a step short of its end. At 140 dB in 480 frames
        // one step is 0.29 dB, which the wider tolerance allows for.
        EXPECT_NEAR (decibels (out[479]), c.sustainDb, 1.0f);
        if (c.ends)
        {
            EXPECT_EQ (out[600], 0.0f);
            EXPECT_EQ (player.getNumActiveVoices(), 0);
        }
        else
        {
            EXPECT_NEAR (decibels (out[900]), c.sustainDb, 0.01f);
            EXPECT_EQ (player.getNumActiveVoices(), 1);
        }
        player.allSoundOff();
        render (player, 128);
    }
}

TEST_F (Sound, LoopsWrapSampleExactly)
{
    const auto frameAt = [] (float value) { return static_cast<int> (std::lround (value * 65536.0f)); };

    // Continuous: 0..199, then 100..199 again and again.
    ASSERT_TRUE (
        load ("<region> sample=ramp.wav amp_veltrack=0 loop_mode=loop_continuous loop_start=100 loop_end=199"));
    player.noteOn (0, 60, 127);
    auto out = render (player, 1000)[0];
    // loop_end is inclusive: the first pass covers 200 frames, each later turn 100. Output 250 is
    // 100 + 50 % 100, frame 150.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (frameAt (out[static_cast<std::size_t> (i)]), i < 200 ? i : 100 + (i - 200) % 100) << i;

    // Sustain: loops while held, then runs on past the loop to the end.
    ASSERT_TRUE (load (
        "<region> sample=ramp.wav amp_veltrack=0 loop_mode=loop_sustain loopstart=100 loopend=199 ampeg_release=10"));
    player.noteOn (0, 60, 127);
    render (player, 250);
    player.noteOff (0, 60, 0);
    out = render (player, 900)[0];
    // After 250 held frames the loop stands at 150, and out[100] reads frame 250, beyond the loop
    // end of 199. The ten-second release has lost about 0.017 dB by then, turning 250 into 249.52,
    // which still rounds to 250. Frames 150 to 999 last 850 samples, so out[899] is silent.
    EXPECT_EQ (frameAt (out[0]), 150);
    EXPECT_EQ (frameAt (out[100]), 250);
    EXPECT_GT (out[100], 0.0f);
    EXPECT_EQ (out[899], 0.0f); // the sample ended
    EXPECT_EQ (player.getNumActiveVoices(), 0);

    // One-shot: a note-off changes nothing, the sample plays to its end.
    ASSERT_TRUE (load ("<region> sample=ramp.wav amp_veltrack=0 loop_mode=one_shot"));
    player.noteOn (0, 60, 127);
    player.noteOff (10, 60, 0);
    out = render (player, 1100)[0];
    EXPECT_EQ (frameAt (out[999]), 999);
    EXPECT_EQ (out[1000], 0.0f);

    // The file's own loop makes loop_continuous the default.
    writeAudio (folder / "looped.wav", { ramp (1000) }, 48000.0, { 500, 599 });
    ASSERT_TRUE (load ("<region> sample=looped.wav amp_veltrack=0"));
    player.noteOn (0, 60, 127);
    out = render (player, 800)[0];
    EXPECT_EQ (frameAt (out[650]), 550);
}

TEST_F (Sound, SustainLoopReleasedAsItTurnsPlaysOnFromTheSample)
{
    // A loop that starts the sample, released a frame or two after it turned: the release plays on
    // from where the loop was, and the frames the interpolation reads before that point are the
    // loop's, never the memory before the sample.
    writeAudio (folder / "level.wav", { constant (1000, 0.5f) });
    struct Case
    {
        const char* tune;
        int framesHeld;
    };
    // tune=50 moves 2^(50/1200) = 1.029 frames per output sample, so 98 samples reach 100.9, just
    // past the turn at 100. tune=-50 reaches 99.1 after 102, between the loop's last frame and its
    // first.
    const Case cases[] = { { "0", 100 }, { "0", 101 }, { "50", 98 }, { "50", 99 }, { "-50", 102 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("tune=") + c.tune + ", held " + std::to_string (c.framesHeld));
        ASSERT_TRUE (load (std::string ("<region> sample=level.wav amp_veltrack=0 loop_mode=loop_sustain loop_start=0 "
                                        "loop_end=99 ampeg_release=10 tune=") +
                           c.tune));
        player.noteOn (0, 60, 127);
        render (player, c.framesHeld);
        player.noteOff (0, 60, 0);
        const auto out = render (player, 32)[0];
        for (std::size_t k = 0; k < out.size(); ++k)
            ASSERT_NEAR (out[k], 0.5f, 0.01f) << k;
        player.allSoundOff();
    }
}

TEST_F (Sound, PitchFollowsTransposeTuneAndTheWheel)
{
    const auto frameAt = [] (float value) { return value * 65536.0f; };
    // Note 60 with a key centre of 48 is 12 semitones up, a ratio of 2; pitch_keytrack=0 cancels
    // the key's effect and leaves 1.
    const std::pair<std::string, double> cases[] = {
        { "transpose=12", 2.0 },
        { "tune=1200", 2.0 },
        { "transpose=-12", 0.5 },
        { "pitch_keycenter=48", 2.0 },
        { "pitch_keytrack=0 pitch_keycenter=48", 1.0 },
    };
    for (const auto& [opcodes, ratio] : cases)
    {
        SCOPED_TRACE (opcodes);
        ASSERT_TRUE (load ("<region> sample=ramp.wav amp_veltrack=0 " + opcodes));
        player.noteOn (0, 60, 127);
        const auto out = render (player, 200)[0];
        EXPECT_NEAR (frameAt (out[100]), 100.0 * ratio, 0.01);
    }

    ASSERT_TRUE (load ("<region> sample=ramp.wav amp_veltrack=0 bend_up=1200 bend_down=-1200"));
    player.pitchWheel (0, 8191);
    player.noteOn (0, 60, 127);
    auto out = render (player, 200)[0];
    EXPECT_NEAR (frameAt (out[100]), 200.0, 0.01);
    player.pitchWheel (0, -8192);
    // The first note is still sounding and the two voices add up, so the output no longer tells a
    // position and is checked for sound only.
    player.noteOn (0, 62, 127);
    out = render (player, 300)[0];
    EXPECT_GT (out[100], 0.0f);
}

TEST_F (Sound, ReleaseTriggersPlayAtNoteOffWithTheNoteOnVelocity)
{
    ASSERT_TRUE (load ("<region> sample=one.wav key=60 trigger=release rt_decay=6"));
    player.noteOn (0, 60, 64);
    EXPECT_EQ (render (player, 64)[0][32], 0.0f);
    player.noteOff (0, 60, 0);
    // 0.254 is the level of note-on velocity 64; the note-off's velocity of 0 would be silent.
    EXPECT_NEAR (render (player, 64)[0][32], 0.254f, 0.001f);
    player.allSoundOff();
    render (player, 128);

    // Held by the pedal until it goes up; rt_decay counts from the note-on.
    player.noteOn (0, 60, 127);
    // One second of holding costs 6 dB at rt_decay=6, which gives the 0.501 expected once the
    // pedal is up.
    render (player, 48000);
    player.cc (0, 64, 127);
    player.noteOff (0, 60, 0);
    EXPECT_EQ (render (player, 64)[0][32], 0.0f);
    player.cc (0, 64, 0);
    EXPECT_NEAR (render (player, 64)[0][32], 0.501f, 0.002f);
}

TEST_F (Sound, SustainPedalHoldsNoteOffs)
{
    ASSERT_TRUE (load ("<region> sample=one.wav amp_veltrack=0 ampeg_release=0.001"));
    player.cc (0, 64, 100);
    player.noteOn (0, 60, 127);
    player.noteOff (10, 60, 0);
    // A release of 0.001 s lasts 48 frames, so a note-off acting at frame 10 would have silenced
    // frame 500.
    EXPECT_EQ (render (player, 512)[0][500], 1.0f);
    player.cc (0, 64, 0);
    render (player, 512);
    EXPECT_EQ (player.getNumActiveVoices(), 0);
}

TEST_F (Sound, ModWheelCrossfadesBetweenLayers)
{
    ASSERT_TRUE (load ("<region> sample=one.wav amp_veltrack=0 xfin_locc1=0 xfin_hicc1=127"
                       " <region> sample=one.wav amp_veltrack=0 output=1 xfout_locc1=0 xfout_hicc1=127"));
    player.noteOn (0, 60, 127);
    // The two fades keep equal power: 64/127 = 0.504, whose root is 0.7099, and the root of 0.496
    // is 0.7043. out[2] is the left channel of the second pair.
    for (const auto& [cc, fadeIn, fadeOut] :
         { std::tuple { 0, 0.0f, 1.0f }, { 64, 0.7099f, 0.7043f }, { 127, 1.0f, 0.0f } })
    {
        player.cc (0, 1, cc);
        render (player, 256, 2);
        const auto out = render (player, 64, 2);
        EXPECT_NEAR (out[0][32], fadeIn, 0.001f) << cc;
        EXPECT_NEAR (out[2][32], fadeOut, 0.001f) << cc;
    }
}

TEST_F (Sound, OutputsGoToTheirPairOrToTheFirst)
{
    ASSERT_TRUE (load ("<region> sample=one.wav amp_veltrack=0 output=2"));
    player.noteOn (0, 60, 127);
    auto out = render (player, 64, 3);
    EXPECT_EQ (out[4][10], 1.0f);
    EXPECT_EQ (out[0][10], 0.0f);
    // With two pairs rendered, the third does not exist, and the voice moves to the first pair,
    // not the last.
    out = render (player, 64, 2);
    EXPECT_EQ (out[0][10], 1.0f);
    EXPECT_EQ (out[3][10], 0.0f);

    // Null channels are skipped, the rest still written.
    std::vector<float> right (64, 5.0f);
    float* channels[] = { nullptr, right.data() };
    player.renderBlock (channels, 64, 1);
    // The block replaces what the buffer held: adding to the 5 would give 6.
    EXPECT_EQ (right[10], 1.0f);
}

TEST_F (Sound, FilterShapesTheSpectrum)
{
    // the noise is long enough to stream: freewheeling waits for it, so no block depends on the workers' timing
    player.setFreewheeling (true);
    std::vector<float> noise (48000);
    std::uint32_t x = 1;
    for (auto& v : noise)
        v = static_cast<float> ((x = nq::dsp::generators::Lcg32::advance (x)) >> 8) / 16777216.0f - 0.5f;
    writeAudio (folder / "noise.wav", { noise });
    const auto energy = [this] (const std::string& opcodes)
    {
        EXPECT_TRUE (load ("<region> sample=noise.wav amp_veltrack=0 " + opcodes));
        player.noteOn (0, 60, 127);
        const auto out = render (player, 8192)[0];
        double sum = 0;
        for (float v : out)
            sum += v * v;
        return sum;
    };
    const double open = energy ("");
    // White noise spreads evenly up to 24 kHz, so a 500 Hz low-pass leaves roughly 2 % of the
    // energy and the high-pass keeps nearly all of it.
    EXPECT_LT (energy ("fil_type=lpf_2p cutoff=500"), open * 0.1);
    EXPECT_LT (energy ("fil_type=lpf_1p cutoff=200"), open * 0.1);
    EXPECT_LT (energy ("fil_type=bpf_2p cutoff=1000 resonance=6"), open * 0.2);
    EXPECT_GT (energy ("fil_type=hpf_2p cutoff=500"), open * 0.8);
}
} // namespace nq::sfz::test
