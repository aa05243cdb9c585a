#include "SfzTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

namespace nq::sfz::test
{
// A path with ".." means what the system makes of it: ".." of a linked folder
// is the parent of the link's target, and ".." at the root stays there. The
// instrument here sits in a linked folder, so the same text also names other
// files when read letter by letter: a decoy, a FIFO, or nothing.
TEST (SfzSamplePaths, DotDotResolvesAsTheSystemDoesAndOpensTheFileItChecked)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    const auto root = std::filesystem::canonical (folder);
    std::filesystem::create_directories (root / "real/a/b");
    std::filesystem::create_directories (root / "x/y");
    std::filesystem::create_symlink (root / "real/a/b", root / "x/y/link");
    const auto instrument = root / "x/y/link/inst.sfz";

    writeAudio (root / "real/s.wav", { constant (2000, 0.25f) });
    writeAudio (root / "x/s.wav", { constant (2000, 0.75f) }); // the decoy
    writeAudio (root / "real/fifo.wav", { constant (2000, 0.5f) });
    ASSERT_EQ (::mkfifo ((root / "x/fifo.wav").c_str(), 0600), 0);
    writeAudio (root / "real/samples/s.wav", { constant (2000, 0.125f) });
    ASSERT_EQ (::mkfifo ((root / "real/pipe.wav").c_str(), 0600), 0);

    // One ".." more than the link's folder is deep, then the way down from the root.
    const auto instrumentFolder = instrument.parent_path();
    std::string aboveRoot;
    for ([[maybe_unused]] const auto& part : instrumentFolder)
        aboveRoot += "../";
    const auto fromRoot = aboveRoot + root.relative_path().string() + "/real/";

    struct Case
    {
        std::string name, text;
        std::optional<float> level; // nothing: no playable region
    };
    const Case cases[] = {
        { "a decoy where the letters lead", "<region> sample=../../s.wav", 0.25f },
        { "a default path through the link", "<control> default_path=../../samples/\n<region> sample=s.wav", 0.125f },
        { "more .. than the folder is deep", "<region> sample=" + fromRoot + "s.wav", 0.25f },
        { "a default path with more .. than the folder is deep",
          "<control> default_path=" + fromRoot + "samples/\n<region> sample=s.wav", 0.125f },
        { "a FIFO where the path leads", "<region> sample=../../pipe.wav", std::nullopt },
        { "a FIFO where the letters lead", "<region> sample=../../fifo.wav", 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Sfizz player;
        LogCapture log;
        const bool loaded = player.loadSfzString (instrument.string(), c.text + " key=60 amp_veltrack=0\n");
        EXPECT_EQ (loaded, c.level.has_value());
        if (c.level)
        {
            EXPECT_NEAR (playNote (player, 60)[32], *c.level, 1e-5f);
        }
        else
        {
            EXPECT_TRUE (log.contains ("not a regular file"));
        }
    }
}
} // namespace nq::sfz::test

namespace nq::sfz::test
{
// Sample names follow the one UTF-8 rule of the guarded reader: a longer form of a character
// (here of "/" and "."), a surrogate or a code point past U+10FFFF names no sample, even where
// such a file exists, and the log shows each refused byte as "?".
TEST (SfzSamplePaths, NamesThatAreNotUtf8AreRefusedAndLoggedSafely)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    struct Case
    {
        std::string name, logged;
    };
    const Case cases[] = {
        { "a\xc0\xaf"
          "b.wav",
          "a??b.wav" },
        { "a\xe0\x80\xae"
          "b.wav",
          "a???b.wav" },
        { "a\xf0\x80\x80\xaf"
          "b.wav",
          "a????b.wav" },
        { "a\xed\xa0\x80"
          "b.wav",
          "a???b.wav" },
        { "a\xf4\x90\x80\x80"
          "b.wav",
          "a????b.wav" },
        { "\xc3\xa4.wav", "" }, // well-formed: it plays
    };
    writeAudio (folder / "plain.wav", { constant (2000, 0.5f) });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.logged);
        // the framework's files cannot carry such names: the bytes are given to the system as they are
        std::filesystem::copy_file (folder / "plain.wav", folder / c.name,
                                    std::filesystem::copy_options::overwrite_existing);
        Sfizz player;
        LogCapture log;
        const bool loaded = player.loadSfzString ((folder / "inst.sfz").string(),
                                                  "<region> sample=" + c.name + " key=60 amp_veltrack=0\n");
        EXPECT_EQ (loaded, c.logged.empty());
        if (!c.logged.empty())
        {
            EXPECT_TRUE (log.contains ("/" + c.logged + ": the file name is not UTF-8"))
                << (log.lines.empty() ? "" : log.lines.front());
        }
    }
}
} // namespace nq::sfz::test
