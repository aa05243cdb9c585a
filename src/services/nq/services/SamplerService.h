#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
class PluginService;
class ProjectService;
class TrackService;

/** Sampler tracks and the SFZ files they play.
    So far only what the program's start needs: it is created with the services it
    works with. Message thread only. */
class SamplerService
{
public:
    SamplerService (ProjectService& projectToUse, TrackService& tracksToUse, PluginService& pluginsToUse) : project (projectToUse), tracks (tracksToUse), plugins (pluginsToUse) {}

    SamplerService (const SamplerService&) = delete;
    SamplerService& operator= (const SamplerService&) = delete;

private:
    [[maybe_unused]] ProjectService& project;
    [[maybe_unused]] TrackService& tracks;
    [[maybe_unused]] PluginService& plugins;
};
} // namespace nq::services
