#pragma once

#include "nq/core/Error.h"
#include "nq/engine/ExpressionMap.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace nq::te
{
class AudioTrack;
}

namespace nq::services
{
class ProjectService;
class TrackService;

/** The expression maps a track can use (two built in, the rest JSON files in the user's
    folder) and their assignment: a track keeps a copy of its map's JSON, which playback
    reads. Keeps no state and tells nobody. Message thread only. */
class ExpressionMapService
{
public:
    ExpressionMapService (ProjectService& projectToUse, TrackService& tracksToUse, juce::File folderToUse)
        : project (projectToUse), tracks (tracksToUse), folder (std::move (folderToUse))
    {
    }

    ExpressionMapService (const ExpressionMapService&) = delete;
    ExpressionMapService& operator= (const ExpressionMapService&) = delete;

    /** The folder of the user's stored maps (made on the first import). */
    const juce::File& getFolder() const noexcept { return folder; }

    /** One channel per articulation. */
    static engine::ExpressionMap orchestraStrings();
    /** One keyswitch per articulation from note 24 up. */
    static engine::ExpressionMap genericKeyswitches();

    /** The built-in maps, then the readable user files (id "user:" + file name). */
    std::vector<engine::ExpressionMap> getMaps() const;
    std::optional<engine::ExpressionMap> getMap (const juce::String& mapId) const;
    /** The copy the track holds; empty without one. */
    std::optional<engine::ExpressionMap> getMapForTrack (const te::AudioTrack&) const;
    std::optional<engine::ExpressionMap> getMapForTrack (const juce::String& trackId) const;
    /** An empty id removes the track's map. */
    core::Result<void> setMapForTrack (te::AudioTrack&, const juce::String& mapId);
    core::Result<void> setMapForTrack (const juce::String& trackId, const juce::String& mapId);
    /** Copies a map file into the folder under a free name made from the map's name. */
    core::Result<engine::ExpressionMap> importMap (const juce::File&);
    core::Result<void> exportMap (const juce::String& mapId, const juce::File&) const;

private:
    struct Row
    {
        const char* id;
        const char* name;
        const char* symbol; // UTF-8
        int channel, keyswitch;
    };
    static engine::ExpressionMap builtIn (const char* id, const char* name, std::initializer_list<Row> rows);

    ProjectService& project;
    TrackService& tracks;
    juce::File folder;
};
} // namespace nq::services
