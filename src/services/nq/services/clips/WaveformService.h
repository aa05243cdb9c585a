#pragma once

#include "nq/te/render/SmartThumbnail.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace nq::services
{
class ProjectService;

/** Waveform overviews of audio files for the browsers, the sample editor and the clips:
    the engine builds them in the background and repaints the component once ready.
    Message thread only. */
class WaveformService
{
public:
    explicit WaveformService (ProjectService& projectToUse) : project (projectToUse) {}

    WaveformService (const WaveformService&) = delete;
    WaveformService& operator= (const WaveformService&) = delete;

    /** The caller's overview of the file, drawn into the component; null without a project
        (nothing is drawn then). */
    std::unique_ptr<te::SmartThumbnail> createThumbnail (const juce::File& file, juce::Component& component);

private:
    ProjectService& project;
};
} // namespace nq::services
