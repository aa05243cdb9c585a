#pragma once

#include "nq/core/Error.h"
#include "nq/services/ServiceListeners.h"
#include "nq/services/project/ProjectLock.h"

#include "nq/te/core/ProjectManager.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>
#include <vector>

namespace nq::engine
{
class EngineContext;
}

namespace nq::te
{
class Edit;
class Project;
} // namespace nq::te

namespace nq::services
{
/** The names of the undo history, for display. */
struct UndoHistory
{
    juce::StringArray undoSteps; // oldest first
    juce::StringArray redoSteps; // the next one first
};

/** The root of the services: owns the one open project (an edit saved as
    "<name>/<name>.tracktionedit" with the folders "Audio" and "Backups"), creates, opens,
    saves, copies, backs up and closes it, and tells its listeners whenever the open project
    changes. Every other service reaches the edit and its undo manager through it.
    Message thread only. */
/** Something the open project uses that is not there: the project opens and plays the rest,
    this stays silent until it is back. */
struct MissingContent
{
    bool isPlugin = false;
    juce::String trackName;
    juce::String name; // the plug-in's name, or the audio file's name
    juce::File expectedFile; // where the project looks for the audio file; none for a plug-in
    juce::String reason; // why it did not load, when that is known
};

class ProjectService
{
public:
    /** Told after every change of the open project (also when it closes). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void projectChanged() = 0;
    };

    explicit ProjectService (engine::EngineContext& engineContext);
    ~ProjectService();

    ProjectService (const ProjectService&) = delete;
    ProjectService& operator= (const ProjectService&) = delete;

    bool hasProject() const noexcept { return edit != nullptr; }
    /** The audio files and plug-ins of the open project that are missing or unreadable, in track
        order; empty without a project. Message thread. */
    std::vector<MissingContent> findMissingContent() const;
    /** An edit is open and has changes that are not saved. */
    bool isModified() const;
    te::Edit* getEdit() noexcept { return edit.get(); }
    const te::Edit* getEdit() const noexcept { return edit.get(); }
    juce::File getEditFile() const { return editFile; }
    juce::String getProjectName() const { return editFile.getFileNameWithoutExtension(); }
    juce::File getProjectFolder() const { return editFile.getParentDirectory(); }
    engine::EngineContext& getEngineContext() noexcept { return engineContext; }

    /** A new, empty project in the folder parent/name, saved at once. */
    core::Result<void> createProject (const juce::File& parentFolder, const juce::String& name);
    /** A new project in parent/name whose edit is a copy of the template, then opened. */
    core::Result<void> createProjectFromTemplate (const juce::File& parentFolder, const juce::String& name,
                                                  const juce::File& templateFile);
    /** Whether the file can be opened as a project, asked before the open one is closed: the
        error names the path and the reason. Reads the file and changes nothing. */
    static core::Result<void> checkProjectFile (const juce::File& editFile);
    /** The bytes of a project file, read once and checked as checkProjectFile checks them. */
    static core::Result<std::string> readProjectBytes (const juce::File& editFile);
    /** What opening does when the project's lock file cannot be written (a full disk, a read-only
        folder): unlocked, another instance could open the project for writing too. */
    enum class LockFailure
    {
        refuse, // fails with code notAvailable, naming the lock file and why
        openUnlocked
    };
    /** Opens the edit file; the open project is closed without saving first. A project that
        another running instance holds is refused (it may be opened read-only); a project's
        backup opens read-only and plays the project's audio. */
    core::Result<void> openProject (const juce::File& editFile, LockFailure whenLockFails = LockFailure::refuse);
    /** Reads and checks the project file for `openProject`, on any thread: a large project is read
        on a worker while the window stays alive. The file is read once. Changes nothing. */
    struct ReadProjectFile
    {
        /** checkProjectFile's answer: whether the file is a project at all. */
        core::Result<void> check;
        /** When it is: the edit's state, or why the program does not take it. */
        core::Result<juce::ValueTree> state;
    };
    static ReadProjectFile readProjectFile (const juce::File& editFile);
    /** openProject with the state that readProjectFile gave for the same file: the edit is built
        on it without reading the file again. Message thread. */
    core::Result<void> openProject (const juce::File& editFile, const juce::ValueTree& readState,
                                    LockFailure whenLockFails = LockFailure::refuse);
    /** Opens the edit file without taking its lock: saving is refused, Save As works, and
        nothing is written into its folder (no autosave, no lock). */
    core::Result<void> openProjectReadOnly (const juce::File& editFile);

    /** What saving does when the edit file was changed on disk by someone else since it was
        opened or last saved. */
    enum class ChangedOnDisk
    {
        refuse,
        overwrite
    };
    /** Saves the edit; a changed edit's previous file goes into "Backups" first. Refused while
        read-only, when the project folder is gone, and (unless told to overwrite) when the edit
        file was changed on disk by someone else. */
    core::Result<void> saveProject (ChangedOnDisk whenChanged = ChangedOnDisk::refuse);
    /** Copies the project with its audio into parent/name and opens the copy. */
    core::Result<void> saveProjectAs (const juce::File& parentFolder, const juce::String& name);
    /** Closes without saving or asking; deletes the autosave file. */
    void closeProject();
    /** Writes the edit as a template: no project id, no audio clips. */
    core::Result<void> writeTemplate (const juce::File& templateFile);
    /** Adds a file just placed in the project folder to the engine's project entry. */
    void registerProjectFile (const juce::File& file);

    //==============================================================================
    // Sharing a project with other instances and programs (ProjectAccess.cpp).

    /** The running instance other than this one that holds the edit file's lock, if any. */
    std::optional<LockHolder> findLockHolder (const juce::File& editFile) const;
    /** Whether the open project may not be saved in place, and why (a translated text). */
    bool isReadOnly() const noexcept { return readOnlyReason.isNotEmpty(); }
    const juce::String& getReadOnlyReason() const noexcept { return readOnlyReason; }
    /** The edit file's content differs from what was opened or last saved here. Reads the file
        only when its size or time changed. */
    bool isChangedOnDisk() const;
    /** Fails, naming the folder, when the open project's folder was moved or deleted. */
    core::Result<void> checkProjectFolder() const;
    /** The clips' audio the last Save As could not copy, with the reason for each. */
    const juce::StringArray& getAudioNotCopied() const noexcept { return audioNotCopied; }
    /** The edit file of the project whose "Backups" folder holds the file, if it is one. */
    static std::optional<juce::File> projectOfBackup (const juce::File& file);
    /** The project's autosave file and backups that can be opened, newest first. */
    static juce::Array<juce::File> findReadableBackups (const juce::File& editFile);
    /** Who this instance is to project locks, and how it tells a live holder (tests stand in
        for a second instance with these). */
    void setLockIdentity (LockIdentity identity, ProjectLock::LivenessCheck isRunning = ProjectLock::isRunningHere);

    /** Opens a named undo transaction; the name takes effect with the first change. */
    void beginUndoStep (const juce::String& name);
    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;
    /** Undoes or redoes until `stepIndex` transactions are applied (clamped). */
    void jumpToUndoStep (int stepIndex);
    UndoHistory getUndoHistory() const;

    /** Adding twice keeps one entry; listeners may remove themselves during the callback. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    // Backups, the autosave file and the recent projects.

    /** Backups kept in "Backups" besides the autosave file. */
    static constexpr int backupsKept = 10;
    /** Most recent projects remembered. */
    static constexpr int recentProjectsKept = 10;

    /** The backups of the edit file that read back as projects, newest first (the autosave file is none). */
    static juce::Array<juce::File> getBackups (const juce::File& editFile);
    /** The autosave file when it is newer than the edit file. */
    static std::optional<juce::File> findNewerAutosave (const juce::File& editFile);
    /** Keeps the autosave file as a backup labelled "Autosave" and prunes the backups. */
    static void archiveAutosave (const juce::File& editFile);
    /** "<project>.autosave.tracktionedit" in the project's "Backups" folder. */
    static juce::File autosaveFileFor (const juce::File& editFile);
    /** A free backup file name for now, with an optional label ("Autosave", "vor Wiederherstellung"). */
    static juce::File makeBackupFile (const juce::File& editFile, const juce::String& label);
    /** Removes what a killed save, autosave, copy or export left in the project's folder, "Backups" and
        "Audio": temporaries of writers no longer running and the framework's "…_temp….tracktionedit". */
    static void removeLeftovers (const juce::File& editFile);
    /** Deletes every backup after the tenth newest, readable or not. */
    static void pruneBackups (const juce::File& editFile);
    /** Copies the edit file into a new backup with the label and checks that the copy reads back as a
        project; a failure removes the copy and is failureText ("{path}" = the backup) with the reason. */
    static core::Result<void> writeBackup (const juce::File& editFile, const juce::String& label,
                                           const char* failureText);

    /** Writes the edit file's content from the backup (keeping the replaced version) and opens it. */
    core::Result<void> restoreBackup (const juce::File& editFile, const juce::File& backupFile);
    /** Writes the unsaved state to the autosave file; does nothing without changes. */
    core::Result<void> writeAutosave();

    /** The recently opened edit files that still exist, newest first. */
    juce::Array<juce::File> getRecentProjects() const;
    void addToRecentProjects (const juce::File& editFile);

private:
    /** How an edit is taken over: its lock, or why it is read-only. */
    struct Access
    {
        ProjectLock lock;
        juce::String readOnlyReason;
    };

    core::Result<void> openEditFile (const juce::File& fileToOpen, bool readOnly, const juce::ValueTree& readState = {},
                                     LockFailure whenLockFails = LockFailure::refuse);
    /** The lock or read-only reason for an edit about to be opened; fails when it is in use or
        (unless told to open unlocked) when the lock cannot be written. */
    core::Result<Access> accessFor (const juce::File& fileToOpen, bool readOnly, LockFailure whenLockFails);
    void rememberFileOnDisk();
    void copyClipSourcesOutsideAudio (const juce::File& oldFolder, const juce::File& newFolder);
    void setEdit (std::unique_ptr<te::Edit> newEdit, const juce::File& newEditFile, Access access = {});
    void attachProject (te::Edit& openedEdit, const juce::File& openedEditFile);
    void notifyProjectChanged();

    engine::EngineContext& engineContext;
    std::unique_ptr<te::Edit> edit;
    juce::ReferenceCountedObjectPtr<te::Project> projectEntry;
    juce::File editFile;
    ProjectLock lock;
    juce::String readOnlyReason;
    LockIdentity lockIdentity = LockIdentity::thisProcess();
    ProjectLock::LivenessCheck isRunning = ProjectLock::isRunningHere;
    /** The edit file as opened or last saved here. */
    struct FileOnDisk
    {
        juce::int64 size = -1;
        juce::Time modified;
        juce::String hash;
    } fileOnDisk;
    juce::StringArray audioNotCopied;
    ServiceListeners<Listener> listeners { &Listener::projectChanged };
};

/** Refuses names that are empty after trimming, or that are no plain folder name ('/', NUL, "." or "..").
    Other names are used exactly as typed. */
core::Result<void> checkProjectName (const juce::String& name);
} // namespace nq::services
