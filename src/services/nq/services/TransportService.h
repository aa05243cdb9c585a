#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
class ProjectService;

/** Plays, stops and moves the play cursor of the open project.
    So far only what the program's start needs: it is created with the services it
    works with. Message thread only. */
class TransportService
{
public:
    explicit TransportService (ProjectService& projectToUse) : project (projectToUse) {}

    TransportService (const TransportService&) = delete;
    TransportService& operator= (const TransportService&) = delete;

private:
    [[maybe_unused]] ProjectService& project;
};
} // namespace nq::services
