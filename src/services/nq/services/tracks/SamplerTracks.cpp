// Sampler tracks: creating them, loading their SFZ into Plendra and editing their samples.
#include "nq/services/plugins/PluginService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/tracks/SamplerService.h"
#include "nq/services/ServiceError.h"
#include "nq/services/tracks/TrackProperties.h"
#include "nq/services/tracks/TrackService.h"

#include "nq/plugins/instruments/SamplerProcessor.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/hosting/ExternalPlugin.h"

#include <algorithm>

namespace nq::services
{
// Matches on the type of the hosted instance, not on a name, so other external plug-ins in the
// chain are passed over. The returned pointers are borrowed, not owned.
std::optional<SamplerService::Sampler> SamplerService::findSampler (te::AudioTrack& track)
{
    for (auto* plugin : track.getPluginList().getPlugins())
        if (auto* external = dynamic_cast<te::ExternalPlugin*> (plugin))
            if (auto* processor = dynamic_cast<plugins::SamplerProcessor*> (external->getAudioPluginInstance()))
                return Sampler { external, processor };
    return std::nullopt;
}

// Name and format must both match, so a plug-in called Plendra in another format is not taken.
std::optional<juce::String> SamplerService::findSamplerIdentifier() const
{
    std::optional<juce::String> found;
    for (const auto& info : plugins.getAllPlugins())
        if (info.name == "Plendra" && info.format == "NQ")
            found = info.identifier;
    return found;
}

// Shared last step of assignSample, removeSample and createSamplerTrack with a sample. It opens no
// undo step; the callers decide that. The sampler is looked up first, so a track without Plendra
// keeps its regions unchanged.
core::Result<void> SamplerService::writeAndLoad (te::AudioTrack& track, const std::vector<SamplerRegion>& regions)
{
    const auto sampler = findSampler (track);
    if (!sampler)
        return serviceError (core::ErrorCode::unsupportedContent, "The track has no Plendra.");

    storeRegions (track, regions);
    if (regions.empty())
    {
        // Returns before writeSfz, so an SFZ file written earlier for the track is left as it is.
        sampler->plugin->changeStateUndoably ([&] { sampler->processor->unload(); });
        return {};
    }

    auto file = writeSfz (track, regions);
    if (!file)
        return std::unexpected (file.error());
    core::Result<void> loaded;
    // The result leaves the callback through the captured local, so this relies on the callback
    // having run by the time changeStateUndoably returns.
    sampler->plugin->changeStateUndoably ([&] { loaded = sampler->processor->loadSfz (*file); });
    return loaded;
}

// The file and the catalogue are checked before a track is created, so neither error leaves an
// empty track behind. The SFZ is loaded from where it lies and no regions are stored here.
core::Result<te::AudioTrack*> SamplerService::createTrackFromSfz (const juce::File& sfz, const juce::String& trackName)
{
    if (!sfz.existsAsFile())
        return serviceError (core::ErrorCode::notFound, "SFZ file not found: {path}",
                             { { "path", sfz.getFullPathName() } });
    const auto identifier = findSamplerIdentifier();
    if (!identifier)
        return serviceError (core::ErrorCode::notFound, "Plendra is not registered.");

    auto track = tracks.createInstrumentTrack (trackName.isNotEmpty() ? trackName : sfz.getFileNameWithoutExtension(),
                                               *identifier);
    if (!track)
        return track;
    // A created track does not prove that the plug-in instance came up, so the processor is looked
    // up again.
    const auto sampler = findSampler (**track);
    if (!sampler)
        return serviceError (core::ErrorCode::failed, "Could not load Plendra.");
    core::Result<void> loaded;
    sampler->plugin->changeStateUndoably ([&] { loaded = sampler->processor->loadSfz (sfz); });
    if (!loaded)
        return std::unexpected (loaded.error());
    return track;
}

// The sample is copied before the track is created, so a failed copy adds no track.
core::Result<te::AudioTrack*> SamplerService::createSamplerTrack (const juce::File& sample)
{
    if (project.getEdit() == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    const auto identifier = findSamplerIdentifier();
    if (!identifier)
        return serviceError (core::ErrorCode::notFound, "Plendra is not registered.");

    const bool withSample = sample != juce::File();
    juce::File copied;
    if (withSample)
    {
        auto result = copyIntoProject (sample);
        if (!result)
            return std::unexpected (result.error());
        copied = *result;
    }

    // Named after the copy, whose file name can differ from the sample's when that name was taken.
    auto track = tracks.createInstrumentTrack (withSample ? copied.getFileNameWithoutExtension() : TRANS ("Drum kit"),
                                               *identifier);
    if (!track)
        return track;

    if (withSample)
    {
        if (auto loaded = writeAndLoad (**track, { { copied, 60, true } }); !loaded)
            return std::unexpected (loaded.error());
    }
    else
    {
        (*track)->state.setProperty (trackProperties::drumMap, "gm", (*track)->edit.getUndoManagerPtr());
        // The empty list is what makes this a sampler track; no SFZ is written until a sample is
        // assigned.
        storeRegions (**track, {});
    }
    return track;
}

// All refusals, including a failed copy, come before the undo step and leave the regions alone.
core::Result<void> SamplerService::assignSample (te::AudioTrack& track, const juce::File& sample, int note)
{
    if (note < 0 || note > 127)
        return serviceError (core::ErrorCode::invalidRequest, "The note must be between 0 and 127.");
    if (!findSampler (track))
        return serviceError (core::ErrorCode::unsupportedContent,
                             "Samples can be dropped on tracks with Plendra. Track > Sampler track creates one.");
    const auto copied = copyIntoProject (sample);
    if (!copied)
        return std::unexpected (copied.error());

    project.beginUndoStep (TRANS ("Assign sample"));
    auto regions = getRegions (track);
    // With one-shots on 36 and 38 and a chromatic sample on 60, assigning to 38 keeps only 36 and
    // then adds the new 38.
    std::erase_if (regions, [note] (const SamplerRegion& r) { return r.chromatic || r.note == note; });
    regions.push_back ({ *copied, note, false });
    // The new region was appended last; sorting keeps the stored list in note order, so 36, 42, 38
    // becomes 36, 38, 42.
    std::stable_sort (regions.begin(), regions.end(),
                      [] (const SamplerRegion& a, const SamplerRegion& b) { return a.note < b.note; });
    return writeAndLoad (track, regions);
}

// Edits a copy of the list, so an unused note returns before any undo step. A chromatic region
// matches by its root note. Removing the last region passes on an empty list, which unloads
// Plendra.
core::Result<void> SamplerService::removeSample (te::AudioTrack& track, int note)
{
    auto regions = getRegions (track);
    if (std::erase_if (regions, [note] (const SamplerRegion& r) { return r.note == note; }) == 0)
        return serviceError (core::ErrorCode::notFound, "There is no sample on this note.");
    project.beginUndoStep (TRANS ("Remove sample"));
    return writeAndLoad (track, regions);
}
} // namespace nq::services
