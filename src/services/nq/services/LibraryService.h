#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
class ContentService;
class PluginService;
class SamplerService;
class TrackService;

/** The instrument library: instruments from plug-ins and sample libraries in one list,
    kept in "Bibliothek.json". So far only what the program's start needs: it is created
    with the services it works with and its file. Message thread only. */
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

private:
    [[maybe_unused]] PluginService& plugins;
    [[maybe_unused]] ContentService& content;
    [[maybe_unused]] SamplerService& sampler;
    [[maybe_unused]] TrackService& tracks;
    juce::File file;
};
} // namespace nq::services
