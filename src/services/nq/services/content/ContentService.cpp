/*
 * Keeps track of sample libraries purely through what lies on disk: a marker file decides whether
 * a catalogue package is installed, and a JSON list in the content folder names the user's own
 * folders. Listing instruments walks both kinds of folder for SFZ files, package by package and
 * folder by folder, and tags each result with the library it came from. Changes to the user list
 * read the whole list, edit it and write it back. As no results are cached, a change on disk shows
 * at the next call, and each listing costs a full directory walk.
 */
#include "nq/services/content/ContentService.h"

#include "nq/services/ServiceError.h"

#include "nq/files/GuardedParse.h"
#include "nq/files/FileWrite.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace nq::services
{
namespace
{
// A list of folder names: far larger is no list of ours.
constexpr std::int64_t maxUserListBytes = 4 * 1024 * 1024;

/** The SFZ files below the root, links followed; a file reached twice through links counts once. */
juce::Array<juce::File> sfzFilesIn (const juce::File& root)
{
    juce::Array<juce::File> files;
    // A user folder that was deleted or sits on an unplugged drive simply yields nothing.
    if (!root.isDirectory())
        return files;
    std::set<std::string> seen;
    // A link loop in a user's library would otherwise make every search endless.
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*.sfz", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::noCycles))
    {
        // With an error code canonical does not throw. A path it cannot resolve is then compared
        // by its own spelling.
        std::error_code error;
        const auto real = std::filesystem::canonical (entry.getFile().getFullPathName().toStdString(), error);
        // If "b" is a link to "a", then a/x.sfz and b/x.sfz both resolve to a/x.sfz, and the one
        // met second is dropped. The path kept is the one found in the walk, not the resolved one,
        // so it stays below the root.
        if (seen.insert (error ? entry.getFile().getFullPathName().toStdString() : real.string()).second)
            files.add (entry.getFile());
    }
    return files;
}

std::vector<ContentInstrument> instrumentsIn (const juce::File& root, const juce::String& libraryId,
                                              const juce::String& libraryName)
{
    std::vector<ContentInstrument> found;
    for (const auto& file : sfzFilesIn (root))
    {
        const auto parent = file.getParentDirectory();
        // For root/Strings/Violin/Solo.sfz the group is "Strings/Violin". Windows separators are
        // turned so that callers can split at "/" on every platform.
        const auto group =
            parent == root ? juce::String() : parent.getRelativePathFrom (root).replaceCharacter ('\\', '/');
        found.push_back ({ file.getFileNameWithoutExtension(), group, libraryId, file, libraryName });
    }
    // Natural order ignoring case: "Piano 2" comes before "Piano 10".
    std::sort (found.begin(), found.end(),
               [] (const ContentInstrument& a, const ContentInstrument& b)
               { return a.name.compareNatural (b.name, false) < 0; });
    return found;
}
} // namespace

std::vector<ContentPackage> ContentService::defaultCatalog()
{
    // The 64-bit type matters: 2400 MiB is 2,516,582,400 bytes, more than a 32-bit int holds.
    constexpr juce::int64 mebibyte = 1024 * 1024;
    return {
        { "salamander-grand-piano", "Salamander Grand Piano",
          "Yamaha C5, 16 velocity layers, pedal noises. SFZ for the Plendra.",
          "https://github.com/sfzinstruments/SalamanderGrandPiano/archive/refs/heads/master.zip",
          "CC BY 3.0, Alexander Holm (SFZ: sfzinstruments)", 750 * mebibyte },
        { "vsco2-ce", "VSCO 2 Community Edition",
          "Orchestra: strings, woodwinds, brass, percussion, keys. SFZ for the Plendra.",
          "https://github.com/sgossner/VSCO-2-CE/archive/refs/tags/1.1.0.zip", "CC0, Versilian Studios",
          2400 * mebibyte },
    };
}

// The pointer leads into the constant catalogue, so it stays valid as long as the service lives.
const ContentPackage* ContentService::find (const juce::String& id) const
{
    for (const auto& package : packages)
        if (package.id == id)
            return &package;
    return nullptr;
}

bool ContentService::isInstalled (const juce::String& id) const
{
    return getPackageFolder (id).getChildFile (markerName).existsAsFile();
}

core::Result<void> ContentService::remove (const juce::String& id)
{
    // The id becomes a folder name, so only ids from the catalogue may reach the recursive delete
    // below. An id of ".." would otherwise name the content folder's parent.
    if (find (id) == nullptr)
        return serviceError (core::ErrorCode::notFound, "Package not found.");
    if (!isInstalled (id))
        return serviceError (core::ErrorCode::notFound, "The package is not installed.");
    if (!getPackageFolder (id).deleteRecursively())
        return serviceError (core::ErrorCode::fileAccess, "Could not delete the package folder.");
    return {};
}

std::vector<juce::File> ContentService::getUserFolders() const
{
    std::vector<juce::File> folders;
    const auto parsed = files::readGuardedJson (userListFile(), { maxUserListBytes, "Content folder list" });
    // A missing, oversized or unparsable file, or one whose root is no array, reads as an empty
    // list.
    if (const auto* list = parsed ? parsed->getArray() : nullptr)
        for (auto& element : *list)
        {
            const auto path = element.toString();
            // File expects absolute paths, so other elements are skipped. Whether the folder
            // exists is not checked, and a missing one stays listed.
            if (juce::File::isAbsolutePath (path))
                folders.emplace_back (path);
        }
    return folders;
}

core::Result<void> ContentService::storeUserFolders (const std::vector<juce::File>& folders)
{
    // The user can add a folder before any package was installed, when the content folder may not
    // exist yet.
    folder.createDirectory();
    juce::Array<juce::var> list;
    for (auto& f : folders)
        list.add (f.getFullPathName());
    if (auto written =
            files::writeText (userListFile(), juce::JSON::toString (juce::var (list), false), files::LineEnds::windows);
        !written)
        return serviceError (core::ErrorCode::fileAccess, "File is not writable: {path}",
                             { { "path", userListFile().getFullPathName() } }, written.error());
    return {};
}

core::Result<void> ContentService::addUserFolder (const juce::File& userFolder)
{
    if (!userFolder.isDirectory())
        return serviceError (core::ErrorCode::notFound, "Folder not found: {path}",
                             { { "path", userFolder.getFullPathName() } });
    // Installed packages are searched anyway, so listing their folder here would show their
    // instruments twice.
    if (userFolder == folder || userFolder.isAChildOf (folder))
        return serviceError (core::ErrorCode::invalidRequest,
                             "This folder belongs to the Content Manager. Choose a folder of your own.");
    auto folders = getUserFolders();
    // Adding a folder again is a success and leaves the file untouched.
    if (std::find (folders.begin(), folders.end(), userFolder) != folders.end())
        return {};
    folders.push_back (userFolder);
    return storeUserFolders (folders);
}

core::Result<void> ContentService::removeUserFolder (const juce::File& userFolder)
{
    // The folder need not exist any more, so a deleted one can still be taken off the list.
    auto folders = getUserFolders();
    const auto found = std::find (folders.begin(), folders.end(), userFolder);
    if (found == folders.end())
        return serviceError (core::ErrorCode::notFound, "The folder is not in the list.");
    folders.erase (found);
    return storeUserFolders (folders);
}

// Uses the same search as getInstruments, so the count matches the instruments listed for that
// root.
int ContentService::getNumInstruments (const juce::File& root) const { return sfzFilesIn (root).size(); }

std::vector<ContentInstrument> ContentService::getInstruments() const
{
    std::vector<ContentInstrument> all;
    // The catalogue is constant, so a copy is sorted. Names are ordered within each library only,
    // not across the whole result.
    auto sorted = packages;
    std::sort (sorted.begin(), sorted.end(),
               [] (const ContentPackage& a, const ContentPackage& b) { return a.id.compare (b.id) < 0; });
    for (auto& package : sorted)
        if (isInstalled (package.id))
        {
            auto found = instrumentsIn (getPackageFolder (package.id), package.id, package.name);
            all.insert (all.end(), found.begin(), found.end());
        }
    for (auto& userFolder : getUserFolders())
    {
        // The full path makes the id unique among user folders with the same name, and the prefix
        // is what isUserLibrary looks for.
        auto found = instrumentsIn (userFolder, "user:" + userFolder.getFullPathName(), userFolder.getFileName());
        all.insert (all.end(), found.begin(), found.end());
    }
    return all;
}
} // namespace nq::services
