#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
class ProjectService;

/** Warp markers and pitch edits of audio clips.
    So far only what the program's start needs: it is created with the services it
    works with. Message thread only. */
class AudioEditService
{
public:
    explicit AudioEditService (ProjectService& projectToUse) : project (projectToUse) {}

    AudioEditService (const AudioEditService&) = delete;
    AudioEditService& operator= (const AudioEditService&) = delete;

private:
    [[maybe_unused]] ProjectService& project;
};
} // namespace nq::services
