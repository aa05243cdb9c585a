/*
 * Exercises ProjectService against a real engine context and real files in a scratch folder, from
 * creating and saving a project through backups, autosaves, recent projects, copies and templates
 * to refused content. Each test gets a fresh service from the fixture, usually makes a project
 * with createSong, alters the edit through change, and then checks both the service's answers and
 * what lies on disk. Failures come back as a Result, so the tests compare its error code and,
 * through messageOf, the exact text. Many tests depend on order: a change has to precede a save
 * for a backup to appear, and closing removes the autosave.
 */
#include "nq/test/EngineContextFixture.h"

#include "nq/engine/EngineContext.h"
#include "nq/engine/NqUIBehaviour.h"
#include "nq/services/project/ProjectService.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/core/ProjectManager.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/te/model/TrackUtilities.h"

#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using nq::core::ErrorCode;
using nq::services::ProjectService;

namespace
{
// Records what hasProject() answers at the moment of each call, not just that a call came. An
// opened project therefore leaves true and a closed one false, so replacing one project by another
// reads { false, true }.
struct CountingProjectListener : ProjectService::Listener
{
    // Keeps a reference to the service, so the listener has to be gone or unused before the
    // service is reset.
    explicit CountingProjectListener (ProjectService& s) : service (s) {}
    void projectChanged() override { seen.push_back (service.hasProject()); }
    ProjectService& service;
    std::vector<bool> seen;
};

// Makes one undoable change of the edit. Starting a transaction first gives each call its own undo
// step; without it, successive calls could merge into one. The value has to differ from the
// current one, since a ValueTree ignores setting an equal value and no step would arise.
void change (nq::te::Edit& edit, const juce::String& undoName, int value)
{
    edit.getUndoManager().beginNewTransaction (undoName);
    edit.state.setProperty ("nqTestValue", value, &edit.getUndoManager());
}

// Gives an empty string for a success, so a result can be streamed into an assertion without
// checking it first. error() is read only in the failed case.
juce::String messageOf (const nq::core::Result<void>& result)
{
    return result ? juce::String() : juce::String::fromUTF8 (result.error().message.c_str());
}
} // namespace

// Gives each test its own scratch folder and its own service on the fixture's engine context.
// SetUp uses the context without calling the base class first, so it relies on the context
// existing once the fixture is constructed.
class ProjectServiceTest : public nq::test::EngineContextFixture
{
protected:
    void SetUp() override
    {
        // The tests of the recent projects compare the whole list, so entries stored under this
        // key earlier must not leak into them. It is cleared before the service is built, in case
        // the service reads it on construction.
        context->getEngine().getPropertyStorage().removePropertyItem (nq::te::SettingID::recentProjects, "nqEdits");
        service = std::make_unique<ProjectService> (*context);
    }

    // Destroys the service while the context and the scratch folder are still there, so whatever
    // it does on its way out finds both.
    void TearDown() override { service.reset(); }

    // Creates a project and returns the path its edit file is expected at: "Song" gives
    // Song/Song.tracktionedit in the scratch folder. The path is worked out here, not asked of the
    // service. It uses EXPECT because ASSERT needs a function returning void, so after a failure
    // the caller goes on with a path that may not exist.
    juce::File createSong (const juce::String& name = "Song")
    {
        auto created = service->createProject (folder.get(), name);
        EXPECT_TRUE (created) << messageOf (created);
        return folder.get().getChildFile (name).getChildFile (name + ".tracktionedit");
    }

    // Declared before the service, so it is destroyed after it.
    nq::test::ScratchFolder folder;
    std::unique_ptr<ProjectService> service;
};

TEST_F (ProjectServiceTest, NewProjectIsSavedUnmodifiedWithoutTracksOrHistory)
{
    CountingProjectListener listener (*service);
    service->addListener (&listener);
    // Adding the same listener twice must count once: a second registration would make the list
    // below { true, true }.
    service->addListener (&listener);

    // The spaces around the name are part of it and reach the folder, the file and
    // getProjectName() untrimmed. Only a name that is nothing but spaces is refused, as the next
    // test shows.
    const auto editFile = createSong (" Song ");
    EXPECT_TRUE (editFile.existsAsFile());
    EXPECT_TRUE (editFile.getSiblingFile ("Audio").isDirectory());
    EXPECT_EQ (service->getProjectName(), " Song ");
    EXPECT_FALSE (service->isModified());
    EXPECT_FALSE (service->canUndo());
    EXPECT_TRUE (nq::te::getAudioTracks (*service->getEdit()).isEmpty());
    EXPECT_EQ (service->getEdit()->getTempDirectory (false), editFile.getSiblingFile ("Audio").getChildFile ("Cache"));
    EXPECT_EQ (context->getEngine().getUIBehaviour().getCurrentlyFocusedEdit(), service->getEdit());
    EXPECT_EQ (listener.seen, std::vector<bool> { true });

    service->closeProject();
    EXPECT_EQ (listener.seen, (std::vector<bool> { true, false }));
    // Closing with no project open is allowed and tells nobody, so the count stays at two.
    service->closeProject();
    EXPECT_EQ (listener.seen.size(), 2u);
    EXPECT_EQ (context->getEngine().getUIBehaviour().getCurrentlyFocusedEdit(), nullptr);
    service->removeListener (&listener);
}

TEST_F (ProjectServiceTest, NamesAreRefusedWhenEmptyTakenOrNoPlainFolderName)
{
    // create() makes an empty file, not a folder, so this shows that a plain file of that name
    // blocks a new project as well.
    folder.get().getChildFile ("Taken").create();
    const std::pair<juce::String, juce::String> cases[] {
        { "   ", "The project name must not be empty." },
        { "../x", "The project name must be a plain folder name." },
        { "a/b", "The project name must be a plain folder name." },
        { "/tmp/x", "The project name must be a plain folder name." },
        { ".", "The project name must be a plain folder name." },
        { "..", "The project name must be a plain folder name." },
        { "Taken", "A folder \"" + folder.get().getChildFile ("Taken").getFullPathName() + "\" already exists." },
    };

    // An open project and a usable template leave the name as the one thing that can be wrong in
    // the three calls below.
    const auto templateFile = createSong ("Base");
    for (const auto& [name, message] : cases)
    {
        // The list is built before the loop body runs, so all three calls have been made with a
        // name before the first result is checked. They must agree on code and text, which means a
        // new way of creating a project has to apply the same name rules.
        for (auto result : { service->createProject (folder.get(), name),
                             service->createProjectFromTemplate (folder.get(), name, templateFile),
                             service->saveProjectAs (folder.get(), name) })
        {
            ASSERT_FALSE (result) << name;
            EXPECT_EQ (result.error().code, ErrorCode::invalidRequest) << name;
            EXPECT_EQ (messageOf (result), message) << name;
        }
    }
    // "../x" would have landed beside the scratch folder, which is why the sibling is checked. The
    // refused saveProjectAs calls must not have switched the open project either.
    EXPECT_FALSE (folder.get().getSiblingFile ("x").exists());
    EXPECT_EQ (service->getEditFile(), templateFile);
}

TEST_F (ProjectServiceTest, SaveCloseAndReopenKeepTheChange)
{
    const auto editFile = createSong();
    change (*service->getEdit(), "Edit value", 7);
    EXPECT_TRUE (service->isModified());
    ASSERT_TRUE (service->saveProject());
    EXPECT_FALSE (service->isModified());
    // One save with a change leaves exactly one backup. Creating the project leaves none, or there
    // would be two here.
    EXPECT_EQ (ProjectService::getBackups (editFile).size(), 1);

    service->closeProject();
    // Saving with no project open is an error, not a silent success, unlike closing.
    EXPECT_FALSE (service->saveProject());
    ASSERT_TRUE (service->openProject (editFile));
    EXPECT_EQ ((int)service->getEdit()->state["nqTestValue"], 7);
    EXPECT_FALSE (service->isModified());
    // The undo history does not survive closing: the value 7 is loaded as the starting state and
    // cannot be undone.
    EXPECT_FALSE (service->canUndo());

    // A failed open must leave the current project in place, so the service may not let go of it
    // before it knows that the new file exists.
    const auto missing = service->openProject (editFile.getSiblingFile ("Nope.tracktionedit"));
    ASSERT_FALSE (missing);
    EXPECT_EQ (missing.error().code, ErrorCode::notFound);
    EXPECT_EQ (service->getEditFile(), editFile);
}

TEST_F (ProjectServiceTest, UnchangedSaveWritesWithoutBackupAndAFailedWriteIsAnError)
{
    const auto editFile = createSong();
    // Nothing has changed since creation, so the save succeeds but makes no backup. Repeated saves
    // therefore do not push older versions out of the limited set.
    ASSERT_TRUE (service->saveProject());
    EXPECT_TRUE (ProjectService::getBackups (editFile).isEmpty());

    // The edit can no longer be written; the old file is still there and the edit is unchanged.
    service->getEdit()->setEditFile (juce::File ("/proc/nq-no-such-folder/Song.tracktionedit"));
    // The edit is unmodified, yet the save has to fail: this proves that an unchanged save still
    // tries to write and is not skipped.
    const auto result = service->saveProject();
    ASSERT_FALSE (result);
    EXPECT_EQ (result.error().code, ErrorCode::fileAccess);
    // The message names the file the service knows the project by, while the reason in brackets
    // comes from the path just set on the edit.
    EXPECT_EQ (messageOf (result),
               "Could not save the project: " + editFile.getFullPathName() + " (the folder does not exist)");
}

TEST_F (ProjectServiceTest, UndoHistoryNamesStepsAndJumpsClamp)
{
    createSong();
    auto& edit = *service->getEdit();
    change (edit, "One", 1);
    // A transaction without a name is listed as "Change", so the history has no blank entry.
    change (edit, "", 2);
    change (edit, "Three", 3);
    ASSERT_TRUE (service->undo());

    auto history = service->getUndoHistory();
    // Undo steps are listed oldest first. With three changes and one undo, "One" and "Change" are
    // left to undo and "Three" to redo.
    EXPECT_EQ (history.undoSteps, (juce::StringArray { "One", "Change" }));
    EXPECT_EQ (history.redoSteps, (juce::StringArray { "Three" }));

    // Out of range steps are clamped to the ends of the history. -3 goes back before the first
    // change, where the property does not exist at all, and 99 goes forward to the last one, where
    // it is 3 and nothing is left to redo.
    service->jumpToUndoStep (-3);
    EXPECT_FALSE (edit.state.hasProperty ("nqTestValue"));
    service->jumpToUndoStep (99);
    EXPECT_EQ ((int)edit.state["nqTestValue"], 3);
    EXPECT_FALSE (service->canRedo());
}

TEST_F (ProjectServiceTest, AutosaveIsWrittenOnlyWithChangesAndRemovedBySaveAndClose)
{
    const auto editFile = createSong();
    const auto autosave = ProjectService::autosaveFileFor (editFile);
    EXPECT_EQ (autosave.getFileName(), "Song.autosave.tracktionedit");

    // With no changes, writing an autosave counts as success but leaves no file, so a caller must
    // not take success to mean that the file exists.
    ASSERT_TRUE (service->writeAutosave());
    EXPECT_FALSE (autosave.exists());

    change (*service->getEdit(), "Edit value", 3);
    ASSERT_TRUE (service->writeAutosave());
    EXPECT_TRUE (autosave.existsAsFile());
    // An autosave is no save: the project stays modified and no backup is made, so a later
    // saveProject() still has its work to do.
    EXPECT_TRUE (service->isModified());
    EXPECT_TRUE (ProjectService::getBackups (editFile).isEmpty());
    // Both files may have been written within the same moment, so the times are set by hand. Five
    // seconds newer is reported, while an equal time is not: the autosave has to be strictly newer
    // than the edit file.
    autosave.setLastModificationTime (editFile.getLastModificationTime() + juce::RelativeTime::seconds (5));
    EXPECT_EQ (ProjectService::findNewerAutosave (editFile), std::optional<juce::File> (autosave));
    autosave.setLastModificationTime (editFile.getLastModificationTime());
    EXPECT_FALSE (ProjectService::findNewerAutosave (editFile).has_value());

    ASSERT_TRUE (service->saveProject());
    EXPECT_FALSE (autosave.exists());

    change (*service->getEdit(), "Edit value", 4);
    ASSERT_TRUE (service->writeAutosave());
    // Closing drops the unsaved value 4 together with its autosave. An autosave found next to a
    // closed project thus did not come from a regular close.
    service->closeProject();
    EXPECT_FALSE (autosave.exists());
}

TEST_F (ProjectServiceTest, BackupsRotateToTheTenNewestAndSameSecondNamesGetANumber)
{
    const auto editFile = createSong();
    const auto backups = editFile.getSiblingFile ("Backups");
    backups.createDirectory();
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    // Ten backups, an hour old and one second apart, fill the set. The times are set explicitly
    // because files written in one loop could otherwise share a time and leave the oldest
    // undecided.
    for (int i = 0; i < 10; ++i)
    {
        auto file =
            backups.getChildFile ("Song 2020-01-01 00-00-" + juce::String (i).paddedLeft ('0', 2) + ".tracktionedit");
        file.replaceWithText ("<EDIT/>");
        file.setLastModificationTime (old + juce::RelativeTime::seconds (i));
    }
    ProjectService::autosaveFileFor (editFile).replaceWithText ("<EDIT/>");

    change (*service->getEdit(), "Edit value", 1);
    // The save adds an eleventh backup, so the oldest, 00-00-00, goes and 00-00-01 stays. The
    // placeholder autosave goes too, although writeAutosave did not write it.
    ASSERT_TRUE (service->saveProject());
    auto kept = ProjectService::getBackups (editFile);
    EXPECT_EQ (kept.size(), 10);
    EXPECT_FALSE (backups.getChildFile ("Song 2020-01-01 00-00-00.tracktionedit").exists());
    EXPECT_TRUE (backups.getChildFile ("Song 2020-01-01 00-00-01.tracktionedit").exists());
    EXPECT_FALSE (ProjectService::autosaveFileFor (editFile).exists());

    const auto first = ProjectService::makeBackupFile (editFile, "Autosave");
    // The file has to exist before the second call, since a name is only taken once there is a
    // file under it.
    first.create();
    const auto second = ProjectService::makeBackupFile (editFile, "Autosave");
    // The name carries the time to the second, and the clock may tick between the two calls. The
    // suffix is expected only if both fell into the same second: the second name without its "_2"
    // then equals the first.
    if (first.getFileNameWithoutExtension() ==
        second.getFileNameWithoutExtension().upToLastOccurrenceOf ("_", false, false))
    {
        EXPECT_TRUE (second.getFileName().endsWith ("_2.tracktionedit")) << second.getFileName();
    }
    EXPECT_TRUE (first.getFileName().startsWith ("Song Autosave "));
}

TEST_F (ProjectServiceTest, ArchivedAutosaveBecomesALabelledBackup)
{
    const auto editFile = createSong();
    // Closing has to come before the autosave is planted, because closing deletes it.
    service->closeProject();
    const auto autosave = ProjectService::autosaveFileFor (editFile);
    // No autosave has been written for this project, so its folder may not exist yet.
    autosave.getParentDirectory().createDirectory();
    ASSERT_TRUE (autosave.replaceWithText ("<EDIT/>"));
    ProjectService::archiveAutosave (editFile);
    EXPECT_FALSE (autosave.exists());
    const auto backups = ProjectService::getBackups (editFile);
    ASSERT_EQ (backups.size(), 1);
    EXPECT_TRUE (backups[0].getFileName().startsWith ("Song Autosave "));
}

TEST_F (ProjectServiceTest, RestoringABackupKeepsTheReplacedVersion)
{
    const auto editFile = createSong();
    change (*service->getEdit(), "Edit value", 1);
    ASSERT_TRUE (service->saveProject());
    change (*service->getEdit(), "Edit value", 2);
    ASSERT_TRUE (service->saveProject());

    // The edit file holds 2 by now, so the value 1 can only come from a backup. It is found by
    // content because the order and names of the backups do not tell which value they hold.
    juce::File backupWithOne;
    for (const auto& file : ProjectService::getBackups (editFile))
        if (file.loadFileAsString().contains ("nqTestValue=\"1\""))
            backupWithOne = file;
    ASSERT_TRUE (backupWithOne.existsAsFile());

    CountingProjectListener listener (*service);
    service->addListener (&listener);
    ASSERT_TRUE (service->restoreBackup (editFile, backupWithOne));
    service->removeListener (&listener);
    // Restoring the open project closes it and opens it again, so listeners hear both, and
    // pointers to the old edit must not be kept across the call.
    EXPECT_EQ (listener.seen, (std::vector<bool> { false, true }));
    EXPECT_EQ ((int)service->getEdit()->state["nqTestValue"], 1);

    // The version with 2 was replaced in the edit file and must turn up among the backups under
    // its own label, so a restore can itself be taken back.
    bool keptPrevious = false;
    for (const auto& file : ProjectService::getBackups (editFile))
        if (file.getFileName().startsWith ("Song vor Wiederherstellung "))
            keptPrevious = file.loadFileAsString().contains ("nqTestValue=\"2\"");
    EXPECT_TRUE (keptPrevious);

    // A backup that does not exist is refused with the project still open afterwards.
    const auto unreadable = service->restoreBackup (editFile, editFile.getSiblingFile ("missing.tracktionedit"));
    ASSERT_FALSE (unreadable);
    EXPECT_EQ (unreadable.error().code, ErrorCode::notFound);
    EXPECT_TRUE (service->hasProject());
}

TEST_F (ProjectServiceTest, RestoringTheOpenProjectsAutosaveDeletesIt)
{
    const auto editFile = createSong();
    change (*service->getEdit(), "Edit value", 5);
    ASSERT_TRUE (service->writeAutosave());
    const auto autosave = ProjectService::autosaveFileFor (editFile);

    // The autosave serves as the backup here. Its value 5 was not in the edit file before; once
    // restored it is the saved state, so the project is unmodified and the autosave has no further
    // use.
    ASSERT_TRUE (service->restoreBackup (editFile, autosave));
    EXPECT_FALSE (autosave.exists());
    EXPECT_EQ ((int)service->getEdit()->state["nqTestValue"], 5);
    EXPECT_FALSE (service->isModified());
}

TEST_F (ProjectServiceTest, RecentProjectsHoldTheTenNewestExistingFiles)
{
    juce::Array<juce::File> files;
    // Eleven projects for a list of ten: P10 is newest and comes first, P1 is last, and P0 has
    // dropped out.
    for (int i = 0; i < 11; ++i)
        files.add (createSong ("P" + juce::String (i)));

    auto recent = service->getRecentProjects();
    ASSERT_EQ (recent.size(), 10);
    EXPECT_EQ (recent.getFirst(), files[10]);
    EXPECT_EQ (recent.getLast(), files[1]);

    // Opening the entry already at the top must neither repeat it nor reorder the list.
    ASSERT_TRUE (service->openProject (files[10]));
    EXPECT_EQ (service->getRecentProjects(), recent);

    auto& storage = context->getEngine().getPropertyStorage();
    // The stored list is plain text with one path per line. Both kinds of line ending, blank lines
    // and a path that does not exist are mixed in, and just the two real files may come out, in
    // their stored order.
    storage.setPropertyItem (nq::te::SettingID::recentProjects, "nqEdits",
                             "\r\n" + files[3].getFullPathName() + "\r\n\r\n/no/such.tracktionedit\n" +
                                 files[4].getFullPathName());
    EXPECT_EQ (service->getRecentProjects(), (juce::Array<juce::File> { files[3], files[4] }));
}

TEST_F (ProjectServiceTest, RecentProjectsNameEachFileOnceHoweverItsPathIsSpelt)
{
    const auto editFile = createSong ("Song");
    const auto songFolder = editFile.getParentDirectory();
    const auto link = folder.get().getChildFile ("Link to song");
    // The object is the target and the argument is the link to create, here and in the calls
    // further down.
    ASSERT_TRUE (songFolder.createSymbolicLink (link, true));
    const auto throughLink = link.getChildFile (editFile.getFileName());
    const juce::File throughDots (songFolder.getFullPathName() + "/../" + songFolder.getFileName() + "/./" +
                                  editFile.getFileName());
    // The expected path is resolved by the standard library because the scratch folder may itself
    // lie behind a link, in which case editFile would not be the resolved spelling.
    const juce::File resolved (std::filesystem::canonical (editFile.getFullPathName().toStdString()).string());

    // createSong has already listed the file by its plain path. The link and the dotted path add
    // two more spellings, and one resolved entry must remain.
    ASSERT_TRUE (service->openProject (throughLink));
    service->addToRecentProjects (throughDots);
    EXPECT_EQ (service->getRecentProjects(), juce::Array<juce::File> { resolved }) << "one project, one entry";

    // a list written before the paths were resolved shows the project once too
    context->getEngine().getPropertyStorage().setPropertyItem (nq::te::SettingID::recentProjects, "nqEdits",
                                                               throughLink.getFullPathName() + "\n" +
                                                                   editFile.getFullPathName());
    EXPECT_EQ (service->getRecentProjects(), juce::Array<juce::File> { resolved });
}

TEST_F (ProjectServiceTest, SaveAsCopiesAudioRelinksSourcesAndDropsTheProjectId)
{
    const auto editFile = createSong();
    const auto audio = editFile.getSiblingFile ("Audio").getChildFile ("take.wav");
    audio.replaceWithText ("not really audio");
    const auto outside = folder.get().getChildFile ("outside.wav");
    outside.replaceWithText ("x");

    auto& edit = *service->getEdit();
    // Three kinds of reference: a relative one into the audio folder, an absolute one outside the
    // project, and a relative one whose file is gone.
    juce::ValueTree inside ("NQTESTREF"), external ("NQTESTREF"), missing ("NQTESTREF");
    inside.setProperty ("source", "Audio/take.wav", nullptr);
    external.setProperty ("source", outside.getFullPathName(), nullptr);
    missing.setProperty ("source", "Audio/gone.wav", nullptr);
    for (auto node : { inside, external, missing })
        edit.state.appendChild (node, &edit.getUndoManager());
    // Set without the undo manager, so it is no undo step. The value stands for an id that belongs
    // to the original project and must not be shared by the copy.
    edit.state.setProperty ("projectID", 1234, nullptr);

    ASSERT_TRUE (service->saveProjectAs (folder.get(), "Copy"));
    const auto copyFile = folder.get().getChildFile ("Copy").getChildFile ("Copy.tracktionedit");
    EXPECT_EQ (service->getEditFile(), copyFile);
    EXPECT_TRUE (copyFile.getSiblingFile ("Audio").getChildFile ("take.wav").existsAsFile());

    // Save as leaves the service on the new project, so the edit is fetched again and the earlier
    // reference is no longer used.
    auto& copy = *service->getEdit();
    EXPECT_FALSE (copyFile.loadFileAsString().contains ("projectID"));
    // The file holds no id at all, but the open edit may have been given a new one, so this rules
    // out just the old value.
    EXPECT_NE (copy.state["projectID"].toString(), "1234");
    juce::StringArray sources;
    for (auto child : copy.state)
        if (child.hasType ("NQTESTREF"))
            sources.add (child["source"].toString());
    // The relative path stays relative and so now means the copied file, the outside path stays
    // absolute, and the missing file's reference is kept as it was rather than dropped.
    EXPECT_EQ (sources, (juce::StringArray { "Audio/take.wav", outside.getFullPathName(), "Audio/gone.wav" }));
}

TEST_F (ProjectServiceTest, SaveAsCopiesTheAudioInStepsFollowsNoLinkToAFileOrFolderOutOfTheFolderAndCanBeStopped)
{
    const auto editFile = createSong();
    const auto audio = editFile.getSiblingFile ("Audio");
    // larger than one step of the copy, so it takes several
    juce::MemoryBlock take (20 << 20);
    // The pattern repeats every 251 bytes, which is no divisor of a power of two. Blocks of such a
    // size that were swapped or repeated by the copy would therefore not match: byte 0 is 0, while
    // byte 1024 is 1024 * 7 % 251 = 140.
    for (size_t i = 0; i < take.getSize(); ++i)
        take[i] = (char)(i * 7 % 251);
    ASSERT_TRUE (audio.getChildFile ("take.wav").replaceWithData (take.getData(), take.getSize()));
    ASSERT_TRUE (audio.getChildFile ("cache/peaks.dat").create() &&
                 audio.getChildFile ("cache/peaks.dat").replaceWithText ("peaks"));
    const auto outside = folder.get().getChildFile ("private.txt");
    ASSERT_TRUE (outside.replaceWithText ("not the project's"));
    ASSERT_TRUE (audio.getChildFile ("take.wav").createSymbolicLink (audio.getChildFile ("alias.wav"), false));
    ASSERT_TRUE (outside.createSymbolicLink (audio.getChildFile ("elsewhere.txt"), false));
    // links to folders: one out of the project, one to a folder of the audio folder itself
    const auto outsideFolder = folder.get().getChildFile ("Private");
    ASSERT_TRUE (outsideFolder.getChildFile ("secret.wav").create() &&
                 outsideFolder.getChildFile ("secret.wav").replaceWithText ("not the project's"));
    ASSERT_TRUE (outsideFolder.createSymbolicLink (audio.getChildFile ("elsewhere"), false));
    ASSERT_TRUE (audio.getChildFile ("takes/one.wav").create() &&
                 audio.getChildFile ("takes/one.wav").replaceWithText ("take one"));
    ASSERT_TRUE (audio.getChildFile ("takes").createSymbolicLink (audio.getChildFile ("takes-alias"), false));
    // a pipe in the folder, and a link to it, would block a copy that opened them
    ASSERT_EQ (::mkfifo (audio.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (audio.getChildFile ("pipe").createSymbolicLink (audio.getChildFile ("to-pipe"), false));

    // The engine hands out the base type, and the call that cancels a task belongs to the derived
    // class.
    auto* ui = dynamic_cast<nq::engine::NqUIBehaviour*> (&context->getEngine().getUIBehaviour());
    ASSERT_NE (ui, nullptr);
    // Stops the next task after one step, which needs a copy of several steps; a small take.wav
    // could be finished before the stop is noticed. It holds for one task, as the save below runs
    // to its end without a reset.
    ui->cancelNextTaskAfterSteps (1);
    const auto stopped = service->saveProjectAs (folder.get(), "Stopped");
    ASSERT_FALSE (stopped);
    EXPECT_EQ (stopped.error().code, nq::core::ErrorCode::cancelled);
    EXPECT_EQ (messageOf (stopped), "Save as cancelled.");
    EXPECT_FALSE (folder.get().getChildFile ("Stopped").exists()) << "a stopped copy leaves nothing behind";
    EXPECT_EQ (service->getEditFile(), editFile) << "the project stays open";

    ASSERT_TRUE (service->saveProjectAs (folder.get(), "Copy"));
    const auto copied = folder.get().getChildFile ("Copy/Audio");
    juce::MemoryBlock read;
    ASSERT_TRUE (copied.getChildFile ("take.wav").loadFileAsData (read));
    EXPECT_TRUE (read == take);
    EXPECT_EQ (copied.getChildFile ("cache/peaks.dat").loadFileAsString(), "peaks");
    // a link to the project's own file becomes that file; a link out of the folder stays a link
    EXPECT_FALSE (copied.getChildFile ("alias.wav").isSymbolicLink());
    // The link's content is copied in full, so the copy does not depend on the old project for it.
    EXPECT_EQ (copied.getChildFile ("alias.wav").getSize(), (juce::int64)take.getSize());
    EXPECT_TRUE (copied.getChildFile ("elsewhere.txt").isSymbolicLink());
    EXPECT_EQ (copied.getChildFile ("elsewhere.txt").getLinkedTarget(), outside);
    EXPECT_FALSE (copied.getChildFile ("pipe").exists()) << "no pipe is opened nor copied";
    // a link to a folder outside stays a link (nothing behind it is read); one to a folder of the
    // project's own points to that folder in the copy, not back into the old project
    EXPECT_TRUE (copied.getChildFile ("elsewhere").isSymbolicLink());
    EXPECT_EQ (copied.getChildFile ("elsewhere").getLinkedTarget(), outsideFolder);
    EXPECT_EQ (copied.getChildFile ("takes/one.wav").loadFileAsString(), "take one");
    EXPECT_TRUE (copied.getChildFile ("takes-alias").isSymbolicLink());
    EXPECT_EQ (copied.getChildFile ("takes-alias").getLinkedTarget(), copied.getChildFile ("takes"));
    EXPECT_EQ (copied.getChildFile ("takes-alias/one.wav").loadFileAsString(), "take one");
}

TEST_F (ProjectServiceTest, TemplatesHaveNoAudioClipsAndNoProjectId)
{
    createSong();
    auto& edit = *service->getEdit();
    edit.ensureNumberOfAudioTracks (1);
    auto* track = nq::te::getAudioTracks (edit).getFirst();
    ASSERT_NE (track, nullptr);
    track->insertWaveClip ("clip", {}, { { 0.0, 2.0 }, 0.0 }, false);
    edit.state.setProperty ("projectID", 99, nullptr);
    // Makes sure the clip really is in the edit; otherwise its absence from the template would
    // prove nothing.
    ASSERT_TRUE (edit.state.toXmlString().contains ("AUDIOCLIP"));

    const auto templateFile = folder.get().getChildFile ("Vorlagen").getChildFile ("Band.tracktionedit");
    // The folder for the template does not exist yet, so writing has to create it.
    ASSERT_TRUE (service->writeTemplate (templateFile));
    const auto text = templateFile.loadFileAsString();
    EXPECT_FALSE (text.contains ("AUDIOCLIP"));
    EXPECT_FALSE (text.contains ("projectID"));
    // The track itself must survive with its clips removed, and the project made from the template
    // starts with that one track.
    EXPECT_TRUE (text.contains ("<TRACK"));

    ASSERT_TRUE (service->createProjectFromTemplate (folder.get(), "FromTemplate", templateFile));
    EXPECT_EQ (nq::te::getAudioTracks (*service->getEdit()).size(), 1);
    EXPECT_TRUE (service->getProjectFolder().getChildFile ("Audio").isDirectory());

    service->closeProject();
    const auto noProject = service->writeTemplate (templateFile);
    ASSERT_FALSE (noProject);
    EXPECT_EQ (messageOf (noProject), "No project is open.");
}

TEST_F (ProjectServiceTest, OpenProjectsAreRegisteredWithTheEngineProjectManager)
{
    const auto editFile = createSong();
    auto& manager = context->getEngine().getProjectManager();
    // The engine's manager finds a project by its folder, while the items in it are found by file.
    auto entry = manager.getProject (editFile.getParentDirectory());
    ASSERT_NE (entry, nullptr);
    EXPECT_NE (entry->getProjectID(), 0);

    auto editItem = entry->getItemForFile (editFile);
    ASSERT_NE (editItem, nullptr);
    EXPECT_EQ (editItem->getType(), "edit");
    EXPECT_EQ (editItem->getCategory(), nq::te::ProjectItem::Category::edit);
    EXPECT_EQ (service->getEdit()->getProjectItemID(), editItem->getID());
    // Linking the edit to its project item must not count as a change, or each project would ask
    // to be saved right after opening.
    EXPECT_FALSE (service->isModified());

    const auto audio = editFile.getSiblingFile ("Audio").getChildFile ("take.wav");
    // Registering a file that is not on disk adds no item and raises no error, so a file has to be
    // written before it is registered.
    service->registerProjectFile (audio);
    EXPECT_EQ (entry->getItemForFile (audio), nullptr);
    audio.replaceWithText ("x");
    service->registerProjectFile (audio);
    auto audioItem = entry->getItemForFile (audio);
    ASSERT_NE (audioItem, nullptr);
    EXPECT_EQ (audioItem->getType(), "wave");
    EXPECT_EQ (audioItem->getName(), "take");
    EXPECT_EQ (audioItem->getCategory(), nq::te::ProjectItem::Category::imported);
}

// The service has to cope with its listener list shrinking while it walks it, including the
// removal of the listener being called.
TEST_F (ProjectServiceTest, AListenerMayRemoveAnotherWhileBeingTold)
{
    CountingProjectListener second (*service);
    struct Remover : ProjectService::Listener
    {
        ProjectService* service = nullptr;
        ProjectService::Listener* other = nullptr;
        int calls = 0;
        void projectChanged() override
        {
            ++calls;
            service->removeListener (other);
            service->removeListener (this);
        }
    } remover;
    remover.service = service.get();
    remover.other = &second;

    // The order matters: remover has to be told first, while second is still waiting for its turn.
    // second was registered when the notification began and must still not be called once removed.
    service->addListener (&remover);
    service->addListener (&second);
    createSong();
    service->closeProject();
    // remover also removed itself, so closing the project reaches nobody and the count stays at
    // one.
    EXPECT_EQ (remover.calls, 1);
    EXPECT_TRUE (second.seen.empty());
}

TEST_F (ProjectServiceTest, MissingTemplateAndMissingAudioFolderAreHandled)
{
    const auto missing =
        service->createProjectFromTemplate (folder.get(), "New", folder.get().getChildFile ("none.tracktionedit"));
    ASSERT_FALSE (missing);
    EXPECT_EQ (missing.error().code, ErrorCode::notFound);
    // The template is checked before anything is left on disk, so the name "New" stays free for
    // another try.
    EXPECT_FALSE (folder.get().getChildFile ("New").exists());

    const auto editFile = createSong();
    // A project without its audio folder can still be copied, and the copy gets an empty one.
    editFile.getSiblingFile ("Audio").deleteRecursively();
    ASSERT_TRUE (service->saveProjectAs (folder.get(), "Copy"));
    const auto audio = folder.get().getChildFile ("Copy/Audio");
    EXPECT_TRUE (audio.isDirectory());
    EXPECT_EQ (audio.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (ProjectServiceTest, OpeningAFileWithoutPlayInStopLeavesNoChangeAndNoUndoStep)
{
    auto state = nq::te::Edit::createEmptyState();
    // Stands for a file in which this property was not written. Opening it must turn
    // playInStopEnabled on without marking the project modified or leaving a step that the user
    // could undo.
    state.removeProperty ("endToEnd", nullptr);
    const auto editFile = folder.get().getChildFile ("Old/Old.tracktionedit");
    editFile.getParentDirectory().createDirectory();
    ASSERT_TRUE (editFile.replaceWithText (state.toXmlString()));

    ASSERT_TRUE (service->openProject (editFile));
    EXPECT_TRUE (service->getEdit()->playInStopEnabled.get());
    EXPECT_FALSE (service->isModified());
    EXPECT_FALSE (service->canUndo());
    EXPECT_TRUE (service->getUndoHistory().undoSteps.isEmpty());
}

TEST_F (ProjectServiceTest, AProjectHoldingMoreThanTheProgramCanPlayIsRefusedAndNothingIsLost)
{
    const auto song = createSong();
    // Kept to compare identity: after a refused open the service must still hold this very edit,
    // not one reloaded from the same file.
    auto* open = service->getEdit();
    const auto editFile = folder.get().getChildFile ("Huge/Huge.tracktionedit");
    ASSERT_TRUE (editFile.getParentDirectory().createDirectory());

    /** An edit file of `count` elements of one tag, each under a track or the edit itself. */
    const auto editWith = [] (const char* tag, int count, bool insideOneTrack)
    {
        auto xml = nq::te::Edit::createEmptyState().createXml();
        auto* parent = xml.get();
        if (insideOneTrack)
        {
            parent = xml->createNewChildElement ("TRACK");
            // Far above the ids given out below, which end at 1000 + 100000 = 101000, so the
            // track's id does not collide with them.
            parent->setAttribute ("id", 5000001);
        }
        for (int i = 0; i < count; ++i)
        {
            auto* element = parent->createNewChildElement (tag);
            element->setAttribute ("id", 1000 + i);
            if (juce::String (tag) == "AUDIOCLIP")
            {
                // Clips of length 1 start every 2, so clip 0 covers 0 to 1 and clip 1 covers 2 to
                // 3, and none overlap.
                element->setAttribute ("start", i * 2.0);
                element->setAttribute ("length", 1.0);
            }
            else if (juce::String (tag) == "PLUGIN")
                element->setAttribute ("type", "volume");
        }
        return xml->toString();
    };
    // Each kind is tried one above its bound, and tracks also far beyond it. The bounds differ by
    // kind, so each text is built to exceed just the one named in its message.
    const struct
    {
        const char* what;
        juce::String text;
        const char* message;
    } cases[] {
        { "100,000 tracks", editWith ("TRACK", 100000, false),
          "The project holds more tracks than the program can play (at most 1000)" },
        { "1,001 tracks", editWith ("TRACK", 1001, false),
          "The project holds more tracks than the program can play (at most 1000)" },
        { "5,001 plug-ins on one track", editWith ("PLUGIN", 5001, true),
          "The project holds more plug-ins than the program can play (at most 5000)" },
        { "100,001 clips on one track", editWith ("AUDIOCLIP", 100001, true),
          "The project holds more clips than the program can play (at most 100000)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (editFile.replaceWithText (c.text));
        // Read back before opening, to show that a refusal leaves the file as it was.
        const auto before = editFile.loadFileAsString();

        const auto opened = service->openProject (editFile);
        ASSERT_FALSE (opened);
        EXPECT_EQ (opened.error().code, ErrorCode::unsupportedContent);
        EXPECT_EQ (messageOf (opened), juce::String (c.message) + ": " + editFile.getFullPathName());
        EXPECT_EQ (service->getEdit(), open);
        EXPECT_EQ (service->getEditFile(), song);
        EXPECT_EQ (editFile.loadFileAsString(), before);
    }

    // Exactly 1000 tracks must open, so the bound is inclusive. This open succeeds and replaces
    // the song, so the pointer kept above must not be used from here on.
    ASSERT_TRUE (editFile.replaceWithText (editWith ("TRACK", 1000, false)));
    const auto atTheBound = service->openProject (editFile);
    ASSERT_TRUE (atTheBound) << messageOf (atTheBound);
    EXPECT_EQ (nq::te::getAudioTracks (*service->getEdit()).size(), 1000);
}
