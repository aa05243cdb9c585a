#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
class ProjectService;

/** Waveform summaries of the audio clips for drawing.
    So far only what the program's start needs: it is created with the services it
    works with. Message thread only. */
class WaveformService
{
public:
    explicit WaveformService (ProjectService& projectToUse) : project (projectToUse) {}

    WaveformService (const WaveformService&) = delete;
    WaveformService& operator= (const WaveformService&) = delete;

private:
    [[maybe_unused]] ProjectService& project;
};
} // namespace nq::services
