#pragma once

#include "nq/services/ProjectService.h"
#include <juce_core/juce_core.h>

namespace nq::services
{
/** Volume, pan, mute and solo of the channels of the open project.
    So far only what the program's start needs: it is created with the services it
    works with and follows the open project. Message thread only. */
class MixerService : public ProjectService::Listener
{
public:
    explicit MixerService (ProjectService& projectToUse) : project (projectToUse)
    {
        project.addListener (this);
    }

    ~MixerService() override { project.removeListener (this); }

    MixerService (const MixerService&) = delete;
    MixerService& operator= (const MixerService&) = delete;

    void projectChanged() override {}

private:
    [[maybe_unused]] ProjectService& project;
};
} // namespace nq::services
