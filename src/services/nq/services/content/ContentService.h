#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <vector>

namespace nq::services
{
/** One downloadable sample library of the built-in catalogue. */
struct ContentPackage
{
    juce::String id; // also the name of its folder and download file
    juce::String name;
    juce::String description; // English, shown through the translation layer
    juce::String url; // ZIP archive
    juce::String license;
    juce::int64 sizeBytes = 0; // unpacked, approximate
};

/** One SFZ instrument found in a package or a user folder. */
struct ContentInstrument
{
    juce::String name; // file name without extension
    juce::String group; // folder relative to the library root, "/" separated; empty in the root
    juce::String libraryId; // package id, or "user:" + the folder's full path
    juce::File file;
    juce::String libraryName;
};

/** The downloadable sample libraries (downloaded as ZIP archives, unpacked into the content
    folder, removed again) and the user's own SFZ folders, and the SFZ instruments found in
    both. Keeps nothing but its folder and catalogue: every call reads the disk. install runs
    on one worker thread at a time; the rest on the message thread. */
class ContentService
{
public:
    ContentService (juce::File contentFolder, std::vector<ContentPackage> catalog)
        : folder (std::move (contentFolder)), packages (std::move (catalog))
    {
    }

    /** The two free libraries the program offers. */
    static std::vector<ContentPackage> defaultCatalog();

    /** The package with exactly this id, or null. */
    const ContentPackage* find (const juce::String& id) const;
    juce::File getPackageFolder (const juce::String& id) const { return folder.getChildFile (id); }
    /** A package is installed when its folder holds the marker "nq-package.json". */
    bool isInstalled (const juce::String& id) const;

    const juce::File& getContentFolder() const noexcept { return folder; }

    /** Downloads and unpacks a package; the marker is written last. Any failure or cancel
        leaves neither the download nor the package folder. Blocks; worker thread. */
    core::Result<void> install (const juce::String& id, const std::function<void (float)>& onProgress,
                                const std::function<bool()>& shouldCancel);
    core::Result<void> remove (const juce::String& id);

    std::vector<juce::File> getUserFolders() const;
    core::Result<void> storeUserFolders (const std::vector<juce::File>& folders);
    core::Result<void> addUserFolder (const juce::File&);
    core::Result<void> removeUserFolder (const juce::File&);

    /** SFZ files in the folder and below (each found once, even through link loops). */
    int getNumInstruments (const juce::File& root) const;
    /** Installed packages by id, then user folders in list order. */
    std::vector<ContentInstrument> getInstruments() const;
    static bool isUserLibrary (const juce::String& libraryId) { return libraryId.startsWith ("user:"); }

    /** Free bytes left aside on the volume beyond what an archive may unpack to. */
    static constexpr juce::int64 reservedFreeBytes = 256 * 1024 * 1024;

    /** For tests: the reads of a download begun since construction, each counted after its cancel
        check, so a worker counted here is past the point where a cancel ends the download cleanly. */
    int getDownloadReadsBegun() const noexcept { return downloadReadsBegun.load(); }

    /** Test hook: the marker's file name inside the package folder. */
    static constexpr const char* markerName = "nq-package.json";

private:
    juce::File userListFile() const { return folder.getChildFile ("user-libraries.json"); }
    juce::File downloadFileFor (const juce::String& id) const { return folder.getChildFile (id + ".download.zip"); }

    juce::File folder;
    std::atomic<int> downloadReadsBegun { 0 };

public:
    const std::vector<ContentPackage> packages;
};
} // namespace nq::services
