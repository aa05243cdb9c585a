/*
 * Checks a store that keeps one on/off choice in a settings file per application: where the file
 * lives, what is read when it is missing or refused, and when a change reaches the disk.
 * Persistence is tested by building a second store on the same name, which can only know the
 * choice from the file. Tests that write take a fresh application name and remove its folder
 * through a scope guard.
 */
#include "nq/products/ViewSettings.h"
#include "nq/test/FullDisk.h"
#include "nq/test/WaitUntil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using nq::products::ViewSettingsStore;

juce::String uniqueName (const char* base)
{
    // The counter is shared by all callers in the process, so two tests never meet in one settings
    // folder, even with the same base text.
    static int counter = 0;
    return juce::String (base) + " " + juce::String (++counter);
}

struct Cleanup
{
    // Declare the guard before the store: locals are destroyed in reverse order, so the folder
    // goes only after the store's destructor has had its chance to write.
    juce::File folder;
    ~Cleanup() { folder.deleteRecursively(); }
};

TEST (ViewSettings, FileLivesInAHiddenFolderNamedAfterTheApplication)
{
    const ViewSettingsStore store { "Ondrel 3D" };
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (store.getFile(), home.getChildFile (".Ondrel 3D/Ondrel 3D.settings"));
}

TEST (ViewSettings, MissingFileReadsEnabledAndAChoiceIsWrittenAfterTheDelay)
{
    const auto name = uniqueName ("Delayed");
    Cleanup cleanup;
    {
        ViewSettingsStore store { name };
        cleanup.folder = store.getFile().getParentDirectory();
        EXPECT_TRUE (store.isEnabled());
        store.setEnabled (false);
        EXPECT_FALSE (store.isEnabled());
        // Waiting while the store is still alive shows that the delayed write happens by itself,
        // not just on destruction.
        ASSERT_TRUE (nq::test::waitUntil ([&] { return store.getFile().existsAsFile(); }));
        const auto xml = juce::parseXML (store.getFile());
        ASSERT_NE (xml, nullptr);
        const auto* value = xml->getChildByAttribute ("name", "enabled");
        ASSERT_NE (value, nullptr);
        // The fallback is true, so a missing "val" attribute fails the test instead of passing as
        // disabled.
        EXPECT_FALSE (value->getBoolAttribute ("val", true));
    }
    EXPECT_FALSE (ViewSettingsStore { name }.isEnabled());
}

TEST (ViewSettings, APendingChangeIsWrittenWhenTheStoreGoes)
{
    const auto name = uniqueName ("Unload");
    Cleanup cleanup;
    {
        ViewSettingsStore store { name };
        cleanup.folder = store.getFile().getParentDirectory();
        // Nothing waits here: the block ends with the write still pending, and the destructor has
        // to carry it out.
        store.setEnabled (false);
    }
    EXPECT_FALSE (ViewSettingsStore { name }.isEnabled());
}

// Files the framework's parser must never see: each reads as enabled and is left as it was.
TEST (ViewSettings, RefusedFilesReadEnabledAndAreNeverOverwritten)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
    };
    const std::vector<Case> cases {
        { "deep nesting",
          [] (const juce::File& f) { f.replaceWithText (juce::String::repeatedString ("<a>", 5000)); } },
        { "oversized",
          [] (const juce::File& f)
          {
              // This file is well-formed and says disabled, so reading enabled proves it was
              // refused for its size and not parsed.
              f.replaceWithText ("<PROPERTIES><VALUE name=\"enabled\" val=\"0\"/>" +
                                 juce::String::repeatedString (" ", 200000) + "</PROPERTIES>");
          } },
        { "not xml", [] (const juce::File& f) { f.replaceWithText ("not xml at all <<"); } },
        { "fifo", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory()); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto name = uniqueName ("Refused");
        // The path comes from the options, without a store, because the bad file must be in place
        // before the store is constructed.
        const auto file = ViewSettingsStore::optionsFor (name).getDefaultFile();
        Cleanup cleanup { file.getParentDirectory() };
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        c.make (file);
        const auto sizeBefore = file.getSize();
        ViewSettingsStore store { name };
        EXPECT_TRUE (store.isEnabled());
        store.setEnabled (false);
        EXPECT_FALSE (store.saveNow());
        EXPECT_EQ (file.getSize(), sizeBefore);
    }
}

} // namespace

// A choice made on a full disk keeps the file as it was and says it could not write; the choice
// reaches the file once there is room.
TEST (ViewSettings, AFullDiskKeepsTheStoredFileAndTheChoiceIsWrittenLater)
{
    const auto name = uniqueName ("Full");
    Cleanup cleanup;
    {
        ViewSettingsStore store { name };
        cleanup.folder = store.getFile().getParentDirectory();
        // Leaves "disabled" on disk when the block ends, so the later choice of enabled differs
        // from the stored one.
        store.setEnabled (false);
    }
    const auto file = ViewSettingsStore::optionsFor (name).getDefaultFile();
    const auto before = file.loadFileAsString();
    ASSERT_TRUE (before.contains ("enabled"));

    ViewSettingsStore store { name };
    {
        // The disk counts as full only while this object lives; the checks after the block run
        // with room again.
        const nq::test::FullDisk full;
        store.setEnabled (true);
        EXPECT_FALSE (store.saveNow());
    }
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no temporary";
    // No second setEnabled is needed: the store still holds the choice that failed to reach the
    // disk.
    EXPECT_TRUE (store.saveNow());
    EXPECT_TRUE (ViewSettingsStore { name }.isEnabled());
}
