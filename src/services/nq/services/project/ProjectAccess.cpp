// Sharing a project with other instances and programs: the lock, read-only opening, changes
// made on disk by someone else, a folder moved away, and the backups of a damaged project.
#include "nq/services/project/ProjectService.h"

#include "nq/services/ServiceError.h"

#include "nq/te/model/Edit.h"

#include <juce_cryptography/juce_cryptography.h>

namespace nq::services
{
namespace
{
juce::String hashOf (const juce::File& file) { return juce::SHA256 (file).toHexString(); }
} // namespace

void ProjectService::setLockIdentity (LockIdentity identity, ProjectLock::LivenessCheck check)
{
    lockIdentity = std::move (identity);
    isRunning = std::move (check);
}

std::optional<LockHolder> ProjectService::findLockHolder (const juce::File& file) const
{
    return ProjectLock::findOtherHolder (file, lockIdentity, isRunning);
}

// Decides in a fixed order: a backup is read-only whatever the caller asked for, a read-only
// request takes no lock, a lock already held for this file is handed over, and only then is a new
// one acquired. The first two cases fill `readOnlyReason`, which saveProject later shows to the
// user.
core::Result<ProjectService::Access> ProjectService::accessFor (const juce::File& fileToOpen, bool readOnly,
                                                                LockFailure whenLockFails)
{
    Access access;
    if (const auto project = projectOfBackup (fileToOpen))
    {
        // Saved in place, a backup would become a project inside another project's folder.
        access.readOnlyReason = plugins::i18n::format (
            TRANS (
                "This is a backup of the project \"{name}\". Use Restore backup to make it the project's version, or "
                "Save As to keep it as a project of its own."),
            { { "name", project->getFileNameWithoutExtension() } });
        return access;
    }
    if (readOnly)
    {
        // The holder is looked up for the wording alone; a project nobody else uses opens
        // read-only just the same.
        const auto holder = findLockHolder (fileToOpen);
        access.readOnlyReason =
            holder ? plugins::i18n::format (TRANS ("The project is open read-only: it is in use by {holder}."),
                                            { { "holder", holder->describe() } })
                   : TRANS ("The project is open read-only.");
        return access;
    }

    // Opened again here: the lock is this instance's already.
    if (fileToOpen == editFile && lock.isHeld())
    {
        // The service is without its lock until setEdit receives this access, so a caller must not
        // fail in between. openEditFile has no error return after this call succeeds.
        access.lock = std::move (lock);
        return access;
    }

    // The attempt has three outcomes: an error when the lock could not be made, a value naming
    // another holder, or an empty value when the lock is now ours. The checks below take them in
    // the order holder, success, error.
    const auto attempt = access.lock.acquire (fileToOpen, lockIdentity, isRunning);
    if (attempt && attempt->has_value())
    {
        const auto& holder = **attempt;
        return serviceError (
            core::ErrorCode::invalidRequest,
            "The project is in use by {holder}. It can be opened read-only or as a copy. (Lock file: {path})",
            { { "holder", holder.describe() }, { "path", holder.lockFile.getFullPathName() } });
    }
    if (attempt)
        return access;
    const auto problem = juce::String::fromUTF8 (attempt.error().message.c_str());
    // Unlocked, a second instance would open the project for writing too: the user decides.
    const auto lockFile = ProjectLock::lockFileFor (fileToOpen).getFullPathName();
    // With `openUnlocked` the code falls through: the failure is only logged and the project opens
    // for writing.
    if (whenLockFails == LockFailure::refuse)
        return serviceError (core::ErrorCode::notAvailable,
                             "The project's lock file could not be written: {path} ({reason}). Without it, another "
                             "instance could open the project for writing as well. It can be opened read-only or "
                             "anyway.",
                             { { "path", lockFile }, { "reason", juce::translate (problem) } });
    juce::Logger::writeToLog ("Projektsperre nicht angelegt: " + lockFile + ": " + problem);
    return access;
}

core::Result<void> ProjectService::openProjectReadOnly (const juce::File& fileToOpen)
{
    return openEditFile (fileToOpen, true);
}

void ProjectService::rememberFileOnDisk()
{
    // Cleared before the existence test, so a missing file leaves no size, time or hash of an
    // earlier one behind.
    fileOnDisk = {};
    if (!editFile.existsAsFile())
        return;
    fileOnDisk.size = editFile.getSize();
    fileOnDisk.modified = editFile.getLastModificationTime();
    fileOnDisk.hash = hashOf (editFile);
}

// Equal size and time count as unchanged without reading the file. Only when one of them differs
// is the whole file hashed, so a file that was merely touched or rewritten with the same bytes is
// not reported.
bool ProjectService::isChangedOnDisk() const
{
    // A file deleted meanwhile is written anew: nobody else's content is lost by that.
    if (edit == nullptr || !editFile.existsAsFile())
        return false;
    if (editFile.getSize() == fileOnDisk.size && editFile.getLastModificationTime() == fileOnDisk.modified)
        return false;
    return hashOf (editFile) != fileOnDisk.hash;
}

core::Result<void> ProjectService::checkProjectFolder() const
{
    // No open project counts as success here; a caller that needs one tests `edit` itself, as
    // saveProject does first.
    if (edit == nullptr || getProjectFolder().isDirectory())
        return {};
    return serviceError (
        core::ErrorCode::notFound,
        "The project folder is gone: {path}. It was moved, renamed or deleted while the project was open. "
        "Use Save As to save the project in another place.",
        { { "path", getProjectFolder().getFullPathName() } });
}

std::optional<juce::File> ProjectService::projectOfBackup (const juce::File& file)
{
    const auto backups = file.getParentDirectory();
    // The folder name alone marks a backup: a file anywhere else belongs to no project here and
    // opens normally.
    if (backups.getFileName() != "Backups")
        return std::nullopt;

    // The longest project name that starts the backup's name: "Song 2" before "Song".
    std::optional<juce::File> found;
    for (const auto& candidate :
         backups.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tracktionedit"))
    {
        const auto name = candidate.getFileNameWithoutExtension();
        // Only the last extension is cut: "Song.autosave.tracktionedit" gives "Song.autosave",
        // which matches the project "Song" through the second test. The space in the first test
        // keeps "Songbook Autosave" from matching "Song".
        const auto backupName = file.getFileNameWithoutExtension();
        if ((backupName.startsWith (name + " ") || backupName == name + ".autosave") &&
            (!found || name.length() > found->getFileNameWithoutExtension().length()))
            found = candidate;
    }
    return found;
}

juce::Array<juce::File> ProjectService::findReadableBackups (const juce::File& file)
{
    auto candidates = getBackups (file);
    if (const auto autosave = autosaveFileFor (file); autosave.existsAsFile())
        candidates.add (autosave);
    std::sort (candidates.begin(), candidates.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getLastModificationTime() > b.getLastModificationTime(); });
    // The autosave joined the list unchecked, so the filter runs after it was added. Each check
    // parses a whole file, which makes this call slow for large projects.
    candidates.removeIf ([] (const juce::File& candidate) { return !checkProjectFile (candidate); });
    return candidates;
}
} // namespace nq::services
