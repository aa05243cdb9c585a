/*
 * Feeds damaged SFZ texts and WAV files to the player and checks that it still loads or refuses
 * them consistently and renders finite, bounded audio. Each round mutates one of a few seed texts,
 * loads it from a scratch folder of prepared sample files, plays notes and controllers, and
 * renders two blocks. The random generator has a fixed seed and is shared by all steps, so adding
 * or removing a single draw changes the rounds that follow.
 */
#include "SfzTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sys/stat.h>

namespace nq::sfz::test
{
namespace
{
const std::string seeds[] = {
    "<control> default_path=s/ set_cc1=64\n<global> amp_veltrack=50\n<group> lokey=c3 hikey=c5 seq_length=2\n"
    "<region> sample=a.wav seq_position=1 loop_mode=loop_continuous loop_start=10 loop_end=900\n"
    "<region> sample=b.flac seq_position=2 trigger=release rt_decay=3 offset=100 end=50\n",
    "#define $X 60\n<curve> curve_index=7 v000=0 v127=1\n<region> "
    "sample=s/a.wav key=$X volume_oncc1=-6 volume_curvecc1=7"
    " xfin_locc1=0 xfin_hicc1=127 fil_type=bpf_2p cutoff=300 cutoff_oncc1=1200 resonance=12\n",
    "#include \"inc.sfz\"\n<master> polyphony=2 <region> sample=s/b.flac on_locc64=64 on_hicc64=127 off_by=1 group=2"
    " sw_lokey=20 sw_hikey=21 sw_last=20 pan=-30 tune=50 transpose=-3 ampeg_attack=0.001 ampeg_release=0.01\n",
};

// The order matters, since mutate picks by index: entries 0 to 5 are the extreme numbers, and 15
// and 16 are the two include lines. New entries belong at the end.
const std::string hostile[] = {
    "nan",
    "inf",
    "-inf",
    "1e308",
    "-1e308",
    "99999999999999999999",
    "-0",
    "",
    " ",
    "=",
    "<",
    ">",
    "<region>",
    "$X",
    "\"",
    "#include \"inc.sfz\"",
    "#include \"loop.sfz\"",
    "\xC3",
    "\xFF\xFE",
    "/*",
    "*/",
    "//",
    "\\..\\..\\",
    "s/fifo.wav",
    "s",
};

std::string mutate (std::string text, std::mt19937& random)
{
    const int edits = 1 + static_cast<int> (random() % 6);
    for (int e = 0; e < edits; ++e)
    {
        // The position may equal the text's length, so insertions can also append. An empty text
        // gives 0, and the later edits still work on it.
        const auto at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 6)
        {
            case 0:
                text.resize (at); // truncation
                break;
            case 1:
                for (int i = 0; i < 8; ++i)
                    text.insert (at, 1, static_cast<char> (random()));
                break;
            case 2: text.insert (at, hostile[random() % std::size (hostile)]); break;
            case 3:
                // Looks for the next "=" after the position and puts an extreme number directly
                // behind it, so that it becomes the start of an opcode's value. Without such a
                // sign the edit does nothing.
                if (const auto eq = text.find ('=', at); eq != std::string::npos)
                    text.insert (eq + 1, hostile[random() % 6]); // a hostile number
                break;
            case 4: text.insert (at, "\n" + hostile[15 + random() % 2] + "\n"); break;
            default:
                // Removes up to 15 characters. Erasing stops at the end of the text, so a position
                // close to it is no problem.
                if (!text.empty())
                    text.erase (at, random() % 16);
                break;
        }
    }
    return text;
}

/** Corrupts the header of a copy of a WAV: sizes, format fields, chunk ids. */
void corruptWav (const std::filesystem::path& from, const std::filesystem::path& to, std::mt19937& random)
{
    std::ifstream in (from, std::ios::binary);
    std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    const int edits = 1 + static_cast<int> (random() % 4);
    for (int e = 0; e < edits; ++e)
    {
        // Stays within the first 120 bytes, where the header is, as damage to the sample data
        // would seldom reach the parser.
        const auto at = random() % std::min<std::size_t> (bytes.size(), 120);
        bytes[at] = static_cast<char> (random());
    }
    // One file in four is also cut to a random length, possibly to nothing, so that the sizes in
    // its header exceed the data.
    if (random() % 4 == 0)
        bytes.resize (random() % bytes.size());
    writeText (to, bytes);
}
} // namespace

TEST (SfzFuzz, HostileTextsAndFilesNeverBreakThePlayer)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    writeAudio (folder / "s/a.wav", { ramp (1000) }, 48000.0, { 10, 900 });
    writeAudio (folder / "s/b.flac", { ramp (20000), ramp (20000) });
    // Both include files include themselves, so loading ends only if the player limits nested
    // includes.
    writeText (folder / "inc.sfz", "<region> sample=s/a.wav key=61\n#include \"inc.sfz\"\n");
    writeText (folder / "loop.sfz", "#include \"loop.sfz\"\n");
    // A directory and a named pipe bear the names of WAV files. Opening a pipe to read blocks
    // while nobody writes to it, so the player has to check the file type first or the test would
    // hang.
    std::filesystem::create_directories (folder / "s/dir.wav");
    ASSERT_EQ (::mkfifo ((folder / "s/fifo.wav").c_str(), 0600), 0);
    // The sample name is 10 MiB of one letter. That region has to be dropped while the one after
    // it still loads, hence one region below.
    writeText (folder / "long.sfz",
               "<region> sample=" + std::string (10u << 20, 'x') + " key=60\n<region> sample=s/a.wav\n");

    Sfizz player;
    std::mt19937 random (20261217);
    EXPECT_TRUE (player.loadSfzFile ((folder / "long.sfz").string()));
    EXPECT_EQ (player.getNumRegions(), 1);

    for (int round = 0; round < 2000; ++round)
    {
        std::string text = mutate (seeds[static_cast<std::size_t> (round) % std::size (seeds)], random);
        if (round % 10 == 0)
        {
            // Damages a fresh copy of the intact file, so the errors do not pile up from round to
            // round.
            corruptWav (folder / "s/a.wav", folder / "s/bad.wav", random);
            text += "\n<region> sample=s/bad.wav key=62\n<region> sample=s/dir.wav\n<region> sample=s/fifo.wav\n";
        }
        const bool loaded = player.loadSfzString ((folder / "main.sfz").string(), text);
        // Success has to mean at least one region, and failure none. The text is printed on
        // failure so that the case can be replayed.
        ASSERT_EQ (loaded, player.getNumRegions() > 0) << text;

        // The notes aim at particular regions: 60 is the key in the second seed, 61 that of the
        // included file, 62 that of the damaged WAV, 20 the key switch, and 48 the lowest key of
        // the first seed.
        for (int note : { 60, 61, 62, 20, 48 })
            player.noteOn (0, note, 1 + static_cast<int> (random() % 127));
        // The sustain pedal goes down before the note ends at frame 10 and comes up at frame 11,
        // so the release has to wait for the pedal. All delays lie within the 128 frames of the
        // first block.
        player.cc (1, 64, 127);
        player.cc (2, 1, static_cast<int> (random() % 128));
        player.pitchWheel (3, static_cast<int> (random() % 16384) - 8192);
        player.noteOff (10, 60, 0);
        player.cc (11, 64, 0);
        for (int block = 0; block < 2; ++block)
        {
            const auto out = render (player, 128);
            for (const auto& channel : out)
                for (float v : channel)
                    ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 1000.0f) << text;
        }
        ASSERT_GE (player.getNumActiveVoices(), 0);
        ASSERT_LE (player.getNumActiveVoices(), 2 * player.getNumVoices());
    }
}
} // namespace nq::sfz::test
