// Backups, the autosave file and the recent projects of the project service.
#include "nq/services/project/ProjectService.h"

#include "nq/services/project/EditState.h"
#include "nq/services/ServiceError.h"

#include "nq/engine/EngineContext.h"
#include "nq/files/FileWrite.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/EditFileOperations.h"
#include "nq/te/core/PropertyStorage.h"

#include <algorithm>
#include <filesystem>

namespace nq::services
{
namespace
{
juce::File backupFolderFor (const juce::File& editFile) { return editFile.getSiblingFile ("Backups"); }

const char* const recentProjectsItem = "nqEdits";

/** One spelling per file: symbolic links and "." or ".." resolved as far as the path exists. */
juce::File canonicalFile (const juce::File& file)
{
    std::error_code error;
    const auto resolved =
        std::filesystem::weakly_canonical (std::filesystem::path (file.getFullPathName().toStdString()), error);
    return error ? file : juce::File (juce::String::fromUTF8 (resolved.string().c_str()));
}
} // namespace

juce::File ProjectService::autosaveFileFor (const juce::File& editFile)
{
    return backupFolderFor (editFile).getChildFile (editFile.getFileNameWithoutExtension() + ".autosave.tracktionedit");
}

juce::File ProjectService::makeBackupFile (const juce::File& editFile, const juce::String& label)
{
    auto name = editFile.getFileNameWithoutExtension() + " ";
    if (label.isNotEmpty())
        name << label << " ";
    name << juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H-%M-%S");

    // Without brackets the framework puts "_2", "_3" ... after the time stamp's last digit.
    return backupFolderFor (editFile).getNonexistentChildFile (name, ".tracktionedit", false);
}

namespace
{
// Every backup file, readable or not, newest first.
juce::Array<juce::File> allBackups (const juce::File& editFile)
{
    const auto autosave = ProjectService::autosaveFileFor (editFile);
    auto files = backupFolderFor (editFile).findChildFiles (juce::File::findFiles, false, "*.tracktionedit",
                                                            juce::File::FollowSymlinks::yes);
    files.removeIf ([&] (const juce::File& f) { return f == autosave; });
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getLastModificationTime() > b.getLastModificationTime(); });
    return files;
}
} // namespace

juce::Array<juce::File> ProjectService::getBackups (const juce::File& editFile)
{
    // A backup cut short (a full disk, a crash of an older version) would only fail when restored.
    auto files = allBackups (editFile);
    files.removeIf ([] (const juce::File& f) { return !checkProjectFile (f); });
    return files;
}

void ProjectService::pruneBackups (const juce::File& editFile)
{
    const auto backups = allBackups (editFile);
    for (int i = backupsKept; i < backups.size(); ++i)
        backups.getReference (i).deleteFile();
}

core::Result<void> ProjectService::writeBackup (const juce::File& editFile, const juce::String& label,
                                                const char* failureText)
{
    const auto backup = makeBackupFile (editFile, label);
    const auto failed = [&] (const std::string& reason)
    {
        return serviceError (core::ErrorCode::fileAccess, failureText, { { "path", backup.getFullPathName() } },
                             { core::ErrorCode::fileAccess, reason });
    };
    if (auto made = files::createFolder (backup.getParentDirectory()); !made)
        return failed (made.error().message);
    if (auto copied = files::copyFile (editFile, backup); !copied)
        return failed (copied.error().message);

    // Read back as a project: only a copy of a readable project must be one itself. A damaged
    // project file is still kept, byte for byte, but never offered as a backup.
    if (!checkProjectFile (backup) && checkProjectFile (editFile))
    {
        backup.deleteFile();
        return failed ("the copy does not read back as a project");
    }
    return {};
}

std::optional<juce::File> ProjectService::findNewerAutosave (const juce::File& editFile)
{
    const auto autosave = autosaveFileFor (editFile);
    if (!autosave.existsAsFile())
        return std::nullopt;
    if (editFile.existsAsFile() && autosave.getLastModificationTime() <= editFile.getLastModificationTime())
        return std::nullopt;
    return autosave;
}

void ProjectService::archiveAutosave (const juce::File& editFile)
{
    const auto autosave = autosaveFileFor (editFile);
    if (autosave.existsAsFile())
        autosave.moveFileTo (makeBackupFile (editFile, "Autosave"));
    pruneBackups (editFile);
}

core::Result<void> ProjectService::writeAutosave()
{
    // A read-only project's "Backups" folder belongs to its holder (or is no project's).
    if (edit == nullptr || !edit->hasChangedSinceSaved() || isReadOnly())
        return {};

    const auto folder = backupFolderFor (editFile);
    if (!folder.createDirectory())
        return serviceError (core::ErrorCode::fileAccess, "Backup folder is missing: {path}",
                             { { "path", folder.getFullPathName() } });

    const auto autosave = autosaveFileFor (editFile);
    if (auto written = te::writeStateToFileAtomically (upToDateState (*edit), autosave); !written)
        return serviceError (core::ErrorCode::fileAccess, "Automatic backup failed: {path}",
                             { { "path", autosave.getFullPathName() } }, written.error());
    return {};
}

core::Result<void> ProjectService::restoreBackup (const juce::File& targetEditFile, const juce::File& backupFile)
{
    // The backup is judged before anything is closed or replaced: a cut one must cost nothing.
    // Read once: what is written back is what was checked.
    const auto content = readProjectBytes (backupFile);
    if (!content)
        return serviceError (core::ErrorCode::notFound, "Backup is not readable: {path}",
                             { { "path", backupFile.getFullPathName() } }, content.error());

    // Another instance would save its own version over the restored one.
    if (const auto holder = findLockHolder (targetEditFile))
        return serviceError (core::ErrorCode::invalidRequest,
                             "The project is in use by {holder}. Restore the backup there, or close it first.",
                             { { "holder", holder->describe() } });

    if (edit != nullptr && editFile == targetEditFile)
        closeProject();

    if (targetEditFile.existsAsFile())
        if (auto kept =
                writeBackup (targetEditFile, "vor Wiederherstellung", "Could not back up the previous version: {path}");
            !kept)
            return kept;

    if (auto written = files::writeData (targetEditFile, content->data(), content->size()); !written)
        return serviceError (core::ErrorCode::fileAccess, "Could not write the project file: {path}",
                             { { "path", targetEditFile.getFullPathName() } }, written.error());

    if (backupFile == autosaveFileFor (targetEditFile))
        backupFile.deleteFile();

    pruneBackups (targetEditFile);
    return openProject (targetEditFile);
}

juce::Array<juce::File> ProjectService::getRecentProjects() const
{
    const auto stored = engineContext.getEngine()
                            .getPropertyStorage()
                            .getPropertyItem (te::SettingID::recentProjects, recentProjectsItem, {})
                            .toString();

    juce::Array<juce::File> files;
    for (auto line : juce::StringArray::fromLines (stored))
    {
        line = line.trimCharactersAtEnd ("\r");
        // a list written before the paths were resolved may name one project twice
        if (line.isNotEmpty() && juce::File::isAbsolutePath (line) && juce::File (line).existsAsFile())
            files.addIfNotAlreadyThere (canonicalFile (juce::File (line)));
    }
    return files;
}

void ProjectService::addToRecentProjects (const juce::File& fileToAdd)
{
    const auto added = canonicalFile (fileToAdd);
    juce::StringArray paths { added.getFullPathName() };
    for (const auto& file : getRecentProjects())
        if (file != added && paths.size() < recentProjectsKept)
            paths.add (file.getFullPathName());

    auto& storage = engineContext.getEngine().getPropertyStorage();
    storage.setPropertyItem (te::SettingID::recentProjects, recentProjectsItem, paths.joinIntoString ("\n"));
    storage.flushSettingsToDisk();
}
} // namespace nq::services
