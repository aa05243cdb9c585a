#include "SfzTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nq::sfz::test
{
// Small stand-ins for the downloadable libraries: a piano with layers, release
// samples and pedal noise, and an orchestra with masters, includes, round robins,
// mod-wheel crossfades and keyswitches. Levels tell which samples sound.
TEST (SfzLibraries, PianoLikeLibraryPlaysLayersReleasesAndPedal)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    std::string sfz = "<control> default_path=Samples/\n<global> amp_veltrack=0 ampeg_release=0.001\n";
    for (int layer = 0; layer < 4; ++layer)
    {
        const auto name = "Piano/L" + std::to_string (layer) + ".flac";
        writeAudio (folder / ("Samples/" + name), { constant (20000, 0.01f * static_cast<float> (layer + 1)) });
        sfz += "<group> lokey=21 hikey=108 lovel=" + std::to_string (layer * 32 + 1) +
               " hivel=" + std::to_string (layer * 32 + 32) + "\n<region> sample=" + name + " pitch_keytrack=0\n";
    }
    writeAudio (folder / "Samples/rel.wav", { constant (2000, 0.1f) });
    writeAudio (folder / "Samples/pedal.wav", { constant (2000, 0.5f) });
    sfz += "<group> trigger=release lokey=21 hikey=108\n<region> sample=rel.wav\n"
           "<group>\n<region> sample=pedal.wav on_locc64=64 on_hicc64=127\n";
    writeText (folder / "Piano.sfz", sfz);

    Sfizz player;
    ASSERT_TRUE (player.loadSfzFile ((folder / "Piano.sfz").string()));
    EXPECT_EQ (player.getNumRegions(), 6);
    for (const auto& [velocity, level] : { std::pair { 10, 0.01f }, { 40, 0.02f }, { 80, 0.03f }, { 127, 0.04f } })
        EXPECT_NEAR (playNote (player, 60, velocity)[32], level, 1e-4f) << velocity;

    player.cc (0, 64, 127);
    player.noteOn (0, 60, 127);
    player.noteOff (100, 60, 0);
    EXPECT_NEAR (render (player, 256)[0][200], 0.5f + 0.04f, 1e-4f); // pedal noise and the held note, no release yet
    player.cc (0, 64, 0);
    const auto out = render (player, 256)[0];
    EXPECT_NEAR (out[200], 0.5f + 0.1f, 1e-4f); // the note ended, its release sample sounds
}

TEST (SfzLibraries, OrchestraLikeLibraryPlaysArticulationsRoundRobinsAndDynamics)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    const char* names[] = { "sus_p_1.wav", "sus_p_2.wav", "sus_f_1.wav", "sus_f_2.wav", "stacc.wav" };
    const float levels[] = { 0.01f, 0.02f, 0.04f, 0.08f, 0.16f };
    for (int i = 0; i < 5; ++i)
        writeAudio (folder / ("Strings/Samples/" + std::string (names[i])), { constant (20000, levels[i]) });
    writeText (
        folder / "Strings/Parts/sustain.sfz",
        "<group> seq_length=2 xfin_locc1=0 xfin_hicc1=127 xf_cccurve=gain\n<region> sample=sus_f_1.wav seq_position=1\n"
        "<region> sample=sus_f_2.wav seq_position=2\n"
        "<group> seq_length=2 xfout_locc1=0 xfout_hicc1=127 xf_cccurve=gain\n"
        "<region> sample=sus_p_1.wav seq_position=1\n"
        "<region> sample=sus_p_2.wav seq_position=2\n");
    writeText (folder / "Strings/Violins.sfz",
               "<control> default_path=Samples/ set_cc1=127\n<global> amp_veltrack=0 lokey=48 hikey=96\n"
               "<master> sw_lokey=24 sw_hikey=25 sw_last=24 sw_default=24\n#include \"Parts/sustain.sfz\"\n"
               "<master> sw_lokey=24 sw_hikey=25 sw_last=25\n<region> sample=stacc.wav\n");
    Sfizz player;
    ASSERT_TRUE (player.loadSfzFile ((folder / "Strings/Violins.sfz").string()));
    EXPECT_EQ (player.getNumRegions(), 5);

    // Mod wheel full: the forte layer alone, its two round robins in turn.
    EXPECT_NEAR (playNote (player, 60)[32], 0.04f, 1e-4f);
    EXPECT_NEAR (playNote (player, 60)[32], 0.08f, 1e-4f);
    // Mod wheel at the bottom: the piano layer.
    player.cc (0, 1, 0);
    EXPECT_NEAR (playNote (player, 60)[32], 0.01f, 1e-4f);
    // The staccato keyswitch.
    playNote (player, 25);
    EXPECT_NEAR (playNote (player, 60)[32], 0.16f, 1e-4f);
}
} // namespace nq::sfz::test
