/*
 * Checks what happens to a project's files when the disk is full or a writer is killed. The
 * fixture creates and saves a small project; the first three tests then run a save, a restore or a
 * Save As while a FullDisk object limits the room, and compare contents and folder listings with
 * those taken before. The last two put leftovers of ended processes beside the project, close it
 * and open it again, since opening is what clears them. The failure messages are checked as well,
 * for the step, the path and the reason.
 */
#include "nq/test/EngineContextFixture.h"

#include "nq/core/AtomicWrite.h"
#include "nq/files/FileWrite.h"
#include "nq/services/project/ProjectService.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/te/model/Edit.h"

#include "nq/test/EndedProcess.h"
#include "nq/test/FullDisk.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using nq::services::ProjectService;

namespace
{
// Makes one undoable change in a transaction of its own. Setting a property to the value it
// already has changes nothing, so callers pass a new number: 1 in SetUp, then 2.
void change (nq::te::Edit& edit, int value)
{
    edit.getUndoManager().beginNewTransaction ("Edit value");
    edit.state.setProperty ("nqTestValue", value, &edit.getUndoManager());
}

// Gives an empty text for a success, so a check on the message fails plainly instead of reading an
// error that is not there.
juce::String messageOf (const nq::core::Result<void>& result)
{
    return result ? juce::String() : juce::String::fromUTF8 (result.error().message.c_str());
}

// Every name in the folder, hidden ones too: a temporary left behind shows here.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (file.getFileName());
    // A folder is listed in no fixed order, and the lists are compared whole.
    names.sort (false);
    return names;
}

// Replaces the file's content and gives it the wanted time; an empty text leaves a 0-byte file.
// The stream opens an existing file at its end, hence the step back to 0 and the truncation.
void put (const juce::File& file, const juce::String& text, juce::Time modified)
{
    juce::FileOutputStream out (file);
    out.setPosition (0);
    out.truncate();
    out.writeText (text, false, false, nullptr);
    // Flushed before the time is set: a write from the buffer afterwards would move the time to
    // now.
    out.flush();
    file.setLastModificationTime (modified);
}
} // namespace

// Starts each test from the project "Song", saved with the value 1 and with exactly one backup;
// the counts and listings in the tests build on that.
class ProjectFullDiskTest : public nq::test::EngineContextFixture
{
protected:
    void SetUp() override
    {
        context->getEngine().getPropertyStorage().removePropertyItem (nq::te::SettingID::recentProjects, "nqEdits");
        service = std::make_unique<ProjectService> (*context);
        ASSERT_TRUE (service->createProject (folder.get(), "Song"));
        change (*service->getEdit(), 1);
        ASSERT_TRUE (service->saveProject());
        ASSERT_EQ (ProjectService::getBackups (editFile).size(), 1);
    }

    void TearDown() override { service.reset(); }

    // Declared before the two paths below, which are built from it during construction.
    nq::test::ScratchFolder folder;
    std::unique_ptr<ProjectService> service;
    juce::File editFile = folder / "Song/Song.tracktionedit";
    juce::File backups = folder / "Song/Backups";
};

// A save on a full disk used to leave a 0-byte or half newest backup that was listed like any other.
TEST_F (ProjectFullDiskTest, ASaveOnAFullDiskKeepsTheProjectAndListsNoBrokenBackup)
{
    const auto saved = editFile.loadFileAsString();
    const auto projectNames = namesIn (editFile.getParentDirectory());
    const auto backupNames = namesIn (backups);
    // Stays unsaved through all the failing saves, so each of them has something to write and the
    // last save of the test can prove that the change was not lost.
    change (*service->getEdit(), 2);

    struct Case
    {
        const char* what;
        juce::int64 room;
        juce::String message;
    };
    // With a saved file of 4000 characters the room is 0, 2000 and 4010 bytes: nothing fits, the
    // backup breaks off half-way, or a backup of that size fits and about 10 bytes remain for the
    // project file. The backup messages stop after "Song " because the time in the file name
    // differs from run to run.
    const Case cases[] {
        { "no room for the backup", 0,
          "Could not create the backup, so the project was not saved: " + backups.getFullPathName() + "/Song " },
        { "room for half the backup", saved.length() / 2,
          "Could not create the backup, so the project was not saved: " + backups.getFullPathName() + "/Song " },
        // The backup arrives whole and stays; the save itself then fails.
        { "room for the backup only", saved.length() + 10,
          "Could not save the project: " + editFile.getFullPathName() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        nq::core::Result<void> result;
        {
            // The disk is full only inside these braces; the checks below read and list with
            // normal room.
            nq::test::FullDisk disk ((std::size_t)c.room);
            result = service->saveProject();
        }
        ASSERT_FALSE (result);
        EXPECT_TRUE (messageOf (result).startsWith (c.message)) << messageOf (result);
        EXPECT_TRUE (messageOf (result).endsWith (" (the disk is full)")) << messageOf (result);
        EXPECT_EQ (editFile.loadFileAsString(), saved);
        EXPECT_TRUE (service->isModified());
        // An equal listing also proves that no temporary file was left beside the project.
        EXPECT_EQ (namesIn (editFile.getParentDirectory()), projectNames);
        // Only the first two cases fail at the backup. The third has more room than the saved
        // length and adds a backup, so its listing differs.
        if (c.room < saved.length())
        {
            EXPECT_EQ (namesIn (backups), backupNames);
        }
    }
    // One backup from SetUp and one from the third case.
    EXPECT_EQ (ProjectService::getBackups (editFile).size(), 2);

    // Backups cut short by an older version are not offered, however new they are.
    const auto later = juce::Time::getCurrentTime() + juce::RelativeTime::hours (1);
    // Both the name and the time put these two ahead of the real backups, so they would stand out
    // in a list sorted either way.
    put (backups.getChildFile ("Song 2099-01-01 00-00-00.tracktionedit"), {}, later);
    put (backups.getChildFile ("Song 2099-01-01 00-00-01.tracktionedit"), saved.substring (0, saved.length() / 2),
         later);
    for (const auto& listed : ProjectService::getBackups (editFile))
        EXPECT_FALSE (listed.getFileName().startsWith ("Song 2099")) << listed.getFileName();
    EXPECT_EQ (ProjectService::getBackups (editFile).size(), 2);

    ASSERT_TRUE (service->saveProject()) << "with room again";
    EXPECT_TRUE (editFile.loadFileAsString().contains ("nqTestValue=\"2\""));
}

// Restoring a 0-byte backup used to delete the project file; the backup is now judged first.
TEST_F (ProjectFullDiskTest, RestoringChecksTheBackupBeforeItTouchesTheProject)
{
    const auto saved = editFile.loadFileAsString();
    // Taken while the backup from SetUp is the only one, before the broken files join it.
    const auto good = ProjectService::getBackups (editFile).getFirst();
    const auto empty = backups.getChildFile ("Song 2099-01-01 00-00-00.tracktionedit");
    const auto half = backups.getChildFile ("Song 2099-01-01 00-00-01.tracktionedit");
    put (empty, {}, juce::Time::getCurrentTime());
    put (half, saved.substring (0, saved.length() / 2), juce::Time::getCurrentTime());
    // Listed after the two broken files were added, so they belong to the state that must not
    // change.
    const auto backupNames = namesIn (backups);

    for (const auto& broken : { empty, half })
    {
        SCOPED_TRACE (broken.getFileName());
        const auto result = service->restoreBackup (editFile, broken);
        ASSERT_FALSE (result);
        // Only the start is compared up to the bracket; the reason inside it may differ between
        // the empty and the half file.
        EXPECT_TRUE (messageOf (result).startsWith ("Backup is not readable: " + broken.getFullPathName() + " ("))
            << messageOf (result);
        EXPECT_TRUE (service->hasProject()) << "the open project stays open";
        EXPECT_EQ (editFile.loadFileAsString(), saved);
        EXPECT_EQ (namesIn (backups), backupNames) << "nothing was kept aside for a restore that cannot happen";
    }

    // A good backup on a full disk: the previous version cannot be kept, so nothing is replaced.
    nq::core::Result<void> result;
    {
        // With no room at all, the copy of the present version fails, and that copy has to exist
        // before the good backup may replace the project.
        nq::test::FullDisk disk (0);
        result = service->restoreBackup (editFile, good);
    }
    ASSERT_FALSE (result);
    EXPECT_TRUE (messageOf (result).startsWith ("Could not back up the previous version: " + backups.getFullPathName() +
                                                "/Song vor Wiederherstellung "))
        << messageOf (result);
    EXPECT_TRUE (messageOf (result).endsWith (" (the disk is full)"));
    EXPECT_EQ (editFile.loadFileAsString(), saved);
    EXPECT_EQ (namesIn (backups), backupNames);
}

// A Save As that failed half-way used to leave its half-copied audio on the full disk, without a reason.
TEST_F (ProjectFullDiskTest, AFailedSaveAsLeavesNothingAndSaysWhy)
{
    const auto audio = editFile.getSiblingFile ("Audio");
    // The take has 50000 bytes and the disk below takes 20000, so the copy must break off inside
    // the audio.
    ASSERT_TRUE (audio.getChildFile ("take.wav").replaceWithText (juce::String::repeatedString ("a", 50000)));
    const auto parent = folder / "copies";
    ASSERT_TRUE (parent.createDirectory());

    nq::core::Result<void> result;
    {
        nq::test::FullDisk disk (20000);
        result = service->saveProjectAs (parent, "Song copy");
    }
    ASSERT_FALSE (result);
    EXPECT_EQ (messageOf (result),
               "Could not copy the audio files to: " + parent.getChildFile ("Song copy/Audio").getFullPathName() +
                   " (the disk is full)");
    // The listing includes folders, so even an empty "Song copy" left behind would fail here.
    EXPECT_TRUE (namesIn (parent).isEmpty()) << namesIn (parent).joinIntoString (", ");
    EXPECT_EQ (service->getEditFile(), editFile) << "the project stays open as it was";
}

// A kill during a save left "…_temp….tracktionedit" files that the Open dialog listed as projects.
TEST_F (ProjectFullDiskTest, OpeningAProjectRemovesWhatKilledWritesLeftAndNothingElse)
{
    // The id of a process that has ended marks a temporary file as one that nobody is writing any
    // more.
    const auto dead = juce::String (nq::test::endedProcessId());
    const auto audio = editFile.getSiblingFile ("Audio");
    // Two kinds of name are covered: the project's or autosave's name followed by "_temp" and hex
    // digits, and a hidden name with the dead process's id before ".nqtmp".
    const juce::File leftovers[] {
        editFile.getSiblingFile ("Song_temp1a2b3c4d.tracktionedit"),
        editFile.getSiblingFile (".Song_tempdeadbeef.tracktionedit"),
        backups.getChildFile ("Song.autosave_temp12ab.tracktionedit"),
        backups.getChildFile (".Song.autosave.tracktionedit." + dead + ".0.nqtmp"),
        audio.getChildFile (".take.wav." + dead + ".4.nqtmp"),
    };
    // Near misses that must stay: another project's "_temp" file, and "Song_template", where
    // "late" follows "_temp" and is not hex. The others are an ordinary project, a dated backup
    // and the take itself.
    const juce::File kept[] {
        editFile.getSiblingFile ("Song notes.tracktionedit"),
        editFile.getSiblingFile ("Other_temp1a2b.tracktionedit"),
        editFile.getSiblingFile ("Song_template.tracktionedit"),
        backups.getChildFile ("Song 2026-01-01 10-00-00.tracktionedit"),
        audio.getChildFile ("take.wav"),
    };
    // Leftovers and kept files all hold the same "x", so only their names and places can decide
    // what is removed.
    for (const auto& file : leftovers)
        ASSERT_TRUE (file.replaceWithText ("x")) << file.getFullPathName();
    for (const auto& file : kept)
        ASSERT_TRUE (file.replaceWithText ("x")) << file.getFullPathName();

    // The project from SetUp is still open, and the clean-up under test belongs to opening.
    service->closeProject();
    ASSERT_TRUE (service->openProject (editFile));
    for (const auto& file : leftovers)
        EXPECT_FALSE (file.exists()) << file.getFileName();
    for (const auto& file : kept)
        EXPECT_TRUE (file.exists()) << file.getFileName();
}

// Thirty kills during exports left their hidden renders in the export folder until the next export there.
TEST_F (ProjectFullDiskTest, OpeningAProjectRemovesTheRendersOfAKilledExportOrBake)
{
    const auto project = editFile.getParentDirectory();
    const juce::File targets[] {
        project.getChildFile ("Export/Song.wav"),
        project.getChildFile ("Export/Song-measuring.wav"),
        project.getChildFile ("Export/Stems/Bass.flac"),
        project.getChildFile ("Audio/Cache/freeze_1001.freeze"),
    };
    // The folders are made before the fork, so the child only has to write its files.
    for (const auto& target : targets)
        ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());

    // The renders' own writer, in a process killed while each file is half written.
    const pid_t child = ::fork();
    if (child == 0)
    {
        // Holds the streams until the kill, so that no destructor runs on a half-written file.
        std::vector<std::unique_ptr<nq::files::AtomicFileStream>> renders;
        for (const auto& target : targets)
        {
            renders.push_back (std::make_unique<nq::files::AtomicFileStream> (target));
            renders.back()->write ("RIFF", 4);
            // Brings the four bytes to the disk; what is still in a buffer dies with the process.
            renders.back()->flush();
        }
        ::raise (SIGKILL);
        ::_exit (0);
    }
    int status = 0;
    // Waiting also reaps the child. Until then its id would still belong to an existing process,
    // and its files could pass for those of a living writer.
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    // Proves that the signal ended the child, not the plain exit after it.
    ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL);

    // Two targets share the Export folder, which is therefore searched twice: six hits, but four
    // different files.
    juce::Array<juce::File> left;
    for (const auto& target : targets)
        for (const auto& file : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*.nqtmp"))
            left.addIfNotAlreadyThere (file);
    ASSERT_EQ (left.size(), 4) << "the killed writer's files are there";

    // This process's own render in the export folder is running: it stays, as the user's files do.
    nq::files::AtomicFileStream running (project.getChildFile ("Export/Live.wav"));
    ASSERT_TRUE (running.result());
    // Finished files in the same three folders, with ordinary names, must survive the clean-up.
    const juce::File kept[] { project.getChildFile ("Export/Earlier.wav"),
                              project.getChildFile ("Export/Stems/Drums.flac"),
                              project.getChildFile ("Audio/Cache/freeze_1002.freeze") };
    for (const auto& file : kept)
        ASSERT_TRUE (file.replaceWithText ("x")) << file.getFullPathName();

    service->closeProject();
    ASSERT_TRUE (service->openProject (editFile));
    for (const auto& file : left)
        EXPECT_FALSE (file.exists()) << file.getFullPathName();
    // Its name has the same ending as the removed ones, but the process writing it is alive.
    EXPECT_TRUE (running.getTemporaryFile().existsAsFile());
    for (const auto& file : kept)
        EXPECT_TRUE (file.exists()) << file.getFileName();
}
