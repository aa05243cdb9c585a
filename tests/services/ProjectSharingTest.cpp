/*
 * Runs two project services on one project file to check locking, read-only opening, saving over
 * foreign changes, a moved folder and backups. The fixture's service holds the project and its
 * lock, while the second one takes the identity of the parent process, so that the lock tells them
 * apart although both live in this process. Tests either let the services meet on the lock or
 * write the lock file by hand with a chosen host, process id and start time. A lock is released by
 * closing the project, so many steps depend on who has closed what before.
 */
#include "ServicesFixture.h"

#include "nq/services/clips/ClipService.h"
#include "nq/services/export/ExportService.h"
#include "nq/services/project/ClipSources.h"
#include "nq/services/project/ProjectLock.h"
#include "nq/te/model/Edit.h"
#include "nq/test/FullDisk.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
using nq::services::LockIdentity;
using nq::services::ProjectLock;
using nq::services::ProjectService;
using nq::test::messageOf;

/** A process id no process can have: the kernel hands out ids below pid_max. */
int idOfNoProcess() { return juce::File ("/proc/sys/kernel/pid_max").loadFileAsString().trim().getIntValue(); }

/** Field 22 of the process's status line (its start in clock ticks since boot), counted as
    proc(5) counts: the name in brackets is field 2, whatever it holds. */
juce::String startTicksOf (int pid)
{
    // For a process that does not exist the line stays empty; rfind then gives npos, adding 1
    // wraps to 0, and the result is an empty string instead of an exception.
    std::ifstream in ("/proc/" + std::to_string (pid) + "/stat");
    std::string line;
    std::getline (in, line);
    // Searches for the last bracket, since the name may itself contain spaces and brackets.
    std::istringstream fields (line.substr (line.rfind (')') + 1));
    std::string field;
    // The first word after the bracket is field 3, so twenty reads end on field 22 and the last
    // one stays in the variable.
    for (int number = 3; number <= 22; ++number)
        fields >> field;
    return juce::String (field);
}

/** The project service of the fixture and a second instance of the program on the same
    computer, which the test's parent process stands for (it runs, and it is not this one). */
class ProjectSharingTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        // Has to come first: it provides the context and the open project that the lines below
        // use.
        ServicesTest::SetUp();
        songFile = projectService->getEditFile();
        second = std::make_unique<ProjectService> (*context);
        const auto parent = LockIdentity::thisProcess();
        // The start time is left empty, so a lock of this service is judged by host and process id
        // alone. The parent must be a running process, or its locks would count as stale.
        auto other = LockIdentity { parent.host, static_cast<int> (::getppid()), {} };
        second->setLockIdentity (other);
    }

    void TearDown() override
    {
        // The second service was built on the context of the base fixture and has to go before
        // that is torn down.
        second.reset();
        ServicesTest::TearDown();
    }

    void modify (ProjectService& service)
    {
        auto& e = *service.getEdit();
        // Counting up gives a new value on each call; setting an equal value again would be no
        // change to a ValueTree. Passing the undo manager makes it an ordinary edit.
        e.state.setProperty ("nqTestValue", ++value, &e.getUndoManager());
    }

    void writeLock (const juce::String& host, int pid, const juce::String& start = {})
    {
        // Writes the layout that the service reads, one key and value per line. Without a start
        // argument the line stays as "start=" with nothing behind it, which leaves the process id
        // as the sole evidence.
        ASSERT_TRUE (ProjectLock::lockFileFor (songFile).replaceWithText ("Tolvane project lock\nhost=" + host +
                                                                          "\npid=" + juce::String (pid) +
                                                                          "\nstart=" + start + "\nuser=someone\n"));
    }

    juce::File songFile;
    std::unique_ptr<ProjectService> second;
    int value = 0;
};

TEST_F (ProjectSharingTest, ASecondInstanceIsRefusedOpensReadOnlyAndLeavesTheHoldersFilesAlone)
{
    const auto lockFile = ProjectLock::lockFileFor (songFile);
    ASSERT_TRUE (lockFile.existsAsFile());
    // Kept as text, not just as a file that exists, so that a lock rewritten by the second
    // instance would show up at the end.
    const auto lockText = lockFile.loadFileAsString();
    EXPECT_TRUE (lockText.contains ("host=" + LockIdentity::thisProcess().host)) << lockText;
    EXPECT_TRUE (lockText.contains ("pid=" + juce::String (::getpid()))) << lockText;

    const auto refused = second->openProject (songFile);
    EXPECT_TRUE (messageOf (refused).contains ("in use by")) << messageOf (refused);
    EXPECT_TRUE (messageOf (refused).contains ("read-only or as a copy")) << messageOf (refused);
    EXPECT_FALSE (second->hasProject());

    // The holder's unsaved work is in its autosave file; the read-only instance must not touch it.
    modify (*projectService);
    ASSERT_TRUE (projectService->writeAutosave());
    const auto autosave = ProjectService::autosaveFileFor (songFile);
    const auto autosaveText = autosave.loadFileAsString();

    ASSERT_TRUE (second->openProjectReadOnly (songFile));
    EXPECT_TRUE (second->isReadOnly());
    EXPECT_TRUE (second->getReadOnlyReason().contains ("in use by")) << second->getReadOnlyReason();
    modify (*second);
    const auto saved = second->saveProject();
    EXPECT_FALSE (saved);
    EXPECT_TRUE (messageOf (saved).contains ("use Save As")) << messageOf (saved);
    // Reports success although it writes nothing: in a read-only project a skipped autosave is no
    // error. The comparison on the next line is what proves that the holder's text is still there.
    EXPECT_TRUE (second->writeAutosave());
    EXPECT_EQ (autosave.loadFileAsString(), autosaveText) << "the read-only autosave writes nothing";
    EXPECT_FALSE (second->restoreBackup (songFile, autosave)) << "a restore would be overwritten by the holder";

    second->closeProject();
    EXPECT_TRUE (autosave.existsAsFile()) << "closing read-only keeps the holder's autosave";
    EXPECT_EQ (lockFile.loadFileAsString(), lockText) << "and its lock";

    // Save As makes a project of its own, locked by the one who saved it.
    ASSERT_TRUE (second->openProjectReadOnly (songFile));
    ASSERT_TRUE (second->saveProjectAs (folder.get(), "Song mine"));
    EXPECT_FALSE (second->isReadOnly());
    EXPECT_TRUE (ProjectLock::lockFileFor (second->getEditFile()).existsAsFile());
    // Asked through the other service, which sees the lock as a stranger would. The holder is
    // found, because the parent process runs, and it is on this computer, because the second
    // identity shares the host name.
    EXPECT_FALSE (projectService->findLockHolder (second->getEditFile())->onOtherComputer);

    projectService->closeProject();
    EXPECT_FALSE (lockFile.exists()) << "closing removes the lock";
    EXPECT_TRUE (second->openProject (songFile)) << "then the second instance may open it";
    EXPECT_FALSE (second->isReadOnly());
}

TEST_F (ProjectSharingTest, StaleLocksAreReplacedAndOnesFromOtherComputersAreRespected)
{
    // Gives up the fixture's own lock, so that what the service finds below is the lock written by
    // hand.
    projectService->closeProject();
    struct Case
    {
        const char* what;
        juce::String host;
        int pid;
        juce::String start;
        bool stale;
    };
    const auto here = LockIdentity::thisProcess().host;
    const int parent = static_cast<int> (::getppid());
    const Case cases[] {
        { "process gone", here, idOfNoProcess(), {}, true },
        { "process running", here, parent, {}, false },
        { "process running since the lock was written", here, parent, startTicksOf (parent), false },
        // as a process that has ended left it, its id given since to the parent (started earlier)
        { "process id given again", here, parent, LockIdentity::thisProcess().processStart, true },
        { "other computer", "studio-pc", idOfNoProcess(), {}, false },
    };
    for (const auto& c : cases)
    {
        writeLock (c.host, c.pid, c.start);
        const auto holder = projectService->findLockHolder (songFile);
        EXPECT_EQ (!holder.has_value(), c.stale) << c.what;
        if (holder)
        {
            EXPECT_EQ (holder->onOtherComputer, c.host != here) << c.what;
        }
        // Opening must agree with findLockHolder: it works exactly when the lock is stale, and
        // then the lock names this process.
        const auto opened = projectService->openProject (songFile);
        EXPECT_EQ ((bool)opened, c.stale) << c.what << ": " << messageOf (opened);
        if (c.stale)
        {
            EXPECT_TRUE (
                ProjectLock::lockFileFor (songFile).loadFileAsString().contains ("pid=" + juce::String (::getpid())))
                << c.what;
        }
        // In the stale cases closing removes the lock just taken. In the others nothing was opened
        // and the handwritten lock is still there, so it is deleted for the next row.
        projectService->closeProject();
        ProjectLock::lockFileFor (songFile).deleteFile();
    }

    // A lock file that names nobody is stale once it is older than a writer needs.
    ASSERT_TRUE (ProjectLock::lockFileFor (songFile).replaceWithText (""));
    // The empty file is brand new and may belong to a writer that has created it but not yet
    // filled it in, so it counts as held.
    EXPECT_TRUE (projectService->findLockHolder (songFile).has_value());
    ASSERT_TRUE (ProjectLock::lockFileFor (songFile).setLastModificationTime (juce::Time::getCurrentTime() -
                                                                              juce::RelativeTime::minutes (5)));
    EXPECT_FALSE (projectService->findLockHolder (songFile).has_value());
    EXPECT_TRUE (projectService->openProject (songFile));
}

TEST_F (ProjectSharingTest, TheLockNamesTheStartOfItsProcessAsTheSystemCountsIt)
{
    const auto me = LockIdentity::thisProcess();
    EXPECT_EQ (me.processStart, startTicksOf (::getpid()));
    EXPECT_GT (me.processStart.getLargeIntValue(), 0);
    // The line breaks on both sides demand the whole line: without them a start of 123 would also
    // match 1234.
    EXPECT_TRUE (ProjectLock::lockFileFor (songFile).loadFileAsString().contains ("\nstart=" + me.processStart + "\n"))
        << ProjectLock::lockFileFor (songFile).loadFileAsString();
}

TEST_F (ProjectSharingTest, ALockThatCannotBeWrittenIsSaidAndTheProjectOpensOnlyWhenTheUserChooses)
{
    projectService->closeProject();
    const auto lockFile = ProjectLock::lockFileFor (songFile);
    {
        // The disk counts as full until the end of this block, which is why the last checks stand
        // outside it.
        nq::test::FullDisk disk;
        const auto refused = projectService->openProject (songFile);
        ASSERT_FALSE (refused);
        // The code differs from a mere refusal, and the message has to name the file, the cause
        // and the choices left to the user.
        EXPECT_EQ (refused.error().code, nq::core::ErrorCode::notAvailable);
        EXPECT_TRUE (messageOf (refused).contains (lockFile.getFullPathName())) << messageOf (refused);
        EXPECT_TRUE (messageOf (refused).contains ("the disk is full")) << messageOf (refused);
        EXPECT_TRUE (messageOf (refused).contains ("read-only or anyway")) << messageOf (refused);
        EXPECT_FALSE (projectService->hasProject());
        EXPECT_FALSE (lockFile.exists()) << "no half-written lock stays behind";

        ASSERT_TRUE (projectService->openProjectReadOnly (songFile));
        EXPECT_TRUE (projectService->isReadOnly());
        projectService->closeProject();

        // The caller accepts the missing lock here. The project is writable, but no other instance
        // can see that it is open.
        ASSERT_TRUE (projectService->openProject (songFile, ProjectService::LockFailure::openUnlocked));
        EXPECT_FALSE (projectService->isReadOnly());
        EXPECT_FALSE (lockFile.exists());
    }
    // with room again, a second instance is not kept out by a lock nobody holds
    EXPECT_FALSE (projectService->findLockHolder (songFile).has_value());
    EXPECT_TRUE (second->openProject (songFile));
}

TEST_F (ProjectSharingTest, ASaveOverAFileChangedOnDiskIsRefusedUntilTheUserSaysOverwrite)
{
    modify (*projectService);
    EXPECT_FALSE (projectService->isChangedOnDisk());

    // Only the time changed: the content is the same, nothing is lost by saving.
    ASSERT_TRUE (songFile.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::minutes (1)));
    EXPECT_FALSE (projectService->isChangedOnDisk());

    // An XML comment in front of the closing tag changes the text but keeps the file well-formed,
    // as an edit by another program would.
    const auto theirs = songFile.loadFileAsString().replace ("</EDIT>", "<!-- theirs --></EDIT>");
    ASSERT_TRUE (songFile.replaceWithText (theirs));
    EXPECT_TRUE (projectService->isChangedOnDisk());
    const auto refused = projectService->saveProject();
    EXPECT_TRUE (messageOf (refused).contains ("changed by another program")) << messageOf (refused);
    // The refused save must leave the other program's text on disk, not a partly written file.
    EXPECT_EQ (songFile.loadFileAsString(), theirs);

    // Overwriting also renews what the service remembers of the file, so the plain save at the end
    // goes through without the flag.
    ASSERT_TRUE (projectService->saveProject (ProjectService::ChangedOnDisk::overwrite));
    EXPECT_FALSE (projectService->isChangedOnDisk());
    EXPECT_TRUE (songFile.loadFileAsString().contains ("nqTestValue"));
    modify (*projectService);
    EXPECT_TRUE (projectService->saveProject()) << "after a save the file on disk is ours again";
}

TEST_F (ProjectSharingTest, AMovedProjectFolderIsNamedOnSaveAndExportAndSaveAsListsTheAudioItCouldNotFind)
{
    auto& track = addTrack ("Audio");
    const auto source = folder / "loop.wav";
    nq::test::writeWav (source, 1.0);
    nq::services::ClipService clips (*projectService);
    // The source lies outside the project folder, while the extra file below lies inside it. They
    // take different ways into the project, and Save As has to carry both.
    ASSERT_TRUE (clips.importAudioFile (track, source, 0.0));
    // a clip playing a file elsewhere in the project folder, outside "Audio"
    const auto extra = songFile.getSiblingFile ("Takes/extra.wav");
    ASSERT_TRUE (extra.getParentDirectory().createDirectory());
    nq::test::writeWav (extra, 1.0);
    auto& other = addTrack ("Other");
    ASSERT_TRUE (clips.importAudioFile (other, extra, 0.0));
    ASSERT_TRUE (projectService->saveProject());

    // Save As from the intact folder copies both.
    ASSERT_TRUE (projectService->saveProjectAs (folder.get(), "Copy"));
    EXPECT_TRUE (projectService->getAudioNotCopied().isEmpty())
        << projectService->getAudioNotCopied().joinIntoString ("\n");
    EXPECT_TRUE ((folder / "Copy/Takes/extra.wav").existsAsFile());
    // Save As has switched the service to the copy, so the original is opened again before its
    // folder is moved.
    ASSERT_TRUE (projectService->openProject (songFile));

    const auto moved = folder / "Song moved";
    ASSERT_TRUE (songFile.getParentDirectory().moveFileTo (moved));
    modify (*projectService);
    const auto saved = projectService->saveProject();
    EXPECT_TRUE (messageOf (saved).contains ("The project folder is gone")) << messageOf (saved);
    nq::services::ExportService exporter (*projectService);
    nq::services::ExportOptions options;
    // The target folder exists, so the refusal can come only from the missing project folder.
    options.file = folder / "mix.wav";
    const auto exported = exporter.exportMixdown (options, {});
    EXPECT_TRUE (messageOf (exported).contains ("The project folder is gone")) << messageOf (exported);

    // The audio cannot be copied from a folder that is gone, yet Save As succeeds: the edit is in
    // memory, and the two files it could not find are listed instead of failing the save.
    ASSERT_TRUE (projectService->saveProjectAs (folder.get(), "Rescued"));
    const auto notCopied = projectService->getAudioNotCopied();
    EXPECT_EQ (notCopied.size(), 2) << notCopied.joinIntoString ("\n");
    EXPECT_TRUE (notCopied.joinIntoString ("\n").contains ("extra.wav (not found)")) << notCopied.joinIntoString ("\n");
    EXPECT_TRUE (projectService->getEditFile().existsAsFile()) << "the edit itself is saved";
}

TEST_F (ProjectSharingTest, ADamagedProjectsReadableBackupsAreFoundAndABackupOpenedDirectlyPlaysTheProjectsAudio)
{
    auto& track = addTrack ("Audio");
    const auto source = folder / "loop.wav";
    nq::test::writeWav (source, 1.0);
    nq::services::ClipService clips (*projectService);
    ASSERT_TRUE (clips.importAudioFile (track, source, 0.0));
    ASSERT_TRUE (projectService->saveProject());
    modify (*projectService);
    ASSERT_TRUE (projectService->saveProject());
    const auto backups = ProjectService::getBackups (songFile);
    // Two saves give two backups: one from before the clip was saved and one with it.
    ASSERT_EQ (backups.size(), 2);
    // Both were made within a second: their times are set, so that the one with the clip is newer.
    const auto good = backups[0].loadFileAsString().contains ("loop") ? backups[0] : backups[1];
    const auto older = good == backups[0] ? backups[1] : backups[0];
    ASSERT_TRUE (good.loadFileAsString().contains ("loop"));
    const auto now = juce::Time::getCurrentTime();
    ASSERT_TRUE (older.setLastModificationTime (now - juce::RelativeTime::minutes (10)));
    ASSERT_TRUE (good.setLastModificationTime (now - juce::RelativeTime::minutes (5)));

    // A newer backup left empty by a full disk is not offered.
    const auto empty = ProjectService::makeBackupFile (songFile, {});
    ASSERT_TRUE (empty.create());
    ASSERT_TRUE (empty.setLastModificationTime (now - juce::RelativeTime::minutes (3)));
    projectService->closeProject();
    // left by a run that was killed, newer than every backup
    const auto autosave = ProjectService::autosaveFileFor (songFile);
    ASSERT_TRUE (good.copyFileTo (autosave));
    ASSERT_TRUE (autosave.setLastModificationTime (now - juce::RelativeTime::minutes (1)));

    // Cut off in the middle of a tag, so it does not parse as XML.
    ASSERT_TRUE (songFile.replaceWithText ("<EDIT><TRACK"));
    EXPECT_FALSE (ProjectService::checkProjectFile (songFile));
    // Newest first by modification time: autosave 1 minute old, good 5, older 10. The empty file,
    // 3 minutes old, would stand second but is left out as unreadable.
    EXPECT_EQ (ProjectService::findReadableBackups (songFile), (juce::Array<juce::File> { autosave, good, older }));

    // The project is found from its backup even though the project file itself is damaged at this
    // point. A project file is no backup and gives nothing.
    EXPECT_EQ (ProjectService::projectOfBackup (good), std::optional<juce::File> (songFile));
    EXPECT_EQ (ProjectService::projectOfBackup (songFile), std::nullopt);
    ASSERT_TRUE (projectService->openProject (good));
    EXPECT_TRUE (projectService->isReadOnly());
    EXPECT_TRUE (projectService->getReadOnlyReason().contains ("backup of the project \"Song\""))
        << projectService->getReadOnlyReason();
    const auto sources = nq::services::findClipSources (*projectService->getEdit());
    EXPECT_TRUE (sources.missing.isEmpty()) << sources.missing.joinIntoString ("\n");
    ASSERT_EQ (sources.found.size(), 1);
    // The clip refers to its audio relative to the project, so a backup must be resolved from the
    // project's folder and not from the one it lies in.
    EXPECT_EQ (sources.found[0].getParentDirectory(), songFile.getSiblingFile ("Audio")) << "not Backups/Audio";
    EXPECT_FALSE (ProjectLock::lockFileFor (good).exists()) << "nothing is written into the backups";
}
} // namespace
