#pragma once

#include "nq/services/midi/DrumMap.h"

#include "nq/core/Error.h"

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

/** The drum maps a track can use (General MIDI, Kettavo and JSON files in the user's folder),
    a track's choice ("-" for none, empty for automatic by its instrument's name) and the
    user files' import, export and deletion. Keeps no state. Message thread only. */
class DrumMapService
{
public:
    DrumMapService (ProjectService& projectToUse, TrackService& tracksToUse, juce::File folderToUse)
        : project (projectToUse), tracks (tracksToUse), folder (std::move (folderToUse))
    {
    }

    DrumMapService (const DrumMapService&) = delete;
    DrumMapService& operator= (const DrumMapService&) = delete;

    /** The folder of the user's stored maps (made on the first import). */
    const juce::File& getFolder() const noexcept { return folder; }

    static DrumMap gmMap();
    static DrumMap kettavoMap();
    static juce::String toJson (const DrumMap&);
    /** The map without id; refuses text without entries or with a note outside 0..127. */
    static core::Result<DrumMap> fromJson (const juce::String& text);

    std::vector<DrumMap> getMaps() const;
    std::optional<DrumMap> getMap (const juce::String& mapId) const;
    /** The track's stored choice as it is; empty for an unknown track. */
    juce::String getAssignedMapId (const juce::String& trackId) const;
    /** The stored choice, or the automatic one from the instrument's name. */
    std::optional<DrumMap> getMapForTrack (te::AudioTrack&) const;
    std::optional<DrumMap> getMapForTrack (const juce::String& trackId) const;
    /** Empty: automatic; "-": none; else a known map id. */
    core::Result<void> setMapForTrack (te::AudioTrack&, const juce::String& mapId);
    core::Result<DrumMap> importMap (const juce::File&);
    core::Result<void> exportMap (const juce::String& mapId, const juce::File&) const;
    /** Deletes a user map's file; a file name that would leave the folder names no map. */
    core::Result<void> deleteMap (const juce::String& mapId);

private:
    struct Row
    {
        int note;
        const char* name;
        const char* group;
    };
    static DrumMap builtIn (const char* id, const char* name, std::initializer_list<Row> rows);

    ProjectService& project;
    TrackService& tracks;
    juce::File folder;
};
} // namespace nq::services
