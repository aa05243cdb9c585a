#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
class ProjectService;
class TrackService;

/** Expression maps (articulations) of MIDI tracks and the user's stored maps.
    So far only what the program's start needs: it is created with the services it
    works with. Message thread only. */
class ExpressionMapService
{
public:
    ExpressionMapService (ProjectService& projectToUse, TrackService& tracksToUse, juce::File folderToUse) : project (projectToUse), tracks (tracksToUse), folder (std::move (folderToUse)) {}

    ExpressionMapService (const ExpressionMapService&) = delete;
    ExpressionMapService& operator= (const ExpressionMapService&) = delete;

    /** The folder of the user's stored maps. */
    const juce::File& getFolder() const noexcept { return folder; }

private:
    [[maybe_unused]] ProjectService& project;
    [[maybe_unused]] TrackService& tracks;
    juce::File folder;
};
} // namespace nq::services
