/*
 * Builds one song list out of two stored path lists, library folders and single files. The
 * constructor reads both lists from the JSON settings file and scans the disk; each later edit
 * changes a list by full path, rescans and then saves. The song list is therefore already up to
 * date when saving fails and the error is returned. Songs themselves are not stored, they are
 * found again by every scan.
 */
#include "nq/plugins/player/MidiLibrary.h"

#include "nq/files/GuardedParse.h"
#include "nq/files/FileWrite.h"

#include <algorithm>
#include <unordered_set>

namespace nq::plugins::player
{
namespace
{
// Takes a range, not the whole vector, so that rescan can order one section and leave the earlier
// ones alone. Numbers compare by value and letter case is ignored: "Song 2" comes before "song
// 10".
void sortByName (std::vector<juce::File>::iterator begin, std::vector<juce::File>::iterator end)
{
    std::stable_sort (begin, end,
                      [] (const juce::File& a, const juce::File& b)
                      { return a.getFileName().compareNatural (b.getFileName(), false) < 0; });
}

// A missing key or a value that is not an array gives an empty list, and repeated paths are
// dropped.
juce::StringArray readList (const juce::var& json, const char* key)
{
    juce::StringArray list;
    if (const auto* array = json.getProperty (key, {}).getArray())
        for (const auto& element : *array)
            list.addIfNotAlreadyThere (element.toString());
    return list;
}
} // namespace

MidiLibrary::MidiLibrary (juce::File file) : settingsFile (std::move (file))
{
    // A FIFO, a huge or a deeply nested file reads as an empty library.
    if (const auto json = nq::files::readGuardedJson (settingsFile, { maxFileBytes, "MIDI library" });
        json && json->isObject())
    {
        folders = readList (*json, "folders");
        files = readList (*json, "files");
    }
    rescan();
}

juce::File MidiLibrary::defaultSettingsFile (const juce::String& productName)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Tolvane")
        .getChildFile (productName)
        .getChildFile ("midi-library.json");
}

bool MidiLibrary::isMidiFile (const juce::File& file) { return file.hasFileExtension ("mid;midi;kar"); }

void MidiLibrary::rescan()
{
    songs.clear();
    // Full paths already in the list, shared by the single files and all folders. A single file
    // that also lies in a library folder is listed once, among the single files.
    std::unordered_set<juce::String> listed;
    // A file that is missing now is left out of the songs but keeps its place in the stored list,
    // so it returns with a later scan.
    for (const auto& path : files)
        if (juce::File file (path); juce::File::isAbsolutePath (path) && file.existsAsFile())
            if (listed.insert (file.getFullPathName()).second)
                songs.push_back (file);
    sortByName (songs.begin(), songs.end());

    for (const auto& path : folders)
    {
        if (!juce::File::isAbsolutePath (path))
            continue;
        // Start of this folder's section: with 3 songs listed so far, only index 3 onwards is
        // sorted below.
        const auto first = songs.size();
        int found = 0;
        // Links are followed, but one leading back up the tree is not walked round forever.
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File (path), true, "*", juce::File::findFiles,
                                                                juce::File::FollowSymlinks::noCycles))
        {
            const auto file = entry.getFile();
            if (!isMidiFile (file) || !listed.insert (file.getFullPathName()).second)
                continue;
            songs.push_back (file);
            // Only newly listed songs count. The limit cuts in the order the files are met, before
            // sorting, so the songs kept are not the first by name.
            if (++found == songsPerFolder)
                break;
        }
        sortByName (songs.begin() + static_cast<std::ptrdiff_t> (first), songs.end());
    }
}

core::Result<void> MidiLibrary::save() const
{
    auto object = std::make_unique<juce::DynamicObject>();
    const auto toArray = [] (const juce::StringArray& list)
    {
        juce::Array<juce::var> array;
        for (const auto& item : list)
            array.add (item);
        return juce::var (array);
    };
    object->setProperty ("folders", toArray (folders));
    object->setProperty ("files", toArray (files));
    // The var takes over the released object and frees it by reference count.
    const auto text = juce::JSON::toString (juce::var (object.release()), false, 15);

    (void)settingsFile.getParentDirectory().createDirectory(); // a missing folder is reported by the write itself
    if (auto written = nq::files::writeText (settingsFile, text, nq::files::LineEnds::windows); !written)
        return core::fail (
            core::ErrorCode::fileAccess,
            nq::files::withReason (juce::translate ("Cannot save the MIDI library"), written.error()).toStdString());
    return {};
}

core::Result<void> MidiLibrary::addFolder (const juce::File& folder)
{
    if (!folder.isDirectory())
        return core::fail (core::ErrorCode::notFound, juce::translate ("This folder does not exist").toStdString());
    folders.addIfNotAlreadyThere (folder.getFullPathName());
    rescan();
    return save();
}

core::Result<void> MidiLibrary::removeFolder (const juce::File& folder)
{
    // The folder need not exist, so one deleted from disk can still be taken off the list.
    folders.removeString (folder.getFullPathName());
    rescan();
    return save();
}

core::Result<void> MidiLibrary::addFile (const juce::File& file)
{
    if (!file.existsAsFile() || !isMidiFile (file))
        return core::fail (core::ErrorCode::invalidRequest, juce::translate ("This is not a MIDI file").toStdString());
    files.addIfNotAlreadyThere (file.getFullPathName());
    rescan();
    return save();
}

core::Result<void> MidiLibrary::removeFile (const juce::File& file)
{
    // The song stays listed when a library folder also holds it.
    files.removeString (file.getFullPathName());
    rescan();
    return save();
}
} // namespace nq::plugins::player
