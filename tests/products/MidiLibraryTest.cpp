/*
 * Tests the MIDI library against real files in a scratch folder: what it lists and in what order,
 * what it saves, and what it makes of damaged input. The fixture makes small files and names the
 * settings path; a second MidiLibrary on that path shows what the first one saved. The MIDI files
 * here hold four bytes or none, so a listing rests on name and presence, not on playable content.
 * Links and the named pipe need a POSIX system.
 */
#include "nq/test/ScratchFolder.h"

#include "nq/plugins/player/MidiLibrary.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using nq::plugins::player::MidiLibrary;

class LibraryFolder : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (root.get().isDirectory()); }

    // Creates the file and any folders above it. The checks are EXPECT because ASSERT returns
    // without a value and so cannot be used in a function that returns a file.
    juce::File make (const juce::String& relative) const
    {
        const auto file = root.get().getChildFile (relative);
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText ("MThd"));
        return file;
    }

    // The settings folder does not exist at first, so a library that saves here must create it.
    juce::File settings() const { return root.get().getChildFile ("settings/midi-library.json"); }

    /** The song list relative to the base folder, as one text so a failure shows it. */
    static std::string names (const MidiLibrary& library, const juce::File& base)
    {
        juce::StringArray result;
        for (const auto& song : library.getSongs())
            result.add (song.getRelativePathFrom (base));
        return result.joinIntoString (", ").toStdString();
    }

    nq::test::ScratchFolder root;
};

TEST_F (LibraryFolder, ListsSingleFilesThenEachFolderSortedByNameEachPathOnce)
{
    const auto base = root.get();
    const auto song10 = make ("loose/song10.mid");
    const auto song2 = make ("loose/Song2.MIDI");
    const auto inside = make ("one/b.mid");
    make ("one/a/c.MID");
    make ("one/notes.txt");
    make ("two/z.kar");
    const auto gone = make ("loose/gone.mid");

    MidiLibrary library (settings());
    EXPECT_TRUE (library.getSongs().empty());
    EXPECT_FALSE (settings().exists()) << "nothing is written before the first change";

    for (const auto& file : { song10, song2, inside, gone })
        ASSERT_TRUE (library.addFile (file));
    ASSERT_TRUE (library.addFolder (base.getChildFile ("one")));
    ASSERT_TRUE (library.addFolder (base.getChildFile ("two")));
    ASSERT_TRUE (library.addFolder (base.getChildFile ("one")));
    ASSERT_TRUE (gone.deleteFile());
    library.rescan();

    // Single files come first by file name: b, Song2, song10. Number order puts 2 before 10, and b
    // ahead of a capital S shows that case is ignored. Folder one then adds just c.MID, because
    // b.mid is already listed.
    EXPECT_EQ (names (library, base), "one/b.mid, loose/Song2.MIDI, loose/song10.mid, one/a/c.MID, two/z.kar");
    EXPECT_EQ (library.getFolders().size(), 2);
    EXPECT_TRUE (library.isSingleFile (gone)) << "a vanished single file stays listed";

    // A second library reads the same lists back.
    MidiLibrary again (settings());
    EXPECT_EQ (names (again, base), names (library, base));
    EXPECT_EQ (again.getFolders(), library.getFolders());

    ASSERT_TRUE (library.removeFile (inside));
    ASSERT_TRUE (library.removeFolder (base.getChildFile ("two")));
    ASSERT_TRUE (library.removeFolder (base.getChildFile ("never")));
    // With its single entry gone, one/b.mid turns up again through folder one. It precedes
    // one/a/c.MID because the sort looks at the file name b, not at the path.
    EXPECT_EQ (names (library, base), "loose/Song2.MIDI, loose/song10.mid, one/b.mid, one/a/c.MID");
}

TEST_F (LibraryFolder, WritesItsListsAsCrLfJsonAndRefusesWhatItCannotTake)
{
    const auto folder = root.get().getChildFile ("songs");
    ASSERT_TRUE (folder.createDirectory());
    MidiLibrary library (settings());
    ASSERT_TRUE (library.addFolder (folder));

    const auto text = settings().loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    const auto json = juce::JSON::parse (text);
    ASSERT_TRUE (json.isObject());
    EXPECT_EQ (json["folders"].size(), 1);
    EXPECT_EQ (json["folders"][0].toString(), folder.getFullPathName());
    ASSERT_TRUE (json["files"].isArray());
    EXPECT_EQ (json["files"].size(), 0);

    // Adding it again keeps one entry and still writes the file.
    ASSERT_TRUE (settings().deleteFile());
    ASSERT_TRUE (library.addFolder (folder));
    EXPECT_TRUE (settings().existsAsFile());
    EXPECT_EQ (library.getFolders().size(), 1);

    const auto written = settings().loadFileAsString();
    const auto missing = library.addFolder (root.get().getChildFile ("nowhere"));
    ASSERT_FALSE (missing);
    EXPECT_EQ (missing.error().code, nq::core::ErrorCode::notFound);
    EXPECT_EQ (missing.error().message, "This folder does not exist");
    // Three ways to be refused with one message: a file with the wrong extension, a MIDI name with
    // no file behind it, and a folder.
    for (const auto& bad : { make ("notes.txt"), root.get().getChildFile ("absent.mid"), folder })
    {
        const auto refused = library.addFile (bad);
        ASSERT_FALSE (refused) << bad.getFileName();
        EXPECT_EQ (refused.error().code, nq::core::ErrorCode::invalidRequest);
        EXPECT_EQ (refused.error().message, "This is not a MIDI file");
    }
    EXPECT_EQ (settings().loadFileAsString(), written);
    EXPECT_EQ (library.getFolders().size(), 1);

    // A library whose folder cannot be created keeps the change in memory and says so.
    const auto blocked = make ("blocked");
    // blocked is a regular file, so no folder can be made at that path and saving must fail.
    MidiLibrary unwritable (blocked.getChildFile ("midi-library.json"));
    const auto song = make ("songs/tune.mid");
    const auto failed = unwritable.addFile (song);
    ASSERT_FALSE (failed);
    EXPECT_EQ (failed.error().code, nq::core::ErrorCode::fileAccess);
    EXPECT_EQ (failed.error().message, "Cannot save the MIDI library (a part of the path is not a folder)");
    // The error concerns the saving alone: the song is in the list all the same, so a failed
    // addFile does not mean an unchanged library.
    ASSERT_EQ (unwritable.getSongs().size(), 1u);
    EXPECT_EQ (unwritable.getSongs()[0], song);
}

TEST_F (LibraryFolder, ReadsDamagedLibraryFilesAsEmptyOrCleanedLists)
{
    const auto folder = root.get().getChildFile ("songs");
    ASSERT_TRUE (folder.createDirectory());
    const auto path = folder.getFullPathName();
    struct Case
    {
        const char* what;
        juce::String text;
        int folders;
    };
    // The path goes into the JSON text unescaped, so it must hold no quote or backslash. In the
    // deep case the folders list is sound, yet the 4000 nested arrays make the whole file count as
    // empty. The last case has no files list and still yields folders: three entries go in and two
    // remain.
    const Case cases[] {
        { "not JSON", "folders = 1", 0 },
        { "a list", "[\"" + path + "\"]", 0 },
        { "folders not a list", "{\"folders\": \"" + path + "\", \"files\": []}", 0 },
        { "too deep",
          "{\"folders\": [\"" + path + "\"], \"x\": " + juce::String::repeatedString ("[", 4000) +
              juce::String::repeatedString ("]", 4000) + "}",
          0 },
        { "duplicates and numbers", "{\"folders\": [\"" + path + "\", \"" + path + "\", 7]}", 2 },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (settings().getParentDirectory().createDirectory());
        ASSERT_TRUE (settings().replaceWithText (c.text));
        MidiLibrary library (settings());
        EXPECT_EQ (library.getFolders().size(), c.folders) << c.what;
    }

    // A named pipe in its place is not opened (that would block the message thread).
    ASSERT_TRUE (settings().deleteFile());
    // Opening a pipe for reading waits for a writer, and none exists here, so a library that
    // opened it would hang the test. The old file had to go first, since mkfifo fails on an
    // existing path.
    ASSERT_EQ (::mkfifo (settings().getFullPathName().toRawUTF8(), 0600), 0);
    MidiLibrary library (settings());
    EXPECT_TRUE (library.getFolders().isEmpty());
}

TEST_F (LibraryFolder, FollowsLinksWithoutWalkingRoundCycles)
{
    const auto base = root.get();
    make ("a/x.mid");
    make ("b/y.mid");
    // The relative target is resolved from folder a, so a/up is the scratch folder and a/up/a
    // leads back to where the walk began. b/other/up closes a second loop through b.
    ASSERT_EQ (::symlink ("..", base.getChildFile ("a/up").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (base.getChildFile ("a").getFullPathName().toRawUTF8(),
                          base.getChildFile ("b/other").getFullPathName().toRawUTF8()),
               0);
    ASSERT_EQ (::symlink (base.getChildFile ("a/x.mid").getFullPathName().toRawUTF8(),
                          base.getChildFile ("b/same.mid").getFullPathName().toRawUTF8()),
               0);

    MidiLibrary library (settings());
    ASSERT_TRUE (library.addFolder (base.getChildFile ("a")));
    ASSERT_TRUE (library.addFolder (base.getChildFile ("b")));
    juce::StringArray songs;
    for (const auto& song : library.getSongs())
        songs.add (song.getRelativePathFrom (base));
    // Folder a reaches b's files through its link to the parent, once each; b reaches a's file by its own paths.
    EXPECT_TRUE (songs.contains ("a/x.mid"));
    EXPECT_TRUE (songs.contains ("b/same.mid"));
    EXPECT_TRUE (songs.contains ("b/other/x.mid"));
    juce::StringArray unique (songs);
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), songs.size());
    // A loose bound that a walk going round the links would exceed, without fixing the exact
    // number of paths.
    EXPECT_LT (songs.size(), 12);
}

TEST_F (LibraryFolder, TakesAtMostFiveThousandSongsFromOneFolder)
{
    const auto folder = root.get().getChildFile ("many");
    ASSERT_TRUE (folder.createDirectory());
    // 7000 files are well over the limit of 5000, and the second folder's one song shows that the
    // limit is counted per folder: 5000 + 1 = 5001.
    for (int i = 0; i < 7000; ++i)
        ASSERT_TRUE (folder.getChildFile ("s" + juce::String (i) + ".mid").create());
    ASSERT_TRUE (root.get().getChildFile ("few/last.mid").create());

    MidiLibrary library (settings());
    ASSERT_TRUE (library.addFolder (folder));
    ASSERT_TRUE (library.addFolder (root.get().getChildFile ("few")));
    const auto& songs = library.getSongs();
    ASSERT_EQ (songs.size(), 5001u);
    // Indices 0 to 4999 are the first folder's songs; the last song belongs to the other folder
    // and is left out of the order check.
    for (std::size_t i = 1; i < 5000; ++i)
        ASSERT_LT (songs[i - 1].getFileName().compareNatural (songs[i].getFileName(), false), 0) << i;
    EXPECT_EQ (songs.back().getFileName(), "last.mid");
}
} // namespace
