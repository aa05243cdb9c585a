#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
class ProjectService;

/** The clips and takes of the open project.
    So far only what the program's start needs: it is created with the services it
    works with. Message thread only. */
class ClipService
{
public:
    explicit ClipService (ProjectService& projectToUse) : project (projectToUse) {}

    ClipService (const ClipService&) = delete;
    ClipService& operator= (const ClipService&) = delete;

private:
    [[maybe_unused]] ProjectService& project;
};
} // namespace nq::services
