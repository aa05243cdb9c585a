/*
 * Offers two built-in expression maps and those in a folder's JSON files, and assigns them to
 * tracks. Ids are resolved by getMap, which searches a fresh getMaps result. Assignment writes the
 * map's whole JSON into the track's state, and getMapForTrack parses that copy without looking at
 * the folder. Changing or removing a map's file therefore does not alter tracks that already use
 * it; they need a new assignment to pick up a change.
 */
#include "nq/services/midi/ExpressionMapService.h"

#include "nq/services/midi/MapFiles.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"
#include "nq/services/tracks/TrackService.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"

namespace nq::services
{
using engine::ExpressionMap;

// Translates the map's and the articulations' names but not the ids or symbols. The last two
// output values, -1 and 0, are the same for every row.
ExpressionMap ExpressionMapService::builtIn (const char* id, const char* name, std::initializer_list<Row> rows)
{
    ExpressionMap map { id, TRANS (name), {} };
    // The symbols contain bytes beyond ASCII, such as "\xc2\xb7" for a middle dot, so they must be
    // decoded as UTF-8.
    for (auto& row : rows)
        map.articulations.push_back (
            { row.id, TRANS (row.name), juce::String::fromUTF8 (row.symbol), { row.channel, row.keyswitch, -1, 0 } });
    return map;
}

// The rows use channels 1 to 16 once each, which is all that MIDI has, so a further articulation
// cannot get a channel of its own. The keyswitch is -1 in each row.
ExpressionMap ExpressionMapService::orchestraStrings()
{
    return builtIn ("corvella-strings", "Corvella strings (channels)",
                    { { "normal", "Normal", "", 1, -1 },
                      { "legato", "Legato", "leg", 2, -1 },
                      { "stacc", "Staccato", "\xc2\xb7", 3, -1 },
                      { "staccatissimo", "Staccatissimo", "\xe2\x96\xbe", 4, -1 },
                      { "spicc", "Spiccato", "spic", 5, -1 },
                      { "tenuto", "Tenuto", "\xe2\x80\x93", 6, -1 },
                      { "accent", "Accent", ">", 7, -1 },
                      { "marcato", "Marcato", "^", 8, -1 },
                      { "sfz", "Sforzando", "sfz", 9, -1 },
                      { "trem", "Tremolo", "trem", 10, -1 },
                      { "trillHalf", "Trill 1/2", "tr\xc2\xbd", 11, -1 },
                      { "trillWhole", "Trill 1", "tr", 12, -1 },
                      { "pizz", "Pizzicato", "pizz", 13, -1 },
                      { "bartok", "Bartok pizzicato", "Bart", 14, -1 },
                      { "colLegno", "Col legno battuto", "c.l.", 15, -1 },
                      { "harmonic", "Harmonic", "o", 16, -1 } });
}

// The reverse of orchestraStrings: the channel is 0 throughout and notes 24 to 32 tell the
// articulations apart.
ExpressionMap ExpressionMapService::genericKeyswitches()
{
    return builtIn ("keyswitch-c0", "Keyswitches from C0 (generic)",
                    { { "sustain", "Sustain", "", 0, 24 },
                      { "legato", "Legato", "leg", 0, 25 },
                      { "stacc", "Staccato", "\xc2\xb7", 0, 26 },
                      { "spicc", "Spiccato", "spic", 0, 27 },
                      { "marcato", "Marcato", "^", 0, 28 },
                      { "pizz", "Pizzicato", "pizz", 0, 29 },
                      { "trem", "Tremolo", "trem", 0, 30 },
                      { "trillHalf", "Trill 1/2", "tr\xc2\xbd", 0, 31 },
                      { "trillWhole", "Trill 1", "tr", 0, 32 } });
}

std::vector<ExpressionMap> ExpressionMapService::getMaps() const
{
    std::vector<ExpressionMap> maps { orchestraStrings(), genericKeyswitches() };
    // Files that do not parse are left out without an error. The id is taken from the file's name
    // and replaces whatever the parsed map held.
    for (auto& [file, text] : mapFiles::readJsonFiles (folder))
        if (auto map = ExpressionMap::fromJson (text))
        {
            map->id = "user:" + file.getFileNameWithoutExtension();
            maps.push_back (std::move (*map));
        }
    return maps;
}

std::optional<ExpressionMap> ExpressionMapService::getMap (const juce::String& mapId) const
{
    for (auto& map : getMaps())
        if (map.id == mapId)
            return map;
    return std::nullopt;
}

// A track without the property gives an empty result. Otherwise the stored JSON is parsed on each
// call, so callers that need the map repeatedly should keep the result.
std::optional<ExpressionMap> ExpressionMapService::getMapForTrack (const te::AudioTrack& track) const
{
    if (!track.state.hasProperty (engine::expressionMapProperty))
        return std::nullopt;
    return ExpressionMap::fromJson (track.state[engine::expressionMapProperty].toString());
}

std::optional<ExpressionMap> ExpressionMapService::getMapForTrack (const juce::String& trackId) const
{
    if (auto* track = tracks.findTrack (trackId))
        return getMapForTrack (*track);
    return std::nullopt;
}

core::Result<void> ExpressionMapService::setMapForTrack (te::AudioTrack& track, const juce::String& mapId)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    // Removes the property instead of storing an empty text, because getMapForTrack tells "no map"
    // by the property's absence.
    if (mapId.isEmpty())
    {
        project.beginUndoStep (TRANS ("Remove expression map"));
        track.state.removeProperty (engine::expressionMapProperty, edit->getUndoManagerPtr());
        return {};
    }

    // Looked up before the undo step begins, so an unknown id leaves no empty step behind.
    auto map = getMap (mapId);
    if (!map)
        return serviceError (core::ErrorCode::notFound, "Expression map not found.");
    project.beginUndoStep (TRANS ("Assign expression map"));
    // Stores the full JSON, not the id, and through the undo manager, so undo brings back the
    // previous copy.
    track.state.setProperty (engine::expressionMapProperty, map->toJson(), edit->getUndoManagerPtr());
    return {};
}

// Only resolves the track; the overload above does the checks on the project and the map.
core::Result<void> ExpressionMapService::setMapForTrack (const juce::String& trackId, const juce::String& mapId)
{
    auto* track = tracks.findTrack (trackId);
    if (track == nullptr)
        return serviceError (core::ErrorCode::notFound, "Track not found.");
    return setMapForTrack (*track, mapId);
}

core::Result<ExpressionMap> ExpressionMapService::importMap (const juce::File& file)
{
    auto map = ExpressionMap::fromJson (mapFiles::readText (file));
    // A text that parses but lists no articulations is refused as well, before the folder or a
    // file is made.
    if (!map || map->articulations.empty())
        return serviceError (core::ErrorCode::invalidRequest,
                             "Not a valid articulation list (articulations with id, name and output expected).");

    folder.createDirectory();
    const auto target = mapFiles::freeFileFor (folder, map->name);
    if (auto written = mapFiles::writeText (target, map->toJson()); !written)
        return serviceError (core::ErrorCode::fileAccess, "Could not save the map: {path}",
                             { { "path", target.getFullPathName() } }, written.error());
    // Taken from the written file, whose name may differ from the map's name, so it equals the id
    // that getMaps will list.
    map->id = "user:" + target.getFileNameWithoutExtension();
    return *map;
}

// Finds built-in maps too, so they can serve as a starting point for a user's own file.
core::Result<void> ExpressionMapService::exportMap (const juce::String& mapId, const juce::File& file) const
{
    auto map = getMap (mapId);
    if (!map)
        return serviceError (core::ErrorCode::notFound, "Expression map not found.");
    if (auto written = mapFiles::writeText (file, map->toJson()); !written)
        return serviceError (core::ErrorCode::fileAccess, "File is not writable: {path}",
                             { { "path", file.getFullPathName() } }, written.error());
    return {};
}
} // namespace nq::services
