#pragma once

#include "nq/services/ProjectService.h"
#include <juce_core/juce_core.h>

namespace nq::services
{
class TrackService;

/** Sends and FX return tracks.
    So far only what the program's start needs: it is created with the services it
    works with and follows the open project. Message thread only. */
class SendService : public ProjectService::Listener
{
public:
    SendService (ProjectService& projectToUse, TrackService& tracksToUse) : project (projectToUse), tracks (tracksToUse)
    {
        project.addListener (this);
    }

    ~SendService() override { project.removeListener (this); }

    SendService (const SendService&) = delete;
    SendService& operator= (const SendService&) = delete;

    void projectChanged() override {}

private:
    [[maybe_unused]] ProjectService& project;
    [[maybe_unused]] TrackService& tracks;
};
} // namespace nq::services
