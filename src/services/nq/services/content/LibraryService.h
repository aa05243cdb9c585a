#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace nq::te
{
class AudioTrack;
}

namespace nq::services
{
class ContentService;
class PluginService;
class SamplerService;
class TrackService;

/** One entry of the instrument library. */
struct LibraryItem
{
    enum Kind : int
    {
        plugin = 0,
        sfz = 1,
        preset = 2
    };

    juce::String id; // "plugin:", "sfz:" or "preset:" + what it is made from; the key in the library file
    int kind = plugin;
    juce::String name;
    juce::String detail; // manufacturer, library name or the preset's plug-in
    juce::StringArray tags; // automatic ones first, then the user's
    bool favourite = false;
};

/** Everything that can start an instrument track in one searchable list: instrument plug-ins
    and the SFZ instruments of packages and user folders, with the user's tags and favourites
    kept in "Bibliothek.json". Builds every answer afresh. Message thread only. */
class LibraryService
{
public:
    LibraryService (PluginService& pluginService, ContentService& contentService, SamplerService& samplerService,
                    TrackService& trackService, juce::File libraryFile)
        : plugins (pluginService), content (contentService), sampler (samplerService), tracks (trackService),
          file (std::move (libraryFile))
    {
    }

    LibraryService (const LibraryService&) = delete;
    LibraryService& operator= (const LibraryService&) = delete;

    const juce::File& getLibraryFile() const noexcept { return file; }

    /** Favourites first, then by name in natural order. */
    std::vector<LibraryItem> getItems() const;
    /** Items holding every word (a quoted phrase is one word), optionally only with the tag
        (any letter case) or only favourites. */
    std::vector<LibraryItem> search (const juce::String& text, const juce::String& tag, bool favouritesOnly) const;
    juce::StringArray getAllTags() const;
    bool exists (const juce::String& id) const;
    core::Result<void> setFavourite (const juce::String& id, bool favourite);
    core::Result<void> addTag (const juce::String& id, const juce::String& tag);
    /** Only the user's own tags can go. */
    core::Result<void> removeTag (const juce::String& id, const juce::String& tag);
    /** A new track playing the entry: its instrument plug-in, its SFZ file through Plendra, or a
        plug-in with a user preset (a preset that fails to load leaves the track). */
    core::Result<te::AudioTrack*> createTrack (const juce::String& id);

private:
    juce::var loadSettings() const;
    core::Result<void> storeSettings (const juce::var&) const;
    core::Result<void> writeSettings (const juce::var&) const;

    PluginService& plugins;
    ContentService& content;
    SamplerService& sampler;
    TrackService& tracks;
    juce::File file;
};
} // namespace nq::services
