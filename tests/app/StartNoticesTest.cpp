/*
 * Checks that two kinds of trouble with a settings file reach the user as text: a file that cannot
 * be read and one that cannot be written. Both tests put a real file in a scratch folder, open a
 * PropertyStorage on it and pass that to settingsNotices. The first depends on what the storage
 * found on opening, the second on a write that fails while the notices are gathered.
 */
#include "nq/app/StartNotices.h"

#include "nq/core/AtomicWrite.h"
#include "nq/te/core/PropertyStorage.h"

#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace
{
/** A disk mounted read-only: every rename into place is refused. */
class ReadOnlyDisk : public nq::core::FileSystemCalls
{
public:
    int rename (const char*, const char*) override
    {
        // The reason travels in errno: EROFS is what the notice words as "the disk is read-only".
        errno = EROFS;
        return -1;
    }
};

const char* const recentList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SETTINGS>"
    "<ITEM setting=\"recentProjects\" name=\"nqEdits\" value=\"/music/Song/Song.tracktionedit\"/>"
    "</SETTINGS>";
} // namespace

// A settings file cut short used to be replaced by defaults without a word: the recent projects were gone.
TEST (StartNoticesTest, ACutShortSettingsFileIsKeptAsideAndTold)
{
    nq::test::ScratchFolder folder;
    const auto file = folder / "Settings.xml";
    // 90 characters end inside the name attribute, after nqEd, so SETTINGS is never closed and the
    // text is not well-formed XML.
    const auto cut = juce::String (recentList).substring (0, 90);
    // The null line ending keeps the line feed as it is; the default would write CR LF and the
    // comparison with the kept file would fail.
    ASSERT_TRUE (file.replaceWithText (cut, false, false, nullptr));

    nq::te::PropertyStorage storage (file, folder.get());
    const auto aside = storage.getSetAsideFile();
    ASSERT_TRUE (aside.existsAsFile());
    EXPECT_EQ (aside.loadFileAsString(), cut);

    const auto notices = nq::app::settingsNotices (storage);
    ASSERT_EQ (notices.size(), 1) << notices.joinIntoString ("|");
    EXPECT_TRUE (notices[0].startsWith ("The settings file could not be read")) << notices[0];
    EXPECT_TRUE (notices[0].endsWith (aside.getFullPathName())) << notices[0];

    // A readable file says nothing.
    ASSERT_TRUE (file.replaceWithText (recentList, false, false, nullptr));
    nq::te::PropertyStorage readable (file, folder.get());
    EXPECT_TRUE (nq::app::settingsNotices (readable).isEmpty());
    EXPECT_TRUE (readable.getPropertyItem (nq::te::SettingID::recentProjects, "nqEdits").toString().contains ("Song"));
}

// A read-only settings folder used to keep nothing, with only a line in the log.
TEST (StartNoticesTest, SettingsThatCannotBeStoredAreToldWithTheReason)
{
    nq::test::ScratchFolder folder;
    const auto file = folder / "Settings.xml";
    ASSERT_TRUE (file.replaceWithText (recentList, false, false, nullptr));
    nq::te::PropertyStorage storage (file, folder.get());

    ReadOnlyDisk disk;
    juce::StringArray notices;
    {
        // The storage was opened before this, so only writes tried inside the block are refused.
        // The flush after it succeeds and clears the recorded failure.
        nq::core::ScopedFileSystemCalls readOnly (disk);
        notices = nq::app::settingsNotices (storage);
    }
    ASSERT_EQ (notices.size(), 1);
    EXPECT_EQ (notices[0], "Could not save settings: " + file.getFullPathName() +
                               " (the disk is read-only)\nChanges to the settings will be lost when the program ends.");
    EXPECT_EQ (file.loadFileAsString(), juce::String (recentList));
    ASSERT_TRUE (storage.getLastWriteFailure().has_value());

    EXPECT_TRUE (storage.flushSettingsToDisk());
    EXPECT_FALSE (storage.getLastWriteFailure().has_value());
}
