// Starting a track from an entry of the instrument library.
#include "nq/services/LibraryService.h"
#include "nq/services/PluginService.h"
#include "nq/services/SamplerService.h"
#include "nq/services/ServiceError.h"
#include "nq/services/TrackService.h"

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

    return serviceError (core::ErrorCode::invalidRequest, "Unknown entry.");
}
} // namespace nq::services
