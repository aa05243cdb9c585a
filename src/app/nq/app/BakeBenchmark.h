#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
class BakeService;
class ProjectService;
} // namespace nq::services

namespace nq::app
{
/** "--bench-bake <Projekt.tracktionedit> [Spurname]": bakes the audio tracks of a copy of the
    project (the given one is never opened) and prints how long each bake took relative to the
    track's length. True when the copy was made and opened. */
bool runBakeBenchmark (services::ProjectService& projectService, services::BakeService& bakeService,
                       const juce::StringArray& arguments);
} // namespace nq::app
