/*
 * Hands out scratch paths in one folder, which is created when first asked for, so constructing
 * this object touches no disk.
 */
#include "nq/te/core/TemporaryFileManager.h"

namespace nq::te
{
TemporaryFileManager::TemporaryFileManager (juce::File appPrefsFolder) : folder (appPrefsFolder.getChildFile ("Temp"))
{
}

const juce::File& TemporaryFileManager::getTempDirectory() const
{
    if (!folder.isDirectory())
        folder.createDirectory();
    return folder;
}

bool TemporaryFileManager::setTempDirectory (const juce::File& newFolder)
{
    // A refused folder leaves the current one in use.
    if (newFolder == juce::File() || !newFolder.createDirectory())
        return false;
    folder = newFolder;
    return true;
}

juce::File TemporaryFileManager::getUniqueTempFile (const juce::String& prefix, const juce::String& extension) const
{
    // Both "wav" and ".wav" become ".wav"; an empty extension stays empty.
    auto ext = extension.isEmpty() || extension.startsWithChar ('.') ? extension : "." + extension;
    return getTempDirectory().getChildFile (prefix + ext).getNonexistentSibling (false);
}
} // namespace nq::te
