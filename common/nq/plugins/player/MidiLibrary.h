#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace nq::plugins::player
{
/** The user's MIDI songs for the song player: library folders searched for MIDI files and single
    files added one by one, kept in a small JSON file, turned into one ordered song list.
    Message thread only. */
class MidiLibrary
{
public:
    /** Reads the lists from the file (empty when it is missing or unreadable) and scans. */
    explicit MidiLibrary (juce::File settingsFile);

    /** "<user application data>/Tolvane/<product>/midi-library.json". */
    static juce::File defaultSettingsFile (const juce::String& productName);
    /** A ".mid", ".midi" or ".kar" file, letter case ignored. */
    static bool isMidiFile (const juce::File& file);

    const juce::StringArray& getFolders() const noexcept { return folders; }
    const std::vector<juce::File>& getSongs() const noexcept { return songs; }
    bool isSingleFile (const juce::File& file) const { return files.contains (file.getFullPathName()); }

    /** The single files that exist, sorted by name, then each folder's MIDI files sorted by name,
        each path once; at most songsPerFolder from one folder. */
    void rescan();
    core::Result<void> save() const;

    core::Result<void> addFolder (const juce::File& folder);
    core::Result<void> removeFolder (const juce::File& folder);
    core::Result<void> addFile (const juce::File& file);
    core::Result<void> removeFile (const juce::File& file);

    static constexpr int songsPerFolder = 5000;
    /** The library file is small; anything larger is not one. */
    static constexpr std::int64_t maxFileBytes = 4 << 20;

private:
    juce::File settingsFile;
    juce::StringArray folders, files;
    std::vector<juce::File> songs;
};
} // namespace nq::plugins::player
