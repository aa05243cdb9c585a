// Creating, opening, saving and copying projects: the operations of the project service that
// write or read whole project folders.
#include "nq/services/project/ProjectService.h"

#include "nq/engine/NqUIBehaviour.h"
#include "nq/services/project/AudioFolderCopy.h"
#include "nq/services/project/ClipSources.h"

#include "nq/services/mixing/BakeLock.h"
#include "nq/services/project/EditState.h"
#include "nq/services/ServiceError.h"

#include "nq/engine/EngineContext.h"
#include "nq/files/FileWrite.h"
#include "nq/te/model/MissingItems.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/EditFileOperations.h"
#include "nq/te/model/SourceFileReference.h"
#include "nq/te/model/TrackUtilities.h"

namespace nq::services
{
namespace
{
// Must agree with the "*.tracktionedit" pattern by which projectOfBackup finds a project's file.
const juce::String editFileSuffix { ".tracktionedit" };

// Points every `source` that names an existing file inside the old project folder at the
// same place in the new one (relative to it), so the copy plays its own audio files.
void relinkSources (juce::ValueTree node, const te::Edit& edit, const juce::File& oldFolder,
                    const juce::File& newFolder)
{
    static const juce::Identifier source { "source" };

    if (node.hasProperty (source))
    {
        // The text is still the one written for the old folder, so it is resolved through the old
        // edit. A file that is not found keeps its text unchanged.
        const auto file = te::SourceFileReference::findFileFromString (edit, node[source].toString());
        if (file.existsAsFile())
        {
            // With the old folder /p/Song and the new one /p/New, /p/Song/Audio/a.wav maps to
            // /p/New/Audio/a.wav and is stored as "Audio/a.wav". A file outside, such as
            // /lib/k.wav, stays where it is and is stored with its full path.
            const auto mapped =
                file.isAChildOf (oldFolder) ? newFolder.getChildFile (file.getRelativePathFrom (oldFolder)) : file;
            node.setProperty (source,
                              mapped.isAChildOf (newFolder) ? mapped.getRelativePathFrom (newFolder)
                                                            : mapped.getFullPathName(),
                              nullptr);
        }
    }

    for (auto child : node)
        relinkSources (child, edit, oldFolder, newFolder);
}

// The node is passed by value, but a ValueTree is a handle to shared data, so the caller's tree
// loses its clips. Pass a copy of the edit's state, never the live one.
void removeAudioClips (juce::ValueTree node)
{
    // Runs backwards, because removing a child shifts the ones after it. A removed clip takes its
    // whole subtree along; other nodes are searched in turn.
    for (int i = node.getNumChildren(); --i >= 0;)
    {
        auto child = node.getChild (i);
        if (child.hasType ("AUDIOCLIP"))
            node.removeChild (i, nullptr);
        else
            removeAudioClips (child);
    }
}

core::Result<void> writeCopy (const juce::ValueTree& copy, const juce::File& target)
{
    return te::writeStateToFileAtomically (copy, target);
}
} // namespace

// Makes the folders, takes the lock, builds an empty edit in memory and lets saveProject write the
// file for the first time.
core::Result<void> ProjectService::createProject (const juce::File& parentFolder, const juce::String& name)
{
    if (auto checked = checkProjectName (name); !checked)
        return checked;

    const auto folder = parentFolder.getChildFile (name);
    // exists() is also true for a plain file of that name, which would block the folder just as
    // well.
    if (folder.exists())
        return serviceError (core::ErrorCode::invalidRequest, "A folder \"{path}\" already exists.",
                             { { "path", folder.getFullPathName() } });

    if (auto made = files::createFolder (folder.getChildFile ("Audio")); !made)
        return serviceError (core::ErrorCode::fileAccess, "Could not create the project folder: {path}",
                             { { "path", folder.getFullPathName() } }, made.error());

    const auto newEditFile = folder.getChildFile (name + editFileSuffix);
    // No other instance knows a project not yet written; a disk too full for the lock fails the save below.
    auto access = accessFor (newEditFile, false, LockFailure::openUnlocked);
    if (!access)
        return std::unexpected (access.error());
    auto newEdit = te::createEmptyEdit (engineContext.getEngine(), newEditFile);
    // A new project starts without the audio tracks the empty edit brings along. The undo history
    // is cleared after that, so the user's first undo cannot bring them back.
    for (auto* track : te::getAudioTracks (*newEdit))
        newEdit->deleteTrack (track);
    newEdit->getUndoManager().clearUndoHistory();

    // Must come before saveProject, which works on the service's open edit and file. As no project
    // file exists yet, that save finds nothing changed on disk and makes no backup.
    setEdit (std::move (newEdit), newEditFile, std::move (*access));
    return saveProject();
}

core::Result<void> ProjectService::createProjectFromTemplate (const juce::File& parentFolder, const juce::String& name,
                                                              const juce::File& templateFile)
{
    // Tested before the folder is made, so a missing template leaves nothing behind on disk.
    if (!templateFile.existsAsFile())
        return serviceError (core::ErrorCode::notFound, "Template not found: {path}",
                             { { "path", templateFile.getFullPathName() } });

    if (auto checked = checkProjectName (name); !checked)
        return checked;

    const auto folder = parentFolder.getChildFile (name);
    if (folder.exists())
        return serviceError (core::ErrorCode::invalidRequest, "A folder \"{path}\" already exists.",
                             { { "path", folder.getFullPathName() } });

    const auto newEditFile = folder.getChildFile (name + editFileSuffix);
    // `copied` holds the first failure of the two steps: the template is copied only when the
    // folder was made, and one branch cleans up after either.
    auto copied = files::createFolder (folder.getChildFile ("Audio"));
    if (copied)
        copied = files::copyFile (templateFile, newEditFile);
    if (!copied)
    {
        folder.deleteRecursively (false); // the folder was made here and holds nothing of the user's
        return serviceError (core::ErrorCode::fileAccess, "Could not create the project: {path}",
                             { { "path", folder.getFullPathName() } }, copied.error());
    }

    return openProject (newEditFile);
}

core::Result<void> ProjectService::openProject (const juce::File& fileToOpen, LockFailure whenLockFails)
{
    return openEditFile (fileToOpen, false, {}, whenLockFails);
}

// For a caller that has read the state already: a valid `readState` spares checking and parsing
// the file a second time, an invalid one makes openEditFile read it.
core::Result<void> ProjectService::openProject (const juce::File& editFile, const juce::ValueTree& readState,
                                                LockFailure whenLockFails)
{
    return openEditFile (editFile, false, readState, whenLockFails);
}

// Everything that can be refused comes before setEdit, so a failed open leaves the current project
// open. The order is check, load, access, and only then the switch.
core::Result<void> ProjectService::openEditFile (const juce::File& fileToOpen, bool readOnly,
                                                 const juce::ValueTree& readState, LockFailure whenLockFails)
{
    if (!readState.isValid())
        if (auto checked = checkProjectFile (fileToOpen); !checked)
            return checked;
    removeLeftovers (fileToOpen);

    // The open project stays when the file is refused; the file itself is only read.
    auto loaded = readState.isValid() ? core::Result<std::unique_ptr<te::Edit>> (std::make_unique<te::Edit> (
                                            engineContext.getEngine(), readState, te::Edit::forEditing, fileToOpen))
                                      : te::readEditFile (engineContext.getEngine(), fileToOpen, te::Edit::forEditing);
    if (!loaded)
    {
        juce::Logger::writeToLog (juce::String::fromUTF8 (loaded.error().message.c_str()));
        // Content the program does not take (more tracks than it can play, damage) says why.
        if (loaded.error().code == core::ErrorCode::unsupportedContent)
            return std::unexpected (loaded.error());
        // Other failures get a general message; their detail is found in the log alone.
        return serviceError (core::ErrorCode::fileAccess, "Could not read the project file: {path}",
                             { { "path", fileToOpen.getFullPathName() } });
    }

    // Asked for only after the edit has loaded, so a file that cannot be read takes no lock.
    auto access = accessFor (fileToOpen, readOnly, whenLockFails);
    if (!access)
        return std::unexpected (access.error());
    // A backup lies in "Song/Backups", but its relative sources count from "Song". Without this, a
    // clip's "Audio/a.wav" would be looked for beside the backup.
    if (const auto project = projectOfBackup (fileToOpen))
        (*loaded)->setSourceFolder (project->getParentDirectory());

    // `loaded` and `access` are moved from here; the code after this uses the member `edit`.
    setEdit (std::move (*loaded), fileToOpen, std::move (*access));
    for (const auto& item : te::findMissingItems (*edit)) // the project still opens; the log says what is silent
        juce::Logger::writeToLog ("Fehlt: " + item.describe());
    return {};
}

std::vector<MissingContent> ProjectService::findMissingContent() const
{
    std::vector<MissingContent> found;
    if (edit == nullptr)
        return found;
    for (const auto& item : te::findMissingItems (*edit))
    {
        const bool isPlugin = item.kind == te::MissingItem::Kind::plugin;
        // juce::File expects an absolute path, so a plugin's name or a text that is no absolute
        // path gives an empty File instead.
        const juce::File file =
            isPlugin || !juce::File::isAbsolutePath (item.name) ? juce::File() : juce::File (item.name);
        found.push_back ({ isPlugin, item.trackName, isPlugin ? item.name : file.getFileName(), file, item.reason });
    }
    return found;
}

// Refuses for a missing project, read-only access, a vanished folder or a foreign change, in that
// order, before it touches the disk. Then it backs up the old file, writes the new one and tidies
// up.
core::Result<void> ProjectService::saveProject (ChangedOnDisk whenChanged)
{
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    if (isReadOnly())
        return serviceError (core::ErrorCode::invalidRequest,
                             "{reason} Saving is not possible; use Save As to keep your changes in a copy.",
                             { { "reason", readOnlyReason } });
    // Comes before the test for foreign changes, because isChangedOnDisk answers false when the
    // file is gone and so would not notice a missing folder.
    if (auto folder = checkProjectFolder(); !folder)
        return folder;
    if (whenChanged == ChangedOnDisk::refuse && isChangedOnDisk())
        return serviceError (
            core::ErrorCode::invalidRequest,
            "The project file was changed by another program since it was opened or last saved here: {path}",
            { { "path", editFile.getFullPathName() } });

    // Copies the file as it is on disk, before the write replaces it. An unchanged edit or a first
    // save needs no backup; a failed backup stops the save with the old file untouched.
    if (edit->hasChangedSinceSaved() && editFile.existsAsFile())
        if (auto backedUp =
                writeBackup (editFile, {}, "Could not create the backup, so the project was not saved: {path}");
            !backedUp)
            return backedUp;

    // The write's own answer counts too: an unchanged edit whose write failed must not pass.
    auto written = te::EditFileOperations (*edit).writeToFile (edit->getEditFile());
    // Success needs all three: no write error, a file on disk and an edit that counts as saved.
    // When the write itself reported no error, a substitute cause is given, since `written` then
    // has none.
    if (!written || !editFile.existsAsFile() || edit->hasChangedSinceSaved())
        return serviceError (core::ErrorCode::fileAccess, "Could not save the project: {path}",
                             { { "path", editFile.getFullPathName() } },
                             written ? core::Error { core::ErrorCode::fileAccess, "the file did not arrive" }
                                     : written.error());

    // Records this write as the known state of the file; otherwise the next save would take it for
    // another program's change.
    rememberFileOnDisk();
    // Only after a successful write: until then the autosave may be the sole copy of the latest
    // changes.
    autosaveFileFor (editFile).deleteFile();
    // Runs last, so the backup just made counts among those kept.
    pruneBackups (editFile);
    return {};
}

// Fills a new folder with the audio, then with a relinked copy of the state, and opens that copy
// last. The current project stays open if a step before that fails. Read-only access is not
// refused, since this is how a backup or a project in use elsewhere gets saved.
core::Result<void> ProjectService::saveProjectAs (const juce::File& parentFolder, const juce::String& name)
{
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    if (auto checked = checkProjectName (name); !checked)
        return checked;

    const auto newFolder = parentFolder.getChildFile (name);
    // The deletions below rely on this test: as the folder did not exist, removing it takes away
    // only what this method put there.
    if (newFolder.exists())
        return serviceError (core::ErrorCode::invalidRequest, "A folder \"{path}\" already exists.",
                             { { "path", newFolder.getFullPathName() } });

    // Where the clips find their audio: the project folder, or the project of an opened backup.
    const auto oldFolder = edit->getSourceFolder();
    const auto oldAudio = oldFolder.getChildFile ("Audio");
    const auto newAudio = newFolder.getChildFile ("Audio");
    const auto copyFailedWith = [&newAudio] (const juce::String& reason)
    {
        return serviceError (core::ErrorCode::fileAccess, "Could not copy the audio files to: {path}",
                             { { "path", newAudio.getFullPathName() } },
                             { core::ErrorCode::fileAccess, reason.toStdString() });
    };
    // Whatever of the new folder exists when the copy fails is removed: a half copy only fills the disk.
    const auto copyFailed = [&newFolder, &copyFailedWith] (const juce::String& reason)
    {
        newFolder.deleteRecursively (false);
        return copyFailedWith (reason);
    };
    if (auto made = files::createFolder (newAudio); !made)
        return copyFailed (files::reasonOf (made.error()));
    if (oldAudio.isDirectory())
    {
        // Gigabytes of audio take seconds: the copy runs under the progress window, whose
        // message loop keeps the program's windows painting, and the user may stop it.
        AudioFolderCopy copy (oldAudio, newAudio);
        // With another UI behaviour the cast gives null, and the copy runs to its end on the
        // calling thread, without a window or a way to cancel.
        auto* ui = dynamic_cast<engine::NqUIBehaviour*> (&engineContext.getEngine().getUIBehaviour());
        if (ui != nullptr)
            ui->runTaskWithTitle (copy, TRANS ("Saving as: copying the audio files..."));
        else
            while (copy.runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain)
            {
            }
        // Asked before succeeded(), so that stopping the copy is reported as a cancellation and
        // not as a failed copy.
        if (ui != nullptr && ui->wasLastTaskCancelled())
        {
            newFolder.deleteRecursively (false);
            return serviceError (core::ErrorCode::cancelled, "Save as cancelled.");
        }
        if (!copy.succeeded())
            return copyFailed (copy.getFailureReason());
    }
    // Follows the copy of "Audio", because files already present in the new folder are skipped.
    copyClipSourcesOutsideAudio (oldFolder, newFolder);

    // createCopy separates the tree from the open edit: the property removal and relinking below
    // must not reach the project still in use.
    auto copy = upToDateState (*edit).createCopy();
    // The copy is a project of its own and must not carry the ID of the one it came from.
    copy.removeProperty ("projectID", nullptr);
    // Needs the old edit still open, because the source texts are resolved through it.
    relinkSources (copy, *edit, oldFolder, newFolder);

    const auto newEditFile = newFolder.getChildFile (name + editFileSuffix);
    if (auto written = writeCopy (copy, newEditFile); !written)
    {
        newFolder.deleteRecursively (false);
        return serviceError (core::ErrorCode::fileAccess, "Could not write the project: {path}",
                             { { "path", newEditFile.getFullPathName() } }, written.error());
    }

    // Reads the written file back and makes it the open project; later saves go to the new folder.
    return openProject (newEditFile);
}

// A file that cannot be copied does not stop Save As: it is added to `audioNotCopied` and the loop
// goes on. The list is cleared first, so it describes only the latest run.
void ProjectService::copyClipSourcesOutsideAudio (const juce::File& oldFolder, const juce::File& newFolder)
{
    // The "Audio" folder is copied whole; a clip may also play a file elsewhere in the project
    // folder, and one whose file is gone (a folder moved away) is named to the user.
    audioNotCopied.clear();
    const auto sources = findClipSources (*edit);
    for (const auto& file : sources.found)
    {
        // Files outside the project folder are not copied; relinkSources stores their full path,
        // so the new project plays them from where they are.
        if (!file.isAChildOf (oldFolder))
            continue;
        // Song/Loops/a.wav goes to New/Loops/a.wav. relinkSources maps paths the same way, so the
        // two must change together or clips will point at places where nothing was copied.
        const auto target = newFolder.getChildFile (file.getRelativePathFrom (oldFolder));
        if (target.existsAsFile())
            continue;
        auto copied = files::createFolder (target.getParentDirectory());
        if (copied)
            copied = files::copyFile (file, target);
        if (!copied)
            audioNotCopied.add (
                plugins::i18n::format (TRANS ("{path} (could not be copied)"), { { "path", file.getFullPathName() } }));
    }
    // The stored text may be relative, so it is resolved to a full path that tells the user where
    // the file was expected.
    for (const auto& text : sources.missing)
        audioNotCopied.add (plugins::i18n::format (
            TRANS ("{path} (not found)"),
            { { "path", te::SourceFileReference::findFileFromString (*edit, text).getFullPathName() } }));
}

// Writes the edit's state without its audio clips as a single file, which
// createProjectFromTemplate later copies into a new project folder. The open project stays open
// and unchanged.
core::Result<void> ProjectService::writeTemplate (const juce::File& templateFile)
{
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    // A template keeps no audio, so a baked track's frozen chain could not be played from it.
    for (auto* track : te::getAudioTracks (*edit))
        if (bakeLock::isBaked (*track))
            return serviceError (core::ErrorCode::invalidRequest,
                                 "Track \"{name}\" is baked. Unbake it first, then save as a template.",
                                 { { "name", track->getName() } });

    const auto folder = templateFile.getParentDirectory();
    if (auto made = files::createFolder (folder); !made)
        return serviceError (core::ErrorCode::fileAccess, "Template folder is missing: {path}",
                             { { "path", folder.getFullPathName() } }, made.error());

    // Works on a separate copy, as removeAudioClips would otherwise empty the open project's
    // tracks.
    auto copy = upToDateState (*edit).createCopy();
    // Projects made from the template would otherwise all start with this project's ID.
    copy.removeProperty ("projectID", nullptr);
    removeAudioClips (copy);

    if (auto written = writeCopy (copy, templateFile); !written)
        return serviceError (core::ErrorCode::fileAccess, "Could not write the template: {path}",
                             { { "path", templateFile.getFullPathName() } }, written.error());
    return {};
}
} // namespace nq::services
