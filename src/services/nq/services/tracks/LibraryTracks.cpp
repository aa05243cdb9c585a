// Starting a track from an entry of the instrument library.
#include "nq/services/content/LibraryService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/tracks/SamplerService.h"
#include "nq/services/ServiceError.h"
#include "nq/services/tracks/TrackService.h"

namespace nq::services
{
core::Result<te::AudioTrack*> LibraryService::createTrack (const juce::String& id)
{
    if (id.startsWith ("plugin:"))
    {
        const auto identifier = id.fromFirstOccurrenceOf ("plugin:", false, false);
        for (const auto& info : plugins.getAllPlugins())
            if (info.identifier == identifier)
                return tracks.createInstrumentTrack (info.name, info.identifier);
        return serviceError (core::ErrorCode::notFound, "Instrument not found.");
    }

    if (id.startsWith ("sfz:"))
    {
        const auto path = id.fromFirstOccurrenceOf ("sfz:", false, false);
        // A relative path would resolve against the working folder: no such file.
        const auto sfz = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
        return sampler.createTrackFromSfz (sfz, sfz.getFileNameWithoutExtension());
    }

    if (id.startsWith ("preset:"))
    {
        const auto rest = id.fromFirstOccurrenceOf ("preset:", false, false);
        const auto identifier = rest.upToLastOccurrenceOf ("|", false, false);
        const auto presetName = rest.fromLastOccurrenceOf ("|", false, false);
        auto track = tracks.createInstrumentTrack (presetName, identifier);
        if (!track)
            return track;
        // A preset that fails to load leaves the track with the plug-in's own sound.
        if (const auto instrument = plugins.getInstrument (**track))
            if (auto loaded = plugins.loadUserPreset (instrument->id, presetName); !loaded)
                return std::unexpected (loaded.error());
        return track;
    }

    return serviceError (core::ErrorCode::invalidRequest, "Unknown entry.");
}
} // namespace nq::services
