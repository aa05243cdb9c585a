/*
 * Collects drum maps from two built-in tables and the JSON files of a folder, decides which one
 * applies to a track, and imports, exports and deletes the files. getMaps is the base: getMap
 * searches its result, and assignment and export look ids up through getMap, so a lookup reads the
 * folder again and sees files added since. A track stores only a map's id in its state, not the
 * map. When that id no longer resolves, getMapForTrack falls back to the choice by instrument
 * name.
 */
#include "nq/services/midi/DrumMapService.h"

#include "nq/services/midi/MapFiles.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"
#include "nq/services/tracks/TrackInfo.h"
#include "nq/services/tracks/TrackProperties.h"
#include "nq/services/tracks/TrackService.h"

#include "nq/files/GuardedParse.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"

#include <cmath>

namespace nq::services
{
namespace
{
const juce::String noMap { "-" };
// Keeps the ids of files apart from the built-in ones: a file gm.json is listed as "user:gm" and
// cannot shadow "gm".
const juce::String userPrefix { "user:" };

/** The rest of a user map's id when it is a plain file name; empty otherwise. */
juce::String userFileName (const juce::String& mapId)
{
    // "user:Rock" gives "Rock", and an id without the prefix gives an empty text. Separators and
    // dot names are refused because deleteMap appends the result to the folder's path.
    const auto rest = mapId.fromFirstOccurrenceOf (userPrefix, false, false);
    if (rest.isEmpty() || rest == "." || rest == ".." || rest.containsAnyOf ("/\\") || rest.containsChar (0))
        return {};
    return rest;
}
} // namespace

// Translates the map's name and each row's name and group on every call, so the texts follow the
// language active at that moment. Entries keep the order of the rows.
DrumMap DrumMapService::builtIn (const char* id, const char* name, std::initializer_list<Row> rows)
{
    DrumMap map { id, TRANS (name), {}, true };
    for (auto& row : rows)
        map.entries.push_back ({ row.note, TRANS (row.name), TRANS (row.group) });
    return map;
}

DrumMap DrumMapService::gmMap()
{
    // Rows are ordered by group, not by note: the toms up to 50 come before the closed hi-hat at
    // 42. Sorting them by number would split the groups.
    return builtIn ("gm", "GM drum kit",
                    { { 35, "Bass drum 2", "Kick" },
                      { 36, "Bass drum", "Kick" },
                      { 37, "Cross stick", "Snare" },
                      { 38, "Snare", "Snare" },
                      { 39, "Hand clap", "Snare" },
                      { 40, "Snare 2", "Snare" },
                      { 41, "Low tom 2", "Toms" },
                      { 43, "Low tom 1", "Toms" },
                      { 45, "Mid tom 2", "Toms" },
                      { 47, "Mid tom 1", "Toms" },
                      { 48, "High tom 2", "Toms" },
                      { 50, "High tom 1", "Toms" },
                      { 42, "Closed hi-hat", "Hi-hat" },
                      { 44, "Hi-hat pedal", "Hi-hat" },
                      { 46, "Open hi-hat", "Hi-hat" },
                      { 49, "Crash 1", "Cymbals" },
                      { 57, "Crash 2", "Cymbals" },
                      { 51, "Ride", "Cymbals" },
                      { 59, "Ride 2", "Cymbals" },
                      { 53, "Ride bell", "Cymbals" },
                      { 52, "China", "Cymbals" },
                      { 55, "Splash", "Cymbals" },
                      { 54, "Tambourine", "Percussion" },
                      { 56, "Cowbell", "Percussion" },
                      { 58, "Vibraslap", "Percussion" },
                      { 60, "High bongo", "Percussion" },
                      { 61, "Low bongo", "Percussion" },
                      { 62, "Muted high conga", "Percussion" },
                      { 63, "Open high conga", "Percussion" },
                      { 64, "Low conga", "Percussion" },
                      { 65, "High timbale", "Percussion" },
                      { 66, "Low timbale", "Percussion" },
                      { 67, "High agogo", "Percussion" },
                      { 68, "Low agogo", "Percussion" },
                      { 69, "Cabasa", "Percussion" },
                      { 70, "Maracas", "Percussion" },
                      { 75, "Claves", "Percussion" },
                      { 76, "High wood block", "Percussion" },
                      { 77, "Low wood block", "Percussion" },
                      { 80, "Muted triangle", "Percussion" },
                      { 81, "Open triangle", "Percussion" } });
}

// Gives some notes another meaning than gmMap does: 39 is an off-center snare here and a hand clap
// there. The two maps are therefore not interchangeable for the same clip.
DrumMap DrumMapService::kettavoMap()
{
    return builtIn ("kettavo", "Kettavo",
                    { { 36, "Bass drum", "Kick" },
                      { 35, "Bass drum 2", "Kick" },
                      { 34, "Bass drum beater on head", "Kick" },
                      { 38, "Snare center", "Snare" },
                      { 39, "Snare off-center", "Snare" },
                      { 33, "Snare edge", "Snare" },
                      { 40, "Snare rimshot", "Snare" },
                      { 37, "Snare cross stick", "Snare" },
                      { 31, "Snare rim", "Snare" },
                      { 50, "Tom 1 center", "Toms" },
                      { 48, "Tom 1 edge", "Toms" },
                      { 71, "Tom 1 rimshot", "Toms" },
                      { 47, "Tom 2 center", "Toms" },
                      { 45, "Tom 2 edge", "Toms" },
                      { 72, "Tom 2 rimshot", "Toms" },
                      { 43, "Tom 3 center", "Toms" },
                      { 65, "Tom 3 edge", "Toms" },
                      { 73, "Tom 3 rimshot", "Toms" },
                      { 41, "Tom 4 center", "Toms" },
                      { 66, "Tom 4 edge", "Toms" },
                      { 74, "Tom 4 rimshot", "Toms" },
                      { 42, "Hi-hat closed tip", "Hi-hat" },
                      { 22, "Hi-hat closed edge", "Hi-hat" },
                      { 23, "Hi-hat slightly open", "Hi-hat" },
                      { 24, "Hi-hat half open", "Hi-hat" },
                      { 25, "Open hi-hat", "Hi-hat" },
                      { 46, "Hi-hat fully open", "Hi-hat" },
                      { 44, "Hi-hat pedal", "Hi-hat" },
                      { 21, "Hi-hat foot splash", "Hi-hat" },
                      { 49, "Crash 1 edge", "Crash" },
                      { 76, "Crash 1 bow", "Crash" },
                      { 77, "Crash 1 bell", "Crash" },
                      { 78, "Crash 1 choke", "Crash" },
                      { 57, "Crash 2 edge", "Crash" },
                      { 79, "Crash 2 bow", "Crash" },
                      { 80, "Crash 2 bell", "Crash" },
                      { 81, "Crash 2 choke", "Crash" },
                      { 51, "Ride bow", "Ride" },
                      { 82, "Ride bow inner", "Ride" },
                      { 59, "Ride edge", "Ride" },
                      { 53, "Ride bell", "Ride" },
                      { 83, "Ride choke", "Ride" },
                      { 52, "FX edge", "FX cymbals" },
                      { 55, "FX bow", "FX cymbals" },
                      { 84, "FX bell", "FX cymbals" },
                      { 85, "FX choke", "FX cymbals" },
                      { 56, "Perc open", "Percussion" },
                      { 54, "Perc muted", "Percussion" } });
}

// Leaves out id and builtIn, since both depend on where a map comes from: getMaps and importMap
// derive the id from the file's name. fromJson reads the same property names, so the two must
// change together.
juce::String DrumMapService::toJson (const DrumMap& map)
{
    juce::Array<juce::var> entries;
    for (auto& e : map.entries)
    {
        // The var made from this raw pointer takes a counted reference and frees the object with
        // the last one, so no delete is needed.
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("note", e.note);
        entry->setProperty ("name", e.name);
        entry->setProperty ("group", e.group);
        entries.add (juce::var (entry));
    }
    auto* root = new juce::DynamicObject();
    root->setProperty ("name", map.name);
    root->setProperty ("entries", entries);
    return juce::JSON::toString (juce::var (root), false);
}

// Accepts a map completely or not at all: one entry with a bad note refuses the whole text. A
// missing name or group of an entry becomes an empty string. The result has an empty id, which the
// caller fills in.
core::Result<DrumMap> DrumMapService::fromJson (const juce::String& text)
{
    const auto invalid = []
    { return serviceError (core::ErrorCode::invalidRequest, "Not a valid drum map (name and entries expected)."); };
    const auto read = files::parseGuardedJson (text.toStdString(), { mapFiles::maxMapFileBytes, "Drum map" });
    if (!read || !read->isObject())
        return invalid();
    const auto& parsed = *read;
    const auto* list = parsed["entries"].getArray();
    if (list == nullptr || list->isEmpty())
        return invalid();

    DrumMap map;
    // The fallback applies only when the property is absent; a name that is present but empty
    // stays empty.
    map.name = parsed.hasProperty ("name") ? parsed["name"].toString() : juce::String ("Drum-Map");
    for (auto& element : *list)
    {
        const auto& noteVar = element["note"];
        // A void var converts to 0, which is a valid note, so a missing note is turned into -1 to
        // fail the range check below.
        const double note = noteVar.isVoid() || noteVar.isUndefined() ? -1.0 : static_cast<double> (noteVar);
        // Written as a negated range so that NaN is refused too: its comparisons are false, and a
        // test for "below 0 or above 127" would let it through.
        if (!(note >= 0.0 && note <= 127.0))
        {
            // NaN and infinity have no integer form, so the value's own text is shown for them. A
            // missing note is reported as -1.
            const auto shown =
                std::isfinite (note) ? juce::String (static_cast<juce::int64> (note)) : noteVar.toString();
            return serviceError (core::ErrorCode::invalidRequest, "Drum map: invalid note {note}",
                                 { { "note", shown } });
        }
        // The cast drops the fraction after the range check: 36.7 becomes 36, while 127.5 has
        // already been refused.
        map.entries.push_back ({ static_cast<int> (note), element["name"].toString(), element["group"].toString() });
    }
    return map;
}

// Lists the built-in maps first, then the files that parse; a file that fromJson refuses is left
// out without an error.
std::vector<DrumMap> DrumMapService::getMaps() const
{
    std::vector<DrumMap> maps { gmMap(), kettavoMap() };
    for (auto& [file, text] : mapFiles::readJsonFiles (folder))
        if (auto map = fromJson (text))
        {
            // The id comes from the file's name, not from the name inside it, so two files with
            // the same inner name still have different ids.
            map->id = userPrefix + file.getFileNameWithoutExtension();
            maps.push_back (std::move (*map));
        }
    return maps;
}

std::optional<DrumMap> DrumMapService::getMap (const juce::String& mapId) const
{
    for (auto& map : getMaps())
        if (map.id == mapId)
            return map;
    return std::nullopt;
}

// Returns the raw property, so the result can be "-" or the id of a map that getMap no longer
// finds. Use getMapForTrack for the map in effect.
juce::String DrumMapService::getAssignedMapId (const juce::String& trackId) const
{
    if (auto* track = tracks.findTrack (trackId))
        return track->state[trackProperties::drumMap].toString();
    return {};
}

std::optional<DrumMap> DrumMapService::getMapForTrack (te::AudioTrack& track) const
{
    const auto stored = track.state[trackProperties::drumMap].toString();
    // Must come before the lookup: "-" is no map's id, so it would otherwise fall through to the
    // automatic choice and the user's "none" would be lost.
    if (stored == noMap)
        return std::nullopt;
    // An id whose file is gone or no longer parses does not end here but continues with the
    // automatic choice, as an empty one does.
    if (stored.isNotEmpty())
        if (auto map = getMap (stored))
            return map;

    // The automatic choice is limited to these two track kinds. A stored id that resolves has
    // already returned above, whatever the track's kind.
    const auto info = tracks.getTrackInfo (track);
    if (info.kind != TrackKind::instrument && info.kind != TrackKind::externalMidi)
        return std::nullopt;
    const auto& instrument = info.instrumentName;
    // Tested before the general words: an instrument called "Kettavo Drums" also contains "drum"
    // and would otherwise get the GM map.
    if (instrument.containsIgnoreCase ("Kettavo"))
        return kettavoMap();
    // Matches parts of words in either case, so "Rock DRUMS" is found through "drum".
    for (auto* word : { "drum", "kit", "percussion", "schlagzeug" })
        if (instrument.containsIgnoreCase (word))
            return gmMap();
    return std::nullopt;
}

std::optional<DrumMap> DrumMapService::getMapForTrack (const juce::String& trackId) const
{
    if (auto* track = tracks.findTrack (trackId))
        return getMapForTrack (*track);
    return std::nullopt;
}

core::Result<void> DrumMapService::setMapForTrack (te::AudioTrack& track, const juce::String& mapId)
{
    // The id is checked before the undo step begins, so a refused call leaves neither a step nor a
    // change. Empty and "-" pass without a lookup because they are choices, not map ids.
    if (mapId.isNotEmpty() && mapId != noMap && !getMap (mapId))
        return serviceError (core::ErrorCode::notFound, "Drum map not found.");
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    project.beginUndoStep (TRANS ("Assign drum map"));
    // The empty id is stored as it is, and getMapForTrack reads it as automatic. Passing the
    // edit's undo manager makes the assignment undoable.
    track.state.setProperty (trackProperties::drumMap, mapId, edit->getUndoManagerPtr());
    return {};
}

// Parses the source and writes it anew through toJson, so the stored file holds only the
// properties that toJson knows. Nothing is created when parsing fails.
core::Result<DrumMap> DrumMapService::importMap (const juce::File& file)
{
    auto map = fromJson (mapFiles::readText (file));
    if (!map)
        return std::unexpected (map.error());

    folder.createDirectory();
    const auto target = mapFiles::freeFileFor (folder, map->name);
    if (auto written = mapFiles::writeText (target, toJson (*map)); !written)
        return serviceError (core::ErrorCode::fileAccess, "Could not save the drum map: {path}",
                             { { "path", target.getFullPathName() } }, written.error());
    // Built from the file actually written, whose name may differ from the map's name. It is the
    // id getMaps will give the same file, so the caller can assign the map right away.
    map->id = userPrefix + target.getFileNameWithoutExtension();
    map->builtIn = false;
    return *map;
}

// Works for built-in maps as well; their names are then written in the language active now. The
// exported file carries no id and gets a new one when imported.
core::Result<void> DrumMapService::exportMap (const juce::String& mapId, const juce::File& file) const
{
    auto map = getMap (mapId);
    if (!map)
        return serviceError (core::ErrorCode::notFound, "Drum map not found.");
    if (auto written = mapFiles::writeText (file, toJson (*map)); !written)
        return serviceError (core::ErrorCode::fileAccess, "File is not writable: {path}",
                             { { "path", file.getFullPathName() } }, written.error());
    return {};
}

// Touches only the file. Tracks that store the id keep it and get the automatic choice from then
// on.
core::Result<void> DrumMapService::deleteMap (const juce::String& mapId)
{
    if (!mapId.startsWith (userPrefix))
        return serviceError (core::ErrorCode::invalidRequest, "Built-in drum maps cannot be deleted.");
    const auto name = userFileName (mapId);
    if (name.isEmpty())
        return serviceError (core::ErrorCode::notFound, "Drum map not found.");
    // The extension is appended, not replaced, so that "user:Kit v1.2" leads to "Kit v1.2.json"
    // and not to "Kit v1.json".
    const auto file = folder.getChildFile (name + ".json");
    // A missing file counts as deleted; a folder in its place is no map file.
    if (file.isDirectory() || !file.deleteFile())
        return serviceError (core::ErrorCode::notFound, "Drum map not found.");
    return {};
}
} // namespace nq::services
