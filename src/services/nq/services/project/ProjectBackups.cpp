// Backups, the autosave file and the recent projects of the project service.
#include "nq/services/project/ProjectService.h"

#include "nq/services/project/EditState.h"
#include "nq/services/ServiceError.h"

#include "nq/engine/EngineContext.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/EditFileOperations.h"
#include "nq/te/core/PropertyStorage.h"

#include <algorithm>

namespace nq::services
{
namespace
{
juce::File backupFolderFor (const juce::File& editFile)
{
    return editFile.getSiblingFile ("Backups");
}

const char* const recentProjectsItem = "nqEdits";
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

juce::Array<juce::File> ProjectService::getBackups (const juce::File& editFile)
{
    const auto autosave = autosaveFileFor (editFile);
    auto files = backupFolderFor (editFile).findChildFiles (juce::File::findFiles, false, "*.tracktionedit",
                                                            juce::File::FollowSymlinks::yes);
    files.removeIf ([&] (const juce::File& f)
                    { return f == autosave; });
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getLastModificationTime() > b.getLastModificationTime(); });
    return files;
}

void ProjectService::pruneBackups (const juce::File& editFile)
{
    const auto backups = getBackups (editFile);
    for (int i = backupsKept; i < backups.size(); ++i)
        backups.getReference (i).deleteFile();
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
    if (!te::writeStateToFileAtomically (upToDateState (*edit), autosave))
        return serviceError (core::ErrorCode::fileAccess, "Automatic backup failed: {path}",
                             { { "path", autosave.getFullPathName() } });
    return {};
}

core::Result<void> ProjectService::restoreBackup (const juce::File& targetEditFile, const juce::File& backupFile)
{
    juce::MemoryBlock content;
    if (!backupFile.existsAsFile() || !backupFile.loadFileAsData (content))
        return serviceError (core::ErrorCode::notFound, "Backup is not readable: {path}",
                             { { "path", backupFile.getFullPathName() } });

    // Another instance would save its own version over the restored one.
    if (const auto holder = findLockHolder (targetEditFile))
        return serviceError (core::ErrorCode::invalidRequest, "The project is in use by {holder}. Restore the backup there, or close it first.",
                             { { "holder", holder->describe() } });

    if (edit != nullptr && editFile == targetEditFile)
        closeProject();

    if (targetEditFile.existsAsFile())
    {
        const auto kept = makeBackupFile (targetEditFile, "vor Wiederherstellung");
        if (!kept.getParentDirectory().createDirectory() || !targetEditFile.copyFileTo (kept))
            return serviceError (core::ErrorCode::fileAccess, "Could not back up the previous version: {path}",
                                 { { "path", kept.getFullPathName() } });
    }

    if (!targetEditFile.replaceWithData (content.getData(), content.getSize()))
        return serviceError (core::ErrorCode::fileAccess, "Could not write the project file: {path}",
                             { { "path", targetEditFile.getFullPathName() } });

    if (backupFile == autosaveFileFor (targetEditFile))
        backupFile.deleteFile();

    pruneBackups (targetEditFile);
    return openProject (targetEditFile);
}

juce::Array<juce::File> ProjectService::getRecentProjects() const
{
    const auto stored = engineContext.getEngine().getPropertyStorage().getPropertyItem (te::SettingID::recentProjects, recentProjectsItem, {}).toString();

    juce::Array<juce::File> files;
    for (auto line : juce::StringArray::fromLines (stored))
    {
        line = line.trimCharactersAtEnd ("\r");
        if (line.isNotEmpty() && juce::File::isAbsolutePath (line) && juce::File (line).existsAsFile())
            files.add (juce::File (line));
    }
    return files;
}

void ProjectService::addToRecentProjects (const juce::File& fileToAdd)
{
    juce::StringArray paths { fileToAdd.getFullPathName() };
    for (const auto& file : getRecentProjects())
        if (file != fileToAdd && paths.size() < recentProjectsKept)
            paths.add (file.getFullPathName());

    auto& storage = engineContext.getEngine().getPropertyStorage();
    storage.setPropertyItem (te::SettingID::recentProjects, recentProjectsItem, paths.joinIntoString ("\n"));
    storage.flushSettingsToDisk();
}
} // namespace nq::services
